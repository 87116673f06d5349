#pragma once
// This test program's own environment, which the programs it starts inherit, and its own path.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

inline std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// Sets the variable, or removes it when there is no value.
void SetEnvironmentValue(const char* name, const std::optional<std::string>& value);

// The variable that names the system's temporary folder to this process and its children
// (TMPDIR here, TMP on Windows).
const char* TemporaryFolderVariable();

// Whether a folder can be removed while a process stands in it (not on Windows).
bool CurrentFolderCanBeRemoved();

// The file of the running test program.
std::filesystem::path RunningProgram();

}  // namespace test_support
