/*
 * Finds the log's place beside the plug-in and reports fatal errors. LogFatal writes the line to
 * the file before it shows the box, so the entry is on disk while the box waits.
 */
#include "fatal_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform.h"

char DebugLogPath[kLogPathSize] = {};

namespace {
constexpr char kLogFileName[] = "debug.log";
// With 18 characters of time and tag, a newline and the final zero, the longest line takes 3519
// bytes and fits kMaxLine.
constexpr size_t kMaxMessage = 3499;
constexpr size_t kMaxLine = 4096;
}  // namespace

bool BuildDebugLogPath(const char* modulePath, char (&logPath)[kLogPathSize]) {
    const char* lastSeparator = nullptr;
    for (const char* c = modulePath; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') lastSeparator = c;
    }
    if (lastSeparator == nullptr) return false;
    // The separator is kept: "C:\game\x.asi" gives a folder length of 8.
    const size_t folderLength = static_cast<size_t>(lastSeparator - modulePath) + 1;
    // sizeof counts the final zero, so "debug.log" needs 10 bytes.
    if (folderLength + sizeof kLogFileName > kLogPathSize) return false;
    std::memcpy(logPath, modulePath, folderLength);
    std::memcpy(logPath + folderLength, kLogFileName, sizeof kLogFileName);
    return true;
}

void LogFatal(const char* format, ...) {
    char message[kMaxMessage + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);

    int hour = 0, minute = 0, second = 0;
    platformGetLocalTime(&hour, &minute, &second);
    char line[kMaxLine];
    std::snprintf(line, sizeof line, "[%02d:%02d:%02d]{FATAL} %s\n", hour, minute, second, message);

    // A log that cannot be opened is skipped; the box still appears.
    if (std::FILE* log = std::fopen(DebugLogPath, "a")) {
        std::fputs(line, log);
        std::fclose(log);
    }
    platformMessageBox(line, "FATAL ERROR", MESSAGE_BOX_OK | MESSAGE_BOX_ICON_ERROR);
    platformExitProcess(0);
}
