#pragma once
// The test client's settings: the same "Drovak.ini" keys the client plug-in reads.

#include <cstddef>
#include <string>

inline constexpr size_t kConfigBufferSize = 255;
inline constexpr char kTestClientConfigFile[] = ".\\Drovak.ini";
inline constexpr char kDefaultPassword[] = "quilby_rof";

struct ClientConfig {
    std::string ip;
    std::string port;
    std::string clientport;
    std::string username;
    bool steam = true;  // read for parity with the client plug-in; nothing uses it
    std::string password = kDefaultPassword;
};

// True only for the exact texts "True" and "true"; a missing key reads as true.
bool ReadSteamFlag(const char* file);
void ReadTestClientConfig(ClientConfig& config, const char* file = kTestClientConfigFile);
