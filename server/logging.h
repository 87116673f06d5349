#pragma once
// Every log line of the server goes through the easylogging++ logger "default":
// LOG(INFO) << ...; trace lines (LOG(TRACE)) are written only when the setting debug is on.

#include <easylogging++.h>

// Sets the logger up from serverConfig (debug); call right after ReadServerConfig.
void ConfigureLogging();
