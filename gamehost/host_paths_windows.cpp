/*
 * Answers the path questions through the ANSI Windows calls, with buffers of MAX_PATH characters.
 */
#include <windows.h>

#include "host_paths.h"

namespace gamehost {

std::string currentFolder() {
    char current[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    // When the buffer is too small, the call returns the size it needs, so a length not below the
    // buffer's counts as failure.
    return length > 0 && length < sizeof current ? std::string(current, length) : std::string();
}

bool enterFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

std::string absolutePath(const std::string& path) {
    char absolute[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof absolute, absolute, nullptr);
    return length > 0 && length < sizeof absolute ? std::string(absolute, length) : path;
}

std::string executablePath() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that was cut short returns the full buffer size, which this test rejects too.
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

}  // namespace gamehost
