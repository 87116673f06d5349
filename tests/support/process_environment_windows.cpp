#include "process_environment.h"

#include <windows.h>

#include <cstdlib>

namespace test_support {

// _putenv_s sets the C runtime's copy and the one that CreateProcess hands on alike; an empty
// value removes the variable.
void SetEnvironmentValue(const char* name, const std::optional<std::string>& value) {
    _putenv_s(name, value ? value->c_str() : "");
}

// GetTempPath, behind the temporary folder of the C++ library too, asks TMP first.
const char* TemporaryFolderVariable() { return "TMP"; }

bool CurrentFolderCanBeRemoved() { return false; }

std::filesystem::path RunningProgram() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::filesystem::path(std::string(path, length));
}

}  // namespace test_support
