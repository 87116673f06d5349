#include "process_environment.h"

#include <cstdlib>

namespace test_support {

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void SetEnvironmentValue(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

const char* TemporaryFolderVariable() { return "TMPDIR"; }

bool CurrentFolderCanBeRemoved() { return true; }

std::filesystem::path RunningProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

}  // namespace test_support
