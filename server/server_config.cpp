#include "server_config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ini_file.h"
#include "pools.h"

ServerConfig* serverConfig = nullptr;

namespace {

constexpr size_t kValueBufferSize = 255;

std::string ReadText(const char* section, const char* key, const char* defaultValue, const char* path) {
    char buffer[kValueBufferSize];
    ini::GetString(section, key, defaultValue, buffer, sizeof buffer, path);
    return buffer;
}

// Only the exact texts "True" and "true" are true.
bool ReadBool(const char* section, const char* key, bool defaultValue, const char* path) {
    const std::string text = ReadText(section, key, defaultValue ? "True" : "False", path);
    return text == "True" || text == "true";
}

// Text that is no number gives 0.0, as atof does.
float ReadFloat(const char* section, const char* key, float defaultValue, const char* path) {
    char defaultText[32];
    std::snprintf(defaultText, sizeof defaultText, "%f", defaultValue);
    return static_cast<float>(std::atof(ReadText(section, key, defaultText, path).c_str()));
}

}  // namespace

void ReadServerConfigFrom(ServerConfig& config, const char* path) {
    config.port = ReadText("Connection", "port", "", path);
    config.gamemode = ReadText("Scripts", "gamemode", "", path);
    config.debug = ReadBool("Scripts", "debug", false, path);
    config.servername = ReadText("Details", "servername", "", path);
    config.announce = ReadBool("Details", "announce", true, path);
    config.maxplayers = std::clamp(ini::GetInt("Details", "maxplayers", 32, path), 0, kMaxPlayers);
    config.hour = ini::GetInt("Details", "hour", 12, path);
    config.minute = ini::GetInt("Details", "min", 0, path);
    config.timescale = ReadFloat("Details", "timescale", 2.0f, path);
    config.freeze = ReadBool("Details", "freeze", false, path);
    config.weather = ReadText("Details", "weather", "", path);
    config.password = ReadText("Connection", "password", kDefaultPassword, path);
    config.masterip = ReadText("Details", "masterip", "", path);
    config.masterport = ini::GetInt("Details", "masterport", 7000, path);
    config.masterkey = ReadText("Details", "masterkey", "Qm3TzW8pHb2NxV5c", path);
    config.bindip = ReadText("Connection", "bindip", "", path);
}

void ReadServerConfig() { ReadServerConfigFrom(*serverConfig, kServerConfigPath); }

bool BuildGamemodePath(const std::string& gamemode, char* buffer, size_t bufferSize) {
    const int length = std::snprintf(buffer, bufferSize, "gamemodes//%s.lua", gamemode.c_str());
    if (length < 0 || static_cast<size_t>(length) >= bufferSize) {
        if (bufferSize > 0) buffer[0] = '\0';
        return false;
    }
    return true;
}
