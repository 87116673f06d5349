/*
 * Opens the plug-in with dlopen, looks up its entry and calls that entry directly to attach and
 * detach. Both calls use the entry found by open(), so open() must have succeeded first.
 */
#include <dlfcn.h>

#include "plugin_library.h"

namespace gamehost {

const char* const PLUGIN_FILE_NAME = "Drovak.so";

bool PluginLibrary::open(const std::string& path, std::string& error) {
    path_ = path;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror clears its message once read, so it is called a single time and the answer kept.
        const char* reason = dlerror();
        error = reason ? reason : "cannot open " + path;
        return false;
    }
    entry_ = reinterpret_cast<PluginEntry>(dlsym(handle_, PLUGIN_ENTRY_NAME));
    if (!entry_) {
        error = path + " exports no " PLUGIN_ENTRY_NAME;
        return false;
    }
    return true;
}

bool PluginLibrary::attach() { return entry_(handle_, PLUGIN_ATTACH, nullptr); }

void PluginLibrary::detach() { entry_(handle_, PLUGIN_DETACH, nullptr); }

void* PluginLibrary::module() const { return handle_; }

}  // namespace gamehost
