/*
 * Names a fresh log file for this start and applies one configuration to the easylogging++ logger
 * "default". ConfigureLogging takes the file name from NewLogFileName, gives it to the listed
 * levels, then narrows trace output by the debug setting. It reads serverConfig, so that object
 * must exist and be filled first.
 */
#include "logging.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "server_config.h"

// The library keeps its storage through this macro, which must stand in exactly one source file of
// the program.
INITIALIZE_EASYLOGGINGPP

namespace {

constexpr el::Level kEveryLevel[] = {el::Level::Trace, el::Level::Debug,   el::Level::Fatal, el::Level::Error,
                                     el::Level::Warning, el::Level::Verbose, el::Level::Info};

}  // namespace

std::string NewLogFileName(const std::filesystem::path& folder, std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps only the part below a second: 1700000000123 ms gives 123, printed as
    // "-123".
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d-%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(milliseconds));
    // The logger appends to a file that exists; a start within the same millisecond gets a number.
    std::string name = std::string(stamp) + "_Drovak.log";
    std::error_code ignored;
    // The first clash is numbered 2, so "<stamp>_Drovak.log" is followed by
    // "<stamp>-2_Drovak.log". If the check itself fails, exists returns false and the loop ends
    // with the current name.
    for (int repeat = 2; std::filesystem::exists(folder / name, ignored); ++repeat) {
        name = std::string(stamp) + "-" + std::to_string(repeat) + "_Drovak.log";
    }
    // The logger makes the folder only from the platform's own separators.
    return (folder / name).make_preferred().string();
}

void ConfigureLogging() {
    el::Configurations configuration;
    configuration.setToDefault();
    // A new file per start: the library's own date in file names stops at the minute.
    const std::string logFile = NewLogFileName("logs", std::chrono::system_clock::now());
    for (el::Level level : kEveryLevel) {
        configuration.set(level, el::ConfigurationType::Filename, logFile);
        configuration.set(level, el::ConfigurationType::Format, "%datetime [%level] %msg");
    }
    // Must follow the loop, which would otherwise put the general format back.
    configuration.set(el::Level::Trace, el::ConfigurationType::Format, "%datetime [Debug] %msg");
    configuration.set(el::Level::Global, el::ConfigurationType::ToFile, "true");
    configuration.set(el::Level::Global, el::ConfigurationType::ToStandardOutput, "true");
    configuration.set(el::Level::Global, el::ConfigurationType::Enabled, "true");
    for (el::Level level : kEveryLevel) {
        configuration.set(level, el::ConfigurationType::ToFile, "true");
        configuration.set(level, el::ConfigurationType::ToStandardOutput, "true");
        configuration.set(level, el::ConfigurationType::Enabled, "true");
    }
    // Comes last because a value set for Global is spread to the single levels, and the loop above
    // also writes "true" for Trace. Placed earlier, this choice would be lost.
    const char* traceOn = serverConfig->debug ? "true" : "false";
    configuration.set(el::Level::Trace, el::ConfigurationType::ToStandardOutput, traceOn);
    configuration.set(el::Level::Trace, el::ConfigurationType::ToFile, traceOn);
    el::Loggers::reconfigureLogger("default", configuration);
    // A LOG(FATAL) line would otherwise end the process.
    el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
    el::Loggers::addFlag(el::LoggingFlag::LogDetailedCrashReason);
}
