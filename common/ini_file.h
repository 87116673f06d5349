#pragma once
// INI files with the semantics of the Windows private-profile functions, read or written on
// every call (no caching). Paths may use ".\" and "\" separators; they work on Linux too.
//
// Sections and keys match without regard to ASCII case; blanks around names and values are
// trimmed and one pair of matching quotes ('...' or "...") around a value is dropped. Lines
// starting with ";" are comments. The first matching section and, in it, the first matching
// key count; keys above the first section belong to the section "".

#include <cstddef>
#include <string>

namespace ini {

// Copies the value (or the default) into buffer, cut to bufferSize - 1 characters and a zero;
// returns the number of characters copied. A null section or key reads the default, a null
// default reads as "".
size_t GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                 size_t bufferSize, const char* path);

// The value read as an optional sign and decimal digits up to the first other character
// (0 when it starts with none); the default when the key is missing.
int GetInt(const char* section, const char* key, int defaultValue, const char* path);

// Creates the file, the section and the key as needed, replaces a value in place and keeps
// every other line. False when the file cannot be written (a missing folder is not created),
// when an argument is null, or when a line break or the name would make a line of another kind
// (a key beginning with "[" or ";" or holding "=", a section holding "]"). The file is replaced
// whole, so a failed write leaves it as it was. When the file itself could not be read or
// written, failure (if given) receives the system's reason; refused arguments leave it as it is.
bool WriteString(const char* section, const char* key, const char* value, const char* path,
                 std::string* failure = nullptr);

// Creates an empty file unless one exists; an existing file is left as it is. False when it
// cannot be created (a missing folder is not created), with the system's reason in failure.
bool CreateIfMissing(const char* path, std::string* failure = nullptr);

// The path with "\" separators turned into the platform's own.
std::string LocalPath(const char* path);

// Values are read into buffers of this size: at most 254 characters.
inline constexpr size_t kValueBufferSize = 255;

// The value as "%f" writes it (six decimals); any float fits, infinities and NaN included.
std::string FloatText(float value);

// The value's leading number as atof reads it (0.0 when there is none), kept as a float;
// beyond the float range it becomes an infinity. A missing key reads the default.
float ReadIniFloat(const char* path, const char* section, const char* key, float defaultValue);

// Only the exact texts "True" and "true" are true; a missing key reads the default.
bool ReadIniBool(const char* path, const char* section, const char* key, bool defaultValue);

}  // namespace ini
