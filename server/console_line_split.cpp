/*
 * Takes one line at a time off the front of pending, so a caller repeats until it answers false.
 */
#include "console_line_split.h"

#include <cstring>

bool TakeConsoleLine(std::string& pending, bool inputEnded, char* buffer, size_t bufferSize) {
    if (bufferSize < 2) return false;
    const size_t limit = bufferSize - 1;
    const size_t lineBreak = pending.find('\n');
    size_t length;
    // With bufferSize 4, "abc\n" has its break at 3, not below the limit 3: "abc" goes first, "\n"
    // next.
    if (lineBreak != std::string::npos && lineBreak < limit) {
        length = lineBreak + 1;
    } else if (pending.size() >= limit) {
        length = limit;
    } else if (inputEnded && !pending.empty()) {
        length = pending.size();
    } else {
        return false;
    }
    std::memcpy(buffer, pending.data(), length);
    buffer[length] = '\0';
    pending.erase(0, length);
    return true;
}
