#pragma once
// The plug-in's library, opened and attached as the system's loader does it. On POSIX the host
// calls the entry itself; on Windows the loader calls it while it loads the library, so the
// same library a player installs is driven unchanged. The library stays loaded when the host
// goes: what it allocated stays reachable (the leak checker stays quiet), and a later host of
// the process attaches it again by calling its entry.

#include <string>

#include "host_interface.h"

namespace gamehost {

// The plug-in's file name beside the host's program.
extern const char* const PLUGIN_FILE_NAME;

class PluginLibrary {
public:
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
