/*
 * Runs the script calls that read or change one player's record, and passes most changes on to
 * that player's client. Each call starts with BeginScriptCall, looks the player up through
 * FindJoinedPlayer, and hands the value BeginScriptCall gave to a Return helper at the end. When
 * the lookup gives null, a setter changes and sends nothing, and a getter falls back to zero.
 * Setters that store a value write the record before sending, so the getters answer from the
 * record without asking the client.
 */
#include "functions_player_state.h"

#include <string>

#include "join.h"
#include "ped_model_table.h"
#include "platform_console.h"
#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

namespace {

constexpr char kKickMessage[] = "You were kicked out of the server. Reason: ~b~";
constexpr uint32_t kKickMessageWaitMilliseconds = 100;
constexpr float kFullTurn = 360.0f;

// A getter of one integer field; absent 0.
int ReturnPlayerInteger(lua_State* L, const char* scriptName, int32_t Player::*field) {
    const int n = BeginScriptCall(L, scriptName);
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    return ReturnInteger(L, n, player != nullptr ? player->*field : 0);
}

// The weapon calls that carry a weapon name and an amount.
template <class Call>
int SendWeaponAmount(lua_State* L, const char* scriptName) {
    const int n = BeginScriptCall(L, scriptName);
    if (const Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        SendCall(Call{player->id, ReadText(L, 2), ReadClampedInteger(L, 3)}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

}  // namespace

int SetPlayerMoney(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerMoney");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->money = ReadClampedInteger(L, 2);
        SendCall(rpc::SetPlayerMoney{player->id, player->money}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int GivePlayerMoney(lua_State* L) {
    const int n = BeginScriptCall(L, "GivePlayerMoney");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        // A negative amount takes money away: 100 with -30 gives 70. The sum goes through
        // AddClamped because a plain signed addition that overflows is undefined behaviour.
        player->money = AddClamped(player->money, ReadClampedInteger(L, 2));
        // Carries the new total, not the amount given, so the client needs no earlier balance to
        // end up with the right one.
        SendCall(rpc::SetPlayerMoney{player->id, player->money}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int GetPlayerMoney(lua_State* L) { return ReturnPlayerInteger(L, "GetPlayerMoney", &Player::money); }

int KickPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "KickPlayer");
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    // A player on his way out (a kick from inside OnPlayerDisconnect) is dropped already.
    if (player != nullptr && !IsPlayerLeaving(player->id)) {
        // Copied out so that nothing after the drop has to go through the player's record.
        const int32_t playerId = player->id;
        SendCall(rpc::ShowMessageToPlayer{kKickMessage + ReadText(L, 2)}, ToPlayerSlot(playerId),
                 net::HIGH_PRIORITY, net::RELIABLE_SEQUENCED);
        // The message leaves before the connection closes behind it.
        SleepMilliseconds(kKickMessageWaitMilliseconds);
        DropPlayer(playerId);
    }
    return ReturnNothing(L, n);
}

int SetPlayerFacingAngle(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerFacingAngle");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        // Nothing wraps the angle: 90 is kept as 270, 0 as 360 and 400 as -40. The subtraction is
        // done in double and narrowed once, at the end.
        player->heading = NarrowToFloat(360.0 - ReadNumberAsDouble(L, 2));
        SendCall(rpc::SetPlayerFacingAngle{player->id, player->heading}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int GetPlayerFacingAngle(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerFacingAngle");
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    // Mirrors the setter, so a stored 270 comes back as 90 and a stored 0 as 360. The fallback is
    // a plain 0.0, not the mirror of a zero heading.
    return ReturnNumber(L, n, player != nullptr ? kFullTurn - player->heading : 0.0f);
}

int SetPlayerScore(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerScore");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) player->score = ReadClampedInteger(L, 2);
    return ReturnNothing(L, n);
}

int GivePlayerScore(lua_State* L) {
    const int n = BeginScriptCall(L, "GivePlayerScore");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        // Uses the same AddClamped as money, but sends nothing afterwards.
        player->score = AddClamped(player->score, ReadClampedInteger(L, 2));
    }
    return ReturnNothing(L, n);
}

int GetPlayerScore(lua_State* L) { return ReturnPlayerInteger(L, "GetPlayerScore", &Player::score); }

int SetPlayerHealth(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerHealth");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->health = ReadClampedInteger(L, 2);
        SendCall(rpc::SetPlayerHealth{player->id, player->health}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int GetPlayerHealth(lua_State* L) { return ReturnPlayerInteger(L, "GetPlayerHealth", &Player::health); }

int SetPlayerArmour(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerArmour");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->armour = ReadClampedInteger(L, 2);
        SendCall(rpc::SetPlayerArmour{player->id, player->armour}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int GetPlayerArmour(lua_State* L) { return ReturnPlayerInteger(L, "GetPlayerArmour", &Player::armour); }

int SetPlayerMaxNickDrawDistance(lua_State* L) {
    // The script knows this function by a different name from the C++ one, and the script's name
    // is the one passed here.
    const int n = BeginScriptCall(L, "SetPlayerMaxTagDrawDistance");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        // Must be stored before the send below, which is given only the player's id and not the
        // distance.
        player->nickDrawDistance = ReadNumber(L, 2);
        SendNickDrawDistance(player->id);
    }
    return ReturnNothing(L, n);
}

int SetPlayerModelID(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerModelID");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        const int64_t model = ReadId(L, 2);
        // Checked while still 64 bits wide: 4294967301 would narrow to 5 and pass as a valid
        // model. A refused number leaves the stored model as it was and sends nothing.
        if (model >= 0 && model < kPedModelCount) {
            player->modelId = static_cast<int32_t>(model);
            SendCall(rpc::SetPlayerModelID{player->id, player->modelId}, ToPlayerSlot(player->id));
        }
    }
    return ReturnNothing(L, n);
}

int SetPlayerModelName(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerModelName");
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        // Kept apart from the model number, so GetPlayerModel still gives the earlier number after
        // this call.
        player->modelName = ReadText(L, 2);
        SendCall(rpc::SetPlayerModelName{player->id, player->modelName}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int GetPlayerModel(lua_State* L) { return ReturnPlayerInteger(L, "GetPlayerModel", &Player::modelId); }

int SetPlayerControllable(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerControllable");
    if (const Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        SendCall(rpc::SetPlayerControlable{player->id, ReadBoolean(L, 2)}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int SetPlayerInvincible(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerInvincible");
    if (const Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        // Unlike its neighbours, this call carries no player id; the client that receives it is
        // the one meant.
        SendCall(rpc::SetPlayerInvincible{ReadBoolean(L, 2)}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int GivePlayerWeapon(lua_State* L) { return SendWeaponAmount<rpc::GivePlayerWeapon>(L, "GivePlayerWeapon"); }

int RemovePlayerWeapon(lua_State* L) {
    const int n = BeginScriptCall(L, "RemovePlayerWeapon");
    if (const Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        SendCall(rpc::RemovePlayerWeapon{player->id, ReadText(L, 2)}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int RemovePlayerWeapons(lua_State* L) {
    const int n = BeginScriptCall(L, "RemovePlayerWeapons");
    if (const Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        SendCall(rpc::RemovePlayerWeapons{player->id}, ToPlayerSlot(player->id));
    }
    return ReturnNothing(L, n);
}

int GivePlayerAmmo(lua_State* L) { return SendWeaponAmount<rpc::GivePlayerAmmo>(L, "GivePlayerAmmo"); }

int RemovePlayerAmmo(lua_State* L) { return SendWeaponAmount<rpc::RemovePlayerAmmo>(L, "RemovePlayerAmmo"); }
