#include "ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>
#include <vector>

#include "system_error.h"

namespace ini {
namespace {

#ifdef _WIN32
// Used only when the document has no line end of its own to follow.
constexpr std::string_view kNewLine = "\r\n";
#else
constexpr std::string_view kNewLine = "\n";
#endif
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Each line remembers its own end, so a file with mixed line ends is written back with the same
// mixture.
struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n" or "" for a last line without one
};

struct Document {
    std::string mark;  // a UTF-8 byte-order mark, kept but never parsed
    std::vector<Line> lines;
};

// Other covers blank lines, comments, a '[' without its ']' and text without '='; such lines are
// skipped in lookups but kept on writing.
enum class LineKind { Other, Section, Key };

// The views point into the text given to ParseLine and are valid only as long as that text is
// unchanged.
struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

// A "\r" left on a last line without "\n" counts as a blank too.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Only A to Z are folded, independent of the locale, so bytes of non-ASCII letters have to match
// exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Removes one matching pair at most. Blanks inside the quotes survive, since trimming happens
// before this step; a lone quote stays as it is.
std::string_view StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The first '=' splits the line, so a = "b=c" gives the name a and the value b=c. A ';' starts a
// comment only at the front of a line: k=1 ; x has the value "1 ; x".
ParsedLine ParseLine(std::string_view text) {
    std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == ';') return {};
    if (trimmed.front() == '[') {
        size_t close = trimmed.find(']');
        if (close == std::string_view::npos) return {};
        return {LineKind::Section, Trim(trimmed.substr(1, close - 1)), {}};
    }
    size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return {};
    return {LineKind::Key, Trim(trimmed.substr(0, equals)),
            StripQuotes(Trim(trimmed.substr(equals + 1)))};
}

// Names that would be written as a line of another kind: a key read as a section header or a
// comment, a key that no read can find again, a header that closes early on another section.
bool IsStorableName(std::string_view section, std::string_view key) {
    if (key.starts_with('[') || key.starts_with(';')) return false;
    return key.find('=') == std::string_view::npos && section.find(']') == std::string_view::npos;
}

// "a\r\nb" becomes the line "a" ending in "\r\n" and the line "b" with no end. A final line break
// adds no empty line after it.
Document SplitLines(std::string content) {
    Document document;
    std::string_view rest = content;
    if (rest.starts_with(kUtf8Mark)) {
        document.mark = kUtf8Mark;
        rest.remove_prefix(kUtf8Mark.size());
    }
    while (!rest.empty()) {
        size_t newline = rest.find('\n');
        Line line;
        if (newline == std::string_view::npos) {
            line.text = rest;
            rest = {};
        } else {
            line.text = rest.substr(0, newline);
            line.end = "\n";
            rest.remove_prefix(newline + 1);
        }
        if (!line.end.empty() && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r\n";
        }
        document.lines.push_back(std::move(line));
    }
    return document;
}

// An empty file gives an empty string; only a file that cannot be opened gives nullopt. Binary
// mode keeps "\r\n" from being translated.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// Where a section and a key stand in a document; the section "" starts above the first line.
struct Location {
    bool sectionFound = false;
    size_t sectionHeader = 0;        // the header's line, when the section is not ""
    size_t insertAfter = SIZE_MAX;   // last non-blank line of the section (SIZE_MAX: none)
    std::optional<size_t> keyLine;
};

// Stops at the key, or at the next header once inside the section, so keys under a repeated header
// of the same name are not found.
Location Locate(const Document& document, std::string_view section, std::string_view key) {
    Location location;
    bool inSection = section.empty();
    location.sectionFound = inSection;
    for (size_t i = 0; i < document.lines.size(); ++i) {
        ParsedLine parsed = ParseLine(document.lines[i].text);
        if (parsed.kind == LineKind::Section) {
            if (inSection) break;  // only the first matching section counts
            if (EqualsIgnoringCase(parsed.name, section)) {
                inSection = true;
                location.sectionFound = true;
                location.sectionHeader = i;
                // The header itself counts as the last line so far, which puts the first key of an
                // empty section right below it.
                location.insertAfter = i;
            }
            continue;
        }
        if (!inSection) continue;
        // Blank lines are passed over, so a new key joins the block above the gap: with [a], x=1,
        // a blank line and [b], insertAfter stays on x=1. Comments do count.
        if (!Trim(document.lines[i].text).empty()) location.insertAfter = i;
        if (parsed.kind == LineKind::Key && EqualsIgnoringCase(parsed.name, key)) {
            location.keyLine = i;
            break;
        }
    }
    return location;
}

// A key with nothing after '=' gives an empty string, not nullopt, so callers can tell it from a
// missing one.
std::optional<std::string> ReadValue(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr || path == nullptr) return std::nullopt;
    std::optional<std::string> content = ReadWholeFile(LocalPath(path));
    if (!content) return std::nullopt;
    Document document = SplitLines(std::move(*content));
    Location location = Locate(document, Trim(section), Trim(key));
    if (!location.keyLine) return std::nullopt;
    // Copied into a string because the parsed view points into the document, which ends with this
    // function.
    return std::string(ParseLine(document.lines[*location.keyLine].text).value);
}

std::string_view LineEndFor(const Document& document) {
    for (const Line& line : document.lines) {
        if (!line.end.empty()) return line.end;
    }
    return kNewLine;
}

void InsertLine(Document& document, size_t position, std::string text) {
    std::string_view end = LineEndFor(document);
    // A last line without an end gets one first, or the new text would run on from it.
    if (position > 0 && document.lines[position - 1].end.empty()) {
        document.lines[position - 1].end = end;
    }
    // The new Line takes its own copy of the end before the insert shifts the lines that the view
    // may point into.
    document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(position),
                          Line{std::move(text), std::string(end)});
}

void SetValue(Document& document, std::string_view section, std::string_view key,
              std::string_view value) {
    Location location = Locate(document, section, key);
    if (location.keyLine) {
        // The key keeps the spelling it has in the file, but blanks around '=' and quotes around
        // the old value are not carried over.
        std::string_view storedKey = ParseLine(document.lines[*location.keyLine].text).name;
        document.lines[*location.keyLine].text =
            std::string(storedKey) + "=" + std::string(value);
        return;
    }
    std::string keyLine = std::string(key) + "=" + std::string(value);
    if (location.sectionFound) {
        size_t position = location.insertAfter == SIZE_MAX ? 0 : location.insertAfter + 1;
        InsertLine(document, position, std::move(keyLine));
        return;
    }
    // Reached only for a named section, since "" always counts as found. Header and key go to the
    // end of the file in this order.
    InsertLine(document, document.lines.size(), "[" + std::string(section) + "]");
    InsertLine(document, document.lines.size(), std::move(keyLine));
}

std::string JoinLines(const Document& document) {
    std::string content = document.mark;
    for (const Line& line : document.lines) {
        content += line.text;
        content += line.end;
    }
    // A first line that begins with the mark's bytes would be read as a mark and lose them.
    if (document.mark.empty() && std::string_view(content).starts_with(kUtf8Mark)) {
        content.insert(0, kUtf8Mark);
    }
    return content;
}

std::string TemporaryPathBeside(const std::string& path) {
    std::random_device random;
    uint64_t suffix = (static_cast<uint64_t>(random()) << 32) ^ random();
    // Sixteen hex digits for 64 bits, and the terminator. The name stays in the target's
    // directory, so the rename does not cross file systems.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(suffix));
    return path + ".~" + hex;
}

// False, with the reason given to the caller who asked for it.
bool Failed(std::string* failure, std::string reason) {
    if (failure != nullptr) *failure = std::move(reason);
    return false;
}

// Writes beside the file and renames over it, so the old file stays whole until the new one is.
bool ReplaceFile(const std::string& path, const std::string& content, bool existed, std::string* failure) {
    std::string temporary = TemporaryPathBeside(path);
    {
        errno = 0;
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return Failed(failure, LastSystemErrorText());
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
        file.close();
        if (!file) {
            std::string reason = LastSystemErrorText();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return Failed(failure, std::move(reason));
        }
    }
    std::error_code error;
    if (existed) {
        std::filesystem::file_status status = std::filesystem::status(path, error);
        if (!error) std::filesystem::permissions(temporary, status.permissions(), error);
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Failed(failure, error.message());
    }
    return true;
}

}  // namespace

// A null path becomes "". Outside Windows, ".\\a.ini" turns into "./a.ini".
std::string LocalPath(const char* path) {
    std::string local = path == nullptr ? "" : path;
#ifndef _WIN32
    std::replace(local.begin(), local.end(), '\\', '/');
#endif
    return local;
}

// Returns the length without the terminator; a text that is too long is cut, so a buffer of 255
// holds at most 254 characters. A stored empty value wins over the default.
size_t GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                 size_t bufferSize, const char* path) {
    if (buffer == nullptr || bufferSize == 0) return 0;
    std::optional<std::string> value = ReadValue(section, key, path);
    std::string_view text = value ? std::string_view(*value)
                                  : std::string_view(defaultValue == nullptr ? "" : defaultValue);
    size_t length = std::min(text.size(), bufferSize - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

int GetInt(const char* section, const char* key, int defaultValue, const char* path) {
    std::optional<std::string> value = ReadValue(section, key, path);
    // An empty value counts as missing, as the Windows reader has it.
    if (!value || value->empty()) return defaultValue;
    std::string_view text = *value;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits beyond 32 bits wrap around as the Windows reader's do.
    uint32_t magnitude = 0;
    // Stops at the first character that is no digit: "-12abc" gives -12, and "abc" gives 0 rather
    // than the default.
    for (char c : text) {
        if (c < '0' || c > '9') break;
        magnitude = magnitude * 10u + static_cast<uint32_t>(c - '0');
    }
    // Negating as unsigned avoids signed overflow; "-5" becomes 4294967291, which converts to -5.
    return static_cast<int>(negative ? 0u - magnitude : magnitude);
}

bool WriteString(const char* section, const char* key, const char* value, const char* path,
                 std::string* failure) {
    if (section == nullptr || key == nullptr || value == nullptr || path == nullptr) return false;
    // A line break would plant lines of its own in the file (new keys or sections).
    for (const char* text : {section, key, value})
        if (std::strpbrk(text, "\r\n") != nullptr) return false;
    if (!IsStorableName(Trim(section), Trim(key))) return false;
    std::string local = LocalPath(path);
    std::error_code error;
    bool existed = std::filesystem::exists(local, error);
    Document document;
    if (existed) {
        errno = 0;
        std::optional<std::string> content = ReadWholeFile(local);
        // An unreadable file is never replaced by one that lost its contents.
        if (!content) return Failed(failure, LastSystemErrorText());
        document = SplitLines(std::move(*content));
    }
    SetValue(document, Trim(section), Trim(key), value);
    return ReplaceFile(local, JoinLines(document), existed, failure);
}

bool CreateIfMissing(const char* path, std::string* failure) {
    // Appending creates a missing file and leaves an existing one as it is.
    errno = 0;
    std::FILE* file = std::fopen(LocalPath(path).c_str(), "ab");
    if (file == nullptr) return Failed(failure, LastSystemErrorText());
    std::fclose(file);
    return true;
}

std::string FloatText(float value) {
    // A sign, the 39 integer digits of the largest float, the point, six decimals and the zero.
    char text[1 + (FLT_MAX_10_EXP + 1) + 1 + 6 + 1];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

// The default takes the same way through text as a stored value and so keeps six decimals:
// 0.0000001 comes back as 0.
float ReadIniFloat(const char* path, const char* section, const char* key, float defaultValue) {
    char buffer[kValueBufferSize];
    GetString(section, key, FloatText(defaultValue).c_str(), buffer, sizeof buffer, path);
    // Takes the number at the front and ignores what follows: "1.5abc" gives 1.5, and text without
    // a number gives 0.
    const double value = std::strtod(buffer, nullptr);
    // Beyond the float range the conversion is undefined; saturate as the hardware would.
    if (value > FLT_MAX) return HUGE_VALF;
    if (value < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(value);
}

bool ReadIniBool(const char* path, const char* section, const char* key, bool defaultValue) {
    char buffer[kValueBufferSize];
    // The default goes in as text so one comparison serves both cases. A key that is present with
    // "1" or "TRUE" reads as false even when the default is true.
    GetString(section, key, defaultValue ? "True" : "False", buffer, sizeof buffer, path);
    return std::strcmp(buffer, "True") == 0 || std::strcmp(buffer, "true") == 0;
}

}  // namespace ini
