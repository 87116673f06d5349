#include "temporary_folder.h"

#include <random>
#include <stdexcept>

namespace test_support {

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
    // Creating a folder fails when it is there already, so a name is taken only once.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(random()) + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) return folder;
    }
    throw std::runtime_error("no temporary folder");
}

}  // namespace test_support
