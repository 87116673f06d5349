#pragma once
// SHA-256 of file contents, to tell a changed or damaged file from the one offered.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace net {

using FileHash = std::array<uint8_t, 32>;

class FileHasher {
public:
    FileHasher();
    ~FileHasher();
    FileHasher(FileHasher&&) noexcept;
    FileHasher& operator=(FileHasher&&) noexcept;

    void Update(const void* data, size_t length);
    // The hash of everything given so far; the hasher starts over afterwards.
    FileHash Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Nothing when the file cannot be read to its end.
std::optional<FileHash> HashFile(const std::filesystem::path& path);

}  // namespace net
