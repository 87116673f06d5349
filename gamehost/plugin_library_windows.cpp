#include <windows.h>

#include "plugin_library.h"

namespace gamehost {

const char* const PLUGIN_FILE_NAME = "Drovak.asi";

PluginLibrary::~PluginLibrary() { detach(); }

bool PluginLibrary::open(const std::string& path, std::string& error) {
    path_ = path;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = "cannot open " + path;
        return false;
    }
    return true;
}

// LoadLibraryA fails when the entry answers false, or when the entry unwound (the loader
// catches what leaves it).
bool PluginLibrary::attach() {
    handle_ = LoadLibraryA(path_.c_str());
    return handle_ != nullptr;
}

void PluginLibrary::detach() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

// Inside the attach LoadLibraryA has not returned yet, but the loader knows the module already.
void* PluginLibrary::module() const { return handle_ ? handle_ : GetModuleHandleA(path_.c_str()); }

}  // namespace gamehost
