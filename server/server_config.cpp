/*
 * Loads the server's settings from an ini file into a ServerConfig, replacing missing values with
 * defaults and bringing some out-of-range numbers into range. Problems do not stop the reading:
 * each adds a sentence to a list of warnings that the caller receives. Port text is kept as
 * written and parsed by ReadPort, which serves both the warnings and PortNumber, so the two agree
 * on what a text means. BuildGamemodePath separately turns a gamemode name into its script path.
 */
#include "server_config.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ini_file.h"
#include "pools.h"

// Must point to a config before ReadServerConfig is called, which dereferences it without a test.
ServerConfig* serverConfig = nullptr;

namespace {

// Upper bound for one text setting, terminator included.
constexpr size_t kValueBufferSize = 255;

std::string ReadText(const char* section, const char* key, const char* defaultValue, const char* path) {
    char buffer[kValueBufferSize];
    ini::GetString(section, key, defaultValue, buffer, sizeof buffer, path);
    return buffer;
}

// The initial values mean "not a port"; ReadPort returns them unchanged for text it rejects.
struct PortReading {
    uint16_t number = 0;
    bool isPort = false;       // a decimal number that fits a port
    bool hasTrailing = false;  // characters after that number
};

PortReading ReadPort(const std::string& text) {
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good port.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    PortReading reading;
    // An end pointer still at the start means no digits were found. The range is checked before
    // narrowing, since 70000 would otherwise turn into 4464.
    if (end == text.c_str() || errno == ERANGE || value < 0 || value > 65535) return reading;
    reading.number = static_cast<uint16_t>(value);
    reading.isPort = true;
    // "7788abc" gives port 7788 with this flag set; even a trailing space counts.
    reading.hasTrailing = *end != '\0';
    return reading;
}

void AddPortWarning(const std::string& port, std::vector<std::string>& warnings) {
    // Handled first because ReadPort rejects empty text just like a word, yet the consequence
    // differs: no network at all instead of a free port.
    if (port.empty()) {
        warnings.push_back("[Connection] port is not set: the server opens no network and nobody can join.");
        return;
    }
    const PortReading reading = ReadPort(port);
    if (!reading.isPort) {
        warnings.push_back("[Connection] port=" + port +
                           " is not a port number from 0 to 65535: the system picks a free port instead.");
    } else if (reading.hasTrailing) {
        warnings.push_back("[Connection] port=" + port + " has more than a number: the server listens on port " +
                           std::to_string(reading.number) + ".");
    }
}

}  // namespace

std::vector<std::string> ReadServerConfigFrom(ServerConfig& config, const char* path) {
    std::vector<std::string> warnings;
    std::error_code ignored;
    // The error_code overload reports a file system error as false instead of throwing. The
    // readings below run either way and fall back to their defaults.
    if (!std::filesystem::exists(ini::LocalPath(path), ignored)) {
        warnings.push_back("The settings file " + ini::LocalPath(path) +
                           " was not found: the server runs on its default settings.");
    }
    config.port = ReadText("Connection", "port", "", path);
    config.gamemode = ReadText("Scripts", "gamemode", "", path);
    config.debug = ini::ReadIniBool(path, "Scripts", "debug", false);
    config.servername = ReadText("Details", "servername", "", path);
    config.announce = ini::ReadIniBool(path, "Details", "announce", true);
    // The number as written is kept apart from the clamped one, so the warnings below can tell
    // that it was changed and quote it.
    const int32_t maxplayers = ini::GetInt("Details", "maxplayers", 32, path);
    config.maxplayers = std::clamp(maxplayers, 0, kMaxPlayers);
    config.hour = ini::GetInt("Details", "hour", 12, path);
    config.minute = ini::GetInt("Details", "min", 0, path);
    config.timescale = ini::ReadIniFloat(path, "Details", "timescale", 2.0f);
    config.freeze = ini::ReadIniBool(path, "Details", "freeze", false);
    config.weather = ReadText("Details", "weather", "", path);
    config.password = ReadText("Connection", "password", kDefaultPassword, path);
    config.masterip = ReadText("Details", "masterip", "", path);
    config.masterport = ini::GetInt("Details", "masterport", 7000, path);
    config.masterkey = ReadText("Details", "masterkey", "Qm0XaE9tRl9XqO1q", path);
    config.bindip = ReadText("Connection", "bindip", "", path);
    const int32_t mysqltimeout = ini::GetInt("Scripts", "mysqltimeout", kDefaultMysqlTimeout, path);
    // At least one second is stored, while the unclamped local still decides on the warning
    // further down.
    config.mysqltimeout = std::max(mysqltimeout, 1);

    // Takes the default limits from ServerConfig's own initial values, so they are not repeated
    // here.
    const ServerConfig defaults;
    const auto readLimit = [path, &warnings](const char* key, int32_t defaultValue) {
        const int32_t value = ini::GetInt("Limits", key, defaultValue, path);
        // Zero already means off and passes without a warning; -5 is stored as 0 and reported.
        if (value >= 0) return value;
        warnings.push_back("[Limits] " + std::string(key) + "=" + std::to_string(value) +
                           " is negative: the limit is off.");
        return 0;
    };
    config.messagespersecond = readLimit("messagespersecond", defaults.messagespersecond);
    config.reliablepersecond = readLimit("reliablepersecond", defaults.reliablepersecond);
    config.bulkpersecond = readLimit("bulkpersecond", defaults.bulkpersecond);
    config.floodkickseconds = readLimit("floodkickseconds", defaults.floodkickseconds);
    config.pendingperaddress = readLimit("pendingperaddress", defaults.pendingperaddress);

    AddPortWarning(config.port, warnings);
    // An empty result means the password length needs no warning.
    if (std::string warning = PasswordLengthWarning(config.password); !warning.empty()) warnings.push_back(warning);
    // Tests the unclamped number: -3 is stored as 0 but quoted as -3.
    if (maxplayers <= 0) {
        warnings.push_back("[Details] maxplayers=" + std::to_string(maxplayers) +
                           " allows no player: the server opens no network and nobody can join.");
    } else if (maxplayers > kMaxPlayers) {
        warnings.push_back("[Details] maxplayers=" + std::to_string(maxplayers) + " is more than " +
                           std::to_string(kMaxPlayers) + ": the server takes " + std::to_string(kMaxPlayers) +
                           " players.");
    }
    if (mysqltimeout < 1) {
        warnings.push_back("[Scripts] mysqltimeout=" + std::to_string(mysqltimeout) +
                           " is less than a second: the server waits 1 second for the database.");
    }
    return warnings;
}

std::vector<std::string> ReadServerConfig() { return ReadServerConfigFrom(*serverConfig, kServerConfigPath); }

// Text that is no port gives 0, the same as a written 0; only AddPortWarning tells them apart.
uint16_t PortNumber(const std::string& text) { return ReadPort(text).number; }

bool BuildGamemodePath(const std::string& gamemode, char* buffer, size_t bufferSize) {
    const int length = std::snprintf(buffer, bufferSize, "gamemodes//%s.lua", gamemode.c_str());
    // snprintf returns the length the whole path needs without its terminator, so a length equal
    // to bufferSize is already cut short. The name "race" gives 19 characters and needs a buffer
    // of 20.
    if (length < 0 || static_cast<size_t>(length) >= bufferSize) {
        // Leaves an empty text rather than a truncated path that might name another file; a buffer
        // of size zero cannot be written at all.
        if (bufferSize > 0) buffer[0] = '\0';
        return false;
    }
    return true;
}
