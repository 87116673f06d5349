#pragma once
// The client's only log: "debug.log" beside the plug-in file, written when start-up fails.

#include <cstddef>

inline constexpr size_t kLogPathSize = 260;

// Full path of "debug.log"; empty until the entry has set it.
extern char DebugLogPath[kLogPathSize];

// The folder of modulePath (up to its last "/" or "\") followed by "debug.log". False when the
// path has no separator or the result would not fit the buffer.
bool BuildDebugLogPath(const char* modulePath, char (&logPath)[kLogPathSize]);

// Appends "[hh:mm:ss]{FATAL} message" to the log, shows it in a "FATAL ERROR" box and ends the
// process.
// A standard attribute must come before a compiler's own, or clang refuses the declaration.
[[noreturn]]
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void LogFatal(const char* format, ...);
