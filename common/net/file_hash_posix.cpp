#include "file_hash.h"

#include <openssl/evp.h>

namespace net {

struct FileHasher::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    State() { EVP_DigestInit_ex(context, EVP_sha256(), nullptr); }
    ~State() { EVP_MD_CTX_free(context); }
};

FileHasher::FileHasher() : state_(std::make_unique<State>()) {}
FileHasher::~FileHasher() = default;
FileHasher::FileHasher(FileHasher&&) noexcept = default;
FileHasher& FileHasher::operator=(FileHasher&&) noexcept = default;

void FileHasher::Update(const void* data, size_t length) {
    if (length > 0) EVP_DigestUpdate(state_->context, data, length);
}

FileHash FileHasher::Finish() {
    FileHash hash{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->context, hash.data(), &length);
    EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr);
    return hash;
}

}  // namespace net
