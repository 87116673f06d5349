#pragma once
// The settings of a client (the plug-in and the test client) from "Drovak.ini" in the working
// directory: the plug-in reads them at start and again each time F8 starts a connection.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "protocol.h"

inline constexpr size_t kConfigBufferSize = 255;
inline constexpr char kClientConfigFile[] = ".\\Drovak.ini";

struct ClientConfig {
    std::string ip;
    std::string port;
    std::string clientport;
    std::string username;
    bool steam = true;
    std::string password = kDefaultPassword;
};

// The value as the private-profile read gives it: at most 254 characters.
std::string ReadConfigString(const char* file, const char* section, const char* key, const char* defaultValue);
// True only for the exact texts "True" and "true"; a missing key gives the default.
bool ReadConfigBool(const char* file, const char* section, const char* key, bool defaultValue);
void ReadClientConfig(ClientConfig& config, const char* file = kClientConfigFile);
// A port setting read as atoi reads a number (leading blanks, a sign, the digits up to the first
// other character); nothing for a number outside 0 to 65535, which a cast would wrap onto
// another port (70000 onto 4464).
std::optional<uint16_t> ReadPortNumber(const char* text);
