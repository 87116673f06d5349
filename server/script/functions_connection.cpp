/*
 * Script functions that read and change the shared playerPool and spawnPointPool and question the
 * network peer. Each keeps the result of BeginScriptCall and passes it to the Return helper that
 * ends the call. Two tests of presence are in play: a slot in use is enough for the name search,
 * address, ping and counts, while reading or changing a name and IsPlayerConnected require a
 * joined player.
 */
#include "functions_connection.h"

#include <cmath>
#include <string>

#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_config.h"
#include "server_network.h"

namespace {

// The connection that holds a used slot, or the unassigned GUID.
net::Guid ConnectionOfSlot(int64_t playerId) {
    // The pool is indexed only after the slot test passes; a negative id cast to size_t would
    // become a huge index.
    return IsPlayerSlotUsed(playerId) ? playerPool[static_cast<size_t>(playerId)].guid : net::UNASSIGNED_GUID;
}

// The null test must stand first, as the second operand dereferences the pointer.
bool IsNetworkRunning() { return serverNetwork != nullptr && serverNetwork->started; }

}  // namespace

int SetPlayerName(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerName");
    const int64_t playerId = ReadId(L, 1);
    if (playerId < 0 || playerId >= kMaxPlayers) return ReturnNothing(L, n);
    Player& player = playerPool[static_cast<size_t>(playerId)];
    if (player.joined) {
        player.name = CapPlayerName(ReadText(L, 2));
    }
    // Sends the name as read back from the slot, so clients get the capped text and not the
    // script's argument.
    SendCall(rpc::SetPlayerName{static_cast<int32_t>(playerId), player.name}, ToAllClients());
    return ReturnNothing(L, n);
}

int GetPlayerName(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerName");
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    return ReturnText(L, n, player != nullptr ? std::string_view(player->name) : std::string_view());
}

int GetPlayerId(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerId");
    const std::string name = ReadText(L, 1);
    for (const Player& player : playerPool) {
        // The scan runs upward and stops at the first match, so the lowest slot wins when names
        // are equal. Case counts, and a name left in a free slot is not found.
        if (player.used && player.name == name) return ReturnInteger(L, n, player.id);
    }
    return ReturnInteger(L, n, -1);
}

int GetPlayerIp(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerIp");
    const net::Guid guid = ConnectionOfSlot(ReadId(L, 1));
    net::SystemAddress address = net::UNASSIGNED_SYSTEM_ADDRESS;
    if (IsNetworkRunning()) address = serverNetwork->peer.GetSystemAddressFromGuid(guid);
    return ReturnText(L, n, address.ToString(false));
}

int GetPlayerPing(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerPing");
    const net::Guid guid = ConnectionOfSlot(ReadId(L, 1));
    // Settled before the peer is touched, because serverNetwork may be null; a free slot or a
    // stopped network gives -1.
    const bool known = guid.IsAssigned() && IsNetworkRunning();
    return ReturnInteger(L, n, known ? serverNetwork->peer.GetLastPing(net::AddressOrGuid(guid)) : -1);
}

int GetPlayerPoolSize(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerPoolSize");
    // With slots 0 and 5 in use this ends at 5, whereas GetPlayerCount gives 2; a script walking
    // the players needs this value as its upper bound.
    int32_t highest = -1;
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
        if (playerPool[static_cast<size_t>(slot)].used) highest = slot;
    }
    return ReturnInteger(L, n, highest);
}

int GetMaxPlayers(lua_State* L) {
    const int n = BeginScriptCall(L, "GetMaxPlayers");
    return ReturnInteger(L, n, serverConfig->maxplayers);
}

int GetPlayerCount(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerCount");
    int32_t count = 0;
    for (const Player& player : playerPool) count += player.used ? 1 : 0;
    return ReturnInteger(L, n, count);
}

int IsPlayerConnected(lua_State* L) {
    const int n = BeginScriptCall(L, "IsPlayerConnected");
    return ReturnBoolean(L, n, IsPlayerJoined(ReadId(L, 1)));
}

int SetSpawnPoint(lua_State* L) {
    const int n = BeginScriptCall(L, "SetSpawnPoint");
    const Vector3 position{ReadNumber(L, 1), ReadNumber(L, 2), ReadNumber(L, 3)};
    const int32_t slot = TakeFreeSlot(spawnPointPool);
    if (slot >= 0) {
        SpawnPoint& spawn = spawnPointPool[static_cast<size_t>(slot)];
        // RemoveSpawnPoint searches by this id, so it must be set along with the position.
        spawn.id = slot;
        spawn.position = position;
    }
    return ReturnInteger(L, n, slot);
}

int RemoveSpawnPoint(lua_State* L) {
    const int n = BeginScriptCall(L, "RemoveSpawnPoint");
    // Truncated toward zero; a value no 32-bit id can have matches no spawn point.
    const double number = std::trunc(ReadNumberAsDouble(L, 1));
    // Written as a negated range test so that NaN, which fails both comparisons, is turned away
    // too; converting such a value to int32_t would be undefined. 2.9 becomes 2, and -0.5 becomes
    // 0 and so names spawn point 0.
    if (!(number >= INT32_MIN && number <= INT32_MAX)) return ReturnNothing(L, n);
    const int32_t id = static_cast<int32_t>(number);
    for (SpawnPoint& spawn : spawnPointPool) {
        if (spawn.id == id) {
            // Clearing the id keeps a later call with the same number from matching this freed
            // entry.
            spawn.id = -1;
            spawn.used = false;
            break;
        }
    }
    return ReturnNothing(L, n);
}
