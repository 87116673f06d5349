#pragma once
// The server's settings, read once from "Drovak.ini", and the world's clock, date and weather,
// which the world clock and the scripts change while the server runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol.h"

inline constexpr const char* kServerConfigPath = ".\\Drovak.ini";
inline constexpr int32_t kDefaultMysqlTimeout = 5;  // seconds

struct ServerConfig {
    std::string port;        // as typed; turned into a number when the peer starts
    std::string gamemode;    // script name without folder and extension
    std::string servername;
    int32_t maxplayers = 32;  // 0 keeps the peer from starting
    bool announce = true;
    bool debug = false;
    int32_t hour = 12;
    int32_t minute = 0;
    float timescale = 2.0f;  // real seconds per game minute
    bool freeze = false;
    int32_t day = 1;
    int32_t month = 6;
    int32_t year = 2016;
    std::string weather;
    std::string password = kDefaultPassword;
    std::string masterip;
    int32_t masterport = 7000;
    std::string masterkey = "Qm3TzW8pHb2NxV5c";
    std::string bindip;  // the one local address to listen on; empty: every address
    // Seconds the database may take to connect, to answer or to take a query; at least 1, so
    // that a database that stops answering never holds the server for ever.
    int32_t mysqltimeout = kDefaultMysqlTimeout;

    // Flood limits, section [Limits]: what one connection may send before the network drops
    // the rest. 0 turns a limit off. A normal game stays far below each.
    int32_t messagespersecond = 1000;  // game messages of any kind
    int32_t reliablepersecond = 100;   // chat lines, named calls and join requests
    int32_t bulkpersecond = 2000;      // file-download messages; a download sends under 1100
    int32_t floodkickseconds = 5;      // seconds in a row at ten times a limit before a kick
    int32_t pendingperaddress = 16;    // connections of one address awaiting their hello at once
};

// Created by main before the file is read; never freed.
extern ServerConfig* serverConfig;

// Fills config from the INI file at path; a missing file or key keeps the default.
// maxplayers is kept within 0..100: each connection needs a player slot; a negative flood
// limit counts as none. Returns what the operator must be told about what was read: a missing
// file, and each setting the server cannot use as typed, with what it does instead (one line
// each).
std::vector<std::string> ReadServerConfigFrom(ServerConfig& config, const char* path);
// Fills *serverConfig from ".\Drovak.ini"; the same lines.
std::vector<std::string> ReadServerConfig();

// The port text as the peer reads it: its leading decimal number when that lies in 0..65535,
// else 0 (the system then picks a free port).
uint16_t PortNumber(const std::string& text);

// The gamemode's script path "gamemodes//<name>.lua" into buffer; false, with the buffer
// left empty, when the path does not fit.
bool BuildGamemodePath(const std::string& gamemode, char* buffer, size_t bufferSize);
