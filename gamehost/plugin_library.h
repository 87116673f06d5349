#pragma once
// The plug-in's library, opened and attached as the system's loader does it. On POSIX the host
// calls the entry itself; on Windows the loader calls it while loading the library (attach)
// and while freeing it (detach), so the same library a player installs is driven unchanged.

#include <string>

#include "host_interface.h"

namespace gamehost {

// The plug-in's file name beside the host's program.
extern const char* const PLUGIN_FILE_NAME;

class PluginLibrary {
public:
    PluginLibrary() = default;
    // POSIX keeps the library loaded: what it allocated stays reachable for the leak checker.
    // Windows frees it, so that the next host's load attaches it afresh.
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Finds the library and its entry; false with the reason in error.
    bool open(const std::string& path, std::string& error);
    // The entry with PLUGIN_ATTACH; its answer.
    bool attach();
    void detach();
    // What the plug-in gets as its module; valid from within the attach on.
    void* module() const;

private:
    std::string path_;
    void* handle_ = nullptr;
    PluginEntry entry_ = nullptr;
};

}  // namespace gamehost
