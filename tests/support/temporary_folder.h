#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A new empty folder below the system's temporary folder, named prefix plus a unique ending.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

}  // namespace test_support
