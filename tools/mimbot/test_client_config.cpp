/*
 * Fills the client's settings from an ini file, one lookup for each key, and keeps the ports as
 * text. Each lookup names its own default, which stands in for an absent key.
 */
#include "test_client_config.h"

#include "ini_file.h"

namespace {

// Each value is at most 254 characters, as a 255-byte private-profile buffer holds.
std::string ReadConfigString(const char* file, const char* section, const char* key, const char* defaultValue) {
    char buffer[kConfigBufferSize] = {};
    ini::GetString(section, key, defaultValue, buffer, sizeof buffer, file);
    return buffer;
}

}  // namespace

bool ReadSteamFlag(const char* file) {
    const std::string text = ReadConfigString(file, "Details", "steam", "True");
    // Other spellings such as "TRUE" or "1" give false.
    return text == "True" || text == "true";
}

// Overwrites every field, so values set in config beforehand are lost.
void ReadTestClientConfig(ClientConfig& config, const char* file) {
    config.ip = ReadConfigString(file, "Connection", "ip", "");
    config.port = ReadConfigString(file, "Connection", "port", "");
    config.clientport = ReadConfigString(file, "Connection", "clientport", "");
    config.username = ReadConfigString(file, "Details", "username", "");
    config.steam = ReadSteamFlag(file);
    config.password = ReadConfigString(file, "Connection", "password", kDefaultPassword);
}
