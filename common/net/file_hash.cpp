#include "file_hash.h"

#include <fstream>

namespace net {

std::optional<FileHash> HashFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    FileHasher hasher;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last, short read sets the fail state but its bytes count: 100000 bytes arrive as
        // 65536 and 34464.
        hasher.Update(buffer, static_cast<size_t>(in.gcount()));
    }
    if (in.bad() || !in.eof()) return std::nullopt;
    return hasher.Finish();
}

}  // namespace net
