#pragma once
// The three messages the client sends about itself: the join request while connected but not
// joined, the on-foot state on every joined pass and the driven vehicle's state.

#include <cstdint>
#include <string>

class ClientNetwork;
class LocalPlayer;
struct ClientConfig;

inline constexpr size_t kJoinNameLength = 24;
inline constexpr int64_t kJoinRequestIntervalSeconds = 10;

// The name as the join request carries it. Colour-code tildes become blanks in the
// configured name itself; the copy also loses 0xA6, 0xF7 and "?" and keeps 24 bytes.
std::string JoinRequestName(std::string& username);

// Sends ID_PLAYER_JOIN at once, then again whenever more than 10 s have passed.
void SendJoinRequest(ClientNetwork& network, ClientConfig& config, LocalPlayer& player);
void SendPlayerSync(ClientNetwork& network, LocalPlayer& player);
// Refreshes the driven vehicle's record from the game and sends ID_VEHICLE_SYNC.
void SendVehicleSync(ClientNetwork& network, const LocalPlayer& player, int32_t vehicle);
