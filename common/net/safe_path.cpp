/*
 * Turns a name from the network into a relative path by taking it apart and rebuilding it from the
 * accepted parts. SafeRelativePath first refuses what disqualifies the whole name, then walks it
 * part by part, asking IsWindowsDeviceName about each. One refused part refuses the entire name.
 */
#include "safe_path.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace net {

namespace {

// On Windows these names open a device wherever they stand, whatever their extension.
bool IsWindowsDeviceName(std::string_view part) {
    // Cuts at the first dot, not the last, and then drops trailing spaces, so "nul .tar.gz" is
    // compared as "NUL".
    std::string stem(part.substr(0, part.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
    static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

}  // namespace

std::optional<std::filesystem::path> SafeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) return std::nullopt;
    std::filesystem::path result;
    while (!name.empty()) {
        size_t end = name.find_first_of("/\\");
        std::string_view part = name.substr(0, end);
        if (part == ".." || IsWindowsDeviceName(part)) return std::nullopt;
        if (!part.empty() && part != ".") result /= std::filesystem::path(std::string(part));
        if (end == std::string_view::npos) break;
        // Skips the part and its separator; "a/" leaves an empty name here, which ends the loop
        // with "a".
        name.remove_prefix(end + 1);
    }
    // Names such as "." or "./" pass every check but add no part.
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace net
