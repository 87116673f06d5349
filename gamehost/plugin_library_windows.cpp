#include <windows.h>

#include <map>

#include "plugin_library.h"

namespace gamehost {

namespace {

// The libraries a host of this process loaded; they stay loaded, as on POSIX.
std::map<std::string, HMODULE>& loadedLibraries() {
    static std::map<std::string, HMODULE> libraries;
    return libraries;
}

PluginEntry entryOf(HMODULE library) {
    // FARPROC is a function type of its own; through an object pointer the cast is plain.
    return reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(GetProcAddress(library, PLUGIN_ENTRY_NAME)));
}

}  // namespace

const char* const PLUGIN_FILE_NAME = "Drovak.asi";

bool PluginLibrary::open(const std::string& path, std::string& error) {
    path_ = path;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = "cannot open " + path;
        return false;
    }
    return true;
}

// The first load is the loader's: LoadLibraryA calls the entry, and fails when it answers
// false or unwinds (the loader catches what leaves it). A later host attaches the library it
// finds loaded by calling the entry itself, as the POSIX host does.
bool PluginLibrary::attach() {
    auto loaded = loadedLibraries().find(path_);
    if (loaded != loadedLibraries().end()) {
        handle_ = loaded->second;
        entry_ = entryOf(loaded->second);
        return entry_ && entry_(handle_, PLUGIN_ATTACH, nullptr);
    }
    HMODULE library = LoadLibraryA(path_.c_str());
    if (!library) return false;
    loadedLibraries()[path_] = library;
    handle_ = library;
    entry_ = entryOf(library);
    return true;
}

void PluginLibrary::detach() {
    if (entry_) entry_(handle_, PLUGIN_DETACH, nullptr);
}

// Inside the loader's attach LoadLibraryA has not returned yet, but the loader knows the module.
void* PluginLibrary::module() const { return handle_ ? handle_ : GetModuleHandleA(path_.c_str()); }

}  // namespace gamehost
