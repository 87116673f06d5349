#include "temporary_folder.h"

#include <chrono>
#include <thread>

namespace test_support {

void RemoveFolder(const std::filesystem::path& folder) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (!error) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace test_support
