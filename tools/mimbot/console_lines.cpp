/*
 * Writes by length, so the text needs no terminating null character.
 */
#include "console_lines.h"

#include <cstdio>

void PrintLine(std::string_view text) {
    const std::string_view kept = text.substr(0, kConsoleLineKeep);
    std::fwrite(kept.data(), 1, kept.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
