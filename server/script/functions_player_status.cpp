/*
 * Changes and reads further fields of a joined player's record for scripts. Wetness and visibility
 * go to every client, while waypoint, revival and team go to the player's own; a new respawn time
 * is stored and not sent. A call for an id without a joined player changes nothing. What a getter
 * answers then depends on the value asked for: false for flags, zeros for waypoint and velocity,
 * no value for respawn time and team. The respawn calls share two fields, respawnTime for the full
 * wait and respawnCountdown for the running one.
 */
#include "functions_player_status.h"

#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"
#include "world_tasks.h"

namespace {

constexpr float kClearedWetness = -1.0f;

// The flag getters make the integer check; absent false.
int ReturnPlayerFlag(lua_State* L, const char* scriptName, bool Player::*flag) {
    const int n = BeginScriptCall(L, scriptName);
    CheckIntegerArgument(L);
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    // The null test has to come first: && then skips the field read for a missing player.
    return ReturnBoolean(L, n, player != nullptr && player->*flag);
}

// The integer getters give no value at all for a player who has not joined.
int ReturnPlayerIntegerOrNothing(lua_State* L, const char* scriptName, int32_t Player::*field) {
    const int n = BeginScriptCall(L, scriptName);
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    // Giving no value lets a script tell a missing player from a stored 0.
    return player != nullptr ? ReturnInteger(L, n, player->*field) : ReturnNothing(L, n);
}

void SendWaypoint(const Player& player) {
    // Showing and hiding use the same call: the flag says which, and the coordinates go along in
    // both cases. Callers update the record first, since all three values are read from it.
    SendCall(rpc::SetPlayerWaypointPos{player.waypointSet, player.waypointX, player.waypointY},
             ToPlayerSlot(player.id));
}

}  // namespace

int SetPlayerWetness(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerWetness");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->wetness = ReadNumber(L, 2);
        SendCall(rpc::SetPlayerWetness{player->id, player->wetness}, ToAllClients());
    }
    return ReturnNothing(L, n);
}

int ClearPlayerWetness(lua_State* L) {
    const int n = BeginScriptCall(L, "ClearPlayerWetness");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->wetness = kClearedWetness;
        SendCall(rpc::ClearPlayerWetness{player->id}, ToAllClients());
    }
    return ReturnNothing(L, n);
}

int SetPlayerVisible(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerVisible");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->visible = ReadBoolean(L, 2);
        SendCall(rpc::SetPlayerVisible{player->id, player->visible}, ToAllClients());
    }
    return ReturnNothing(L, n);
}

int IsPlayerVisible(lua_State* L) { return ReturnPlayerFlag(L, "IsPlayerVisible", &Player::visible); }

int SetPlayerWaypointPos(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerWaypointPos");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->waypointSet = true;
        player->waypointX = ReadNumber(L, 2);
        player->waypointY = ReadNumber(L, 3);
        SendWaypoint(*player);
    }
    return ReturnNothing(L, n);
}

int GetPlayerWaypointPos(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerWaypointPos");
    CheckIntegerArgument(L);
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    if (player == nullptr) return ReturnNumbers(L, n, {0.0f, 0.0f});
    // The position is given whether or not the waypoint is shown, as hiding leaves it stored.
    // IsWaypointVisibleForPlayer tells the two apart.
    return ReturnNumbers(L, n, {player->waypointX, player->waypointY});
}

int HidePlayerWaypoint(lua_State* L) {
    const int n = BeginScriptCall(L, "HidePlayerWaypoint");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->waypointSet = false;
        SendWaypoint(*player);
    }
    return ReturnNothing(L, n);
}

int IsWaypointVisibleForPlayer(lua_State* L) {
    return ReturnPlayerFlag(L, "IsWaypointVisibleForPlayer", &Player::waypointSet);
}

int SetPlayerRespawnTime(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerRespawnTime");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        // The argument is added to the wait, not put in its place: with 5000 stored, 2000 gives
        // 7000, and a second 2000 gives 9000. A negative amount shortens the wait.
        player->respawnTime = AddClamped(player->respawnTime, ReadClampedInteger(L, 2));
        // The count starts again from the new total, so time already waited is lost.
        player->respawnCountdown = player->respawnTime;
    }
    return ReturnNothing(L, n);
}

int GetPlayerRespawnTime(lua_State* L) {
    return ReturnPlayerIntegerOrNothing(L, "GetPlayerRespawnTime", &Player::respawnTime);
}

int RevivePlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "RevivePlayer");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->health = kRevivedHealth;
        player->dead = false;
        // Filled up again together with clearing dead, so what was left of the old wait is not
        // carried over.
        player->respawnCountdown = player->respawnTime;
        SendCall(rpc::RevivePlayer{false}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int SetPlayerTeam(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerTeam");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->team = ReadClampedInteger(L, 2);
        SendCall(rpc::SetPlayerTeam{player->team}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int GetPlayerTeam(lua_State* L) { return ReturnPlayerIntegerOrNothing(L, "GetPlayerTeam", &Player::team); }

int GetPlayerVelocity(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerVelocity");
    CheckIntegerArgument(L);
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    // Zeros are also what a player standing still gives, so they do not show that he is absent.
    if (player == nullptr) return ReturnNumbers(L, n, {0.0f, 0.0f, 0.0f});
    return ReturnNumbers(L, n, {player->velocity.x, player->velocity.y, player->velocity.z});
}
