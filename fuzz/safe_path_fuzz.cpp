// A file name from the network never leads out of the output folder.

#include <filesystem>
#include <string_view>

#include "fuzz_check.h"
#include "safe_path.h"

// Takes the whole input as one name: a refusal ends the run, while an accepted path is checked
// joined to a folder and then part by part.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::optional<std::filesystem::path> relative = net::SafeRelativePath(name);
    if (!relative) return 0;
    FUZZ_CHECK(!relative->empty());
    FUZZ_CHECK(relative->is_relative() && !relative->has_root_name() && !relative->has_root_directory());
    const std::filesystem::path folder = "/output/folder";
    const std::filesystem::path joined = (folder / *relative).lexically_normal();
    // A path that climbs out starts with "..": /output/x seen from /output/folder gives ../x.
    const std::filesystem::path inside = joined.lexically_relative(folder);
    FUZZ_CHECK(!inside.empty() && *inside.begin() != "..");
    for (const std::filesystem::path& part : *relative) {
        FUZZ_CHECK(part != ".." && part != "." && !part.empty());
        const std::string text = part.string();
        // On POSIX a backslash or colon doesn't split a path, so the part checks above would miss
        // them.
        FUZZ_CHECK(text.find(':') == std::string::npos && text.find('\\') == std::string::npos);
        FUZZ_CHECK(text.find('\0') == std::string::npos);
    }
    return 0;
}
