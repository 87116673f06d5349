/*
 * Reads the client's settings from an INI file and turns a port text into a number; a missing file
 * or key yields the defaults given here.
 */
#include "client_config.h"

#include <cerrno>
#include <cstdlib>

#include "ini_file.h"

std::string ReadConfigString(const char* file, const char* section, const char* key, const char* defaultValue) {
    char buffer[kConfigBufferSize] = {};
    ini::GetString(section, key, defaultValue, buffer, sizeof buffer, file);
    return buffer;
}

bool ReadConfigBool(const char* file, const char* section, const char* key, bool defaultValue) {
    return ini::ReadIniBool(file, section, key, defaultValue);
}

void ReadClientConfig(ClientConfig& config, const char* file) {
    config.ip = ReadConfigString(file, "Connection", "ip", "");
    config.port = ReadConfigString(file, "Connection", "port", "");
    config.clientport = ReadConfigString(file, "Connection", "clientport", "");
    config.username = ReadConfigString(file, "Details", "username", "");
    config.steam = ReadConfigBool(file, "Details", "steam", true);
    // Only a missing key gives the default; a key with nothing after "=" gives an empty password.
    config.password = ReadConfigString(file, "Connection", "password", kDefaultPassword);
}

std::optional<uint16_t> ReadPortNumber(const char* text) {
    if (text == nullptr) return std::nullopt;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number. Text without digits gives 0, which passes as a port.
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || value < 0 || value > 65535) return std::nullopt;
    return static_cast<uint16_t>(value);
}
