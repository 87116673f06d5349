#include "logging.h"

#include "server_config.h"

INITIALIZE_EASYLOGGINGPP

namespace {

constexpr el::Level kEveryLevel[] = {el::Level::Trace, el::Level::Debug,   el::Level::Fatal, el::Level::Error,
                                     el::Level::Warning, el::Level::Verbose, el::Level::Info};

}  // namespace

void ConfigureLogging() {
    el::Configurations configuration;
    configuration.setToDefault();
    for (el::Level level : kEveryLevel) {
        // The library puts the date and time of opening in place of %datetime: a new file per start.
        configuration.set(level, el::ConfigurationType::Filename, "logs/%datetime_Drovak.log");
        configuration.set(level, el::ConfigurationType::Format, "%datetime [%level] %msg");
    }
    configuration.set(el::Level::Trace, el::ConfigurationType::Format, "%datetime [Debug] %msg");
    configuration.set(el::Level::Global, el::ConfigurationType::ToFile, "true");
    configuration.set(el::Level::Global, el::ConfigurationType::ToStandardOutput, "true");
    configuration.set(el::Level::Global, el::ConfigurationType::Enabled, "true");
    for (el::Level level : kEveryLevel) {
        configuration.set(level, el::ConfigurationType::ToFile, "true");
        configuration.set(level, el::ConfigurationType::ToStandardOutput, "true");
        configuration.set(level, el::ConfigurationType::Enabled, "true");
    }
    const char* traceOn = serverConfig->debug ? "true" : "false";
    configuration.set(el::Level::Trace, el::ConfigurationType::ToStandardOutput, traceOn);
    configuration.set(el::Level::Trace, el::ConfigurationType::ToFile, traceOn);
    el::Loggers::reconfigureLogger("default", configuration);
    el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
    el::Loggers::addFlag(el::LoggingFlag::LogDetailedCrashReason);
}
