#pragma once
// The plug-in's library entry: sets up the log path, reads the game module, opens the console,
// patches the game's start-up and registers the script and the keyboard handlers with the hook.

#include <cstdint>

#if defined(_WIN32)
#define PLUGIN_ENTRY __declspec(dllexport)
#else
#define PLUGIN_ENTRY __attribute__((visibility("default")))
#endif

inline constexpr uint32_t kProcessDetach = 0;
inline constexpr uint32_t kProcessAttach = 1;

extern "C" PLUGIN_ENTRY bool DllMain(void* module, uint32_t reason, void* reserved);

// Builds DebugLogPath from the plug-in's own path; ends the process when it cannot.
void InitLogPaths(void* module);
void OpenConsole();
void CloseConsole();
void RegisterWithLoader(void* module);
