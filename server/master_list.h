#pragma once
// The announcement to the master list: one HTTP/1.1 POST over a fresh TCP connection telling
// it this server's port, name, player limit and number of connections.

#include <cstdint>
#include <string>
#include <string_view>

struct ServerConfig;

// An unreachable master list costs the main loop at most this per step.
inline constexpr int kMasterListTimeoutMilliseconds = 2000;

// A form value as application/x-www-form-urlencoded carries it: letters, digits and "-._~"
// unchanged, everything else as %XX.
std::string PercentEncode(std::string_view value);
// key, port, name, maxclients and players, each value encoded.
std::string BuildMasterListForm(const ServerConfig& config, int32_t connections);
// The whole request; the form stands in a "Content: " header and again as the body.
std::string BuildMasterListRequest(const ServerConfig& config, int32_t connections);

// One announcement with the current connection count; nothing when announce is off or no
// master list address is set.
void AnnounceToMasterList();
