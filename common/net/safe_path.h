#pragma once
// File names that arrive from the network are written only inside the chosen output folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace net {

// The name as a relative path that stays inside any folder it is appended to: both "/" and "\"
// separate parts, "." and empty parts fall away. Nothing for an empty name, a NUL byte, an
// absolute path, a drive or stream colon, a ".." part, or a part that Windows takes for a
// device (CON, NUL, COM1 and the like, with or without an extension).
std::optional<std::filesystem::path> SafeRelativePath(std::string_view name);

}  // namespace net
