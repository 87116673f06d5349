#pragma once
// Every log line of the server goes through the easylogging++ logger "default":
// LOG(INFO) << ...; trace lines (LOG(TRACE)) are written only when the setting debug is on.

#include <chrono>
#include <filesystem>
#include <string>

#include <easylogging++.h>

// Sets the logger up from serverConfig (debug); call right after ReadServerConfig.
void ConfigureLogging();

// The log file of a start at `now` in folder: "<date>_<time with milliseconds>_Drovak.log",
// numbered when a file of that name exists already.
std::string NewLogFileName(const std::filesystem::path& folder, std::chrono::system_clock::time_point now);
