#pragma once
// INI files with the semantics of the Windows private-profile functions, read or written on
// every call (no caching). Paths may use ".\" and "\" separators; they work on Linux too.

#include <cstddef>

namespace ini {

// Copies the value (or the default) into buffer, cut to bufferSize - 1 characters and a zero;
// returns the number of characters copied.
size_t GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                 size_t bufferSize, const char* path);

// The value read as an optional sign and decimal digits up to the first other character
// (0 when it starts with none); the default when the key is missing.
int GetInt(const char* section, const char* key, int defaultValue, const char* path);

// Creates the file, the section and the key as needed, replaces a value in place and keeps
// every other line. False when the file cannot be written (a missing folder is not created).
bool WriteString(const char* section, const char* key, const char* value, const char* path);

}  // namespace ini
