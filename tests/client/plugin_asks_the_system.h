#pragma once
// Drovak.asi on Windows asks Windows, not the host, for its clocks, console, message boxes,
// process exit, own path, main module, page protection and keyboard layout. A test that sets
// one of those in the host, or reads what the plug-in did with it there, cannot run with it.

#include <gtest/gtest.h>

inline constexpr bool kPluginAsksTheSystem = DROVAK_PLUGIN_ASKS_THE_SYSTEM;

#define SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR(what) \
    if (kPluginAsksTheSystem) GTEST_SKIP() << "the plug-in asks the system for " what ", not the host"
