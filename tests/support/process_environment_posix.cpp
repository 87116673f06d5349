#include "process_environment.h"

#include <cstdlib>

namespace test_support {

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
