#include "safe_path.h"

namespace net {

std::optional<std::filesystem::path> SafeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) return std::nullopt;
    std::filesystem::path result;
    while (!name.empty()) {
        size_t end = name.find_first_of("/\\");
        std::string_view part = name.substr(0, end);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") result /= std::filesystem::path(std::string(part));
        if (end == std::string_view::npos) break;
        name.remove_prefix(end + 1);
    }
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace net
