// INI files as scripts and settings read and write them, over any file content: a read stays
// within its buffer, a write reads back as written, and every other key keeps its value.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "ini_file.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& section, const std::string& key, const std::string& path) {
    char buffer[256];
    const size_t length = ini::GetString(section.c_str(), key.c_str(), "\x01missing", buffer, sizeof buffer, path.c_str());
    FUZZ_CHECK(length < sizeof buffer && buffer[length] == '\0');
    return std::string(buffer, length);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Names and values that the file's own syntax cannot change: what a script normally writes.
bool IsPlainText(const std::string& text) {
    if (text.find('\n') != std::string::npos || text.find('\0') != std::string::npos) return false;
    return text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back()));
}
bool IsPlainName(const std::string& name, const char* forbidden) {
    return !name.empty() && IsPlainText(name) && name.find_first_of(forbidden) == std::string::npos &&
           name.front() != ';' && name.front() != '[';
}
bool IsPlainValue(const std::string& value) {
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return IsPlainText(value) && !quoted && value.size() < 255;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// As the reader matches names: blanks around them ignored, ASCII letters in any case.
bool SameName(const std::string& first, const std::string& second) {
    const std::string_view a = Trimmed(first), b = Trimmed(second);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
           });
}

// What a script or a setting passes: a C text, which ends at its first zero.
std::string Text(FuzzedDataProvider& input, size_t maxLength) {
    const std::string text = input.ConsumeRandomLengthString(maxLength);
    return text.substr(0, text.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = Text(input, 16);
    const std::string key = Text(input, 16);
    const std::string value = Text(input, 64);
    const std::string otherSection = Text(input, 16);
    const std::string otherKey = Text(input, 16);
    const std::string content = input.ConsumeRemainingBytesAsString();

    const std::string path = (fuzz_support::ScratchFolder() / "file.ini").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;

    Read(section, key, path);
    ini::GetInt(section.c_str(), key.c_str(), -1, path.c_str());
    const std::string otherBefore = Read(otherSection, otherKey, path);

    const bool written = ini::WriteString(section.c_str(), key.c_str(), value.c_str(), path.c_str());
    if (value.find_first_of("\r\n") != std::string::npos || key.find_first_of("\r\n") != std::string::npos ||
        section.find_first_of("\r\n") != std::string::npos) {
        FUZZ_CHECK(!written);
    }
    // Names that would be written as a header, a comment or a key no read finds.
    const std::string_view trimmedKey = Trimmed(key);
    if (trimmedKey.starts_with('[') || trimmedKey.starts_with(';') || key.find('=') != std::string::npos ||
        section.find(']') != std::string::npos) {
        FUZZ_CHECK(!written);
    }
    if (!written) return 0;
    const bool plain = (section.empty() || IsPlainName(section, "]")) && IsPlainName(key, "=") && IsPlainValue(value);
    if (plain) {
        FUZZ_CHECK(Read(section, key, path) == value);
        if (!(SameName(section, otherSection) && SameName(key, otherKey)) && IsPlainName(otherKey, "=")) {
            FUZZ_CHECK(Read(otherSection, otherKey, path) == otherBefore);
        }
    }
    return 0;
}
