#pragma once
// A folder of this fuzzing process's own for the files a target writes, below the temporary
// folder (scripts/fuzz.sh points TMPDIR at the build and removes what is left there).

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzz_support {

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("drovak-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace fuzz_support
