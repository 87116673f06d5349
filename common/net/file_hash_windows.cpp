#include "file_hash.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

namespace net {

// Windows' own SHA-256 (CNG); a finished hash cannot be fed again, so Finish starts a new one.
struct FileHasher::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    State() {
        BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
        Restart();
    }
    ~State() {
        if (hash != nullptr) BCryptDestroyHash(hash);
        if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    void Restart() {
        if (hash != nullptr) BCryptDestroyHash(hash);
        hash = nullptr;
        if (algorithm != nullptr) BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
    }
};

FileHasher::FileHasher() : state_(std::make_unique<State>()) {}
FileHasher::~FileHasher() = default;
FileHasher::FileHasher(FileHasher&&) noexcept = default;
FileHasher& FileHasher::operator=(FileHasher&&) noexcept = default;

void FileHasher::Update(const void* data, size_t length) {
    // The call takes at most 4 GiB at once.
    const auto* bytes = static_cast<const UCHAR*>(data);
    while (length > 0 && state_->hash != nullptr) {
        const ULONG part = static_cast<ULONG>(std::min<size_t>(length, 1u << 30));
        BCryptHashData(state_->hash, const_cast<UCHAR*>(bytes), part, 0);
        bytes += part;
        length -= part;
    }
}

FileHash FileHasher::Finish() {
    FileHash hash{};
    if (state_->hash != nullptr) BCryptFinishHash(state_->hash, hash.data(), static_cast<ULONG>(hash.size()), 0);
    state_->Restart();
    return hash;
}

}  // namespace net
