#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A new empty folder below the system's temporary folder, named prefix plus a unique ending.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

// Removes the folder and all it holds. A program that has just ended may hold its files open a
// moment longer (on Windows, where an open file cannot be removed), so it is tried again meanwhile.
void RemoveFolder(const std::filesystem::path& folder);

}  // namespace test_support
