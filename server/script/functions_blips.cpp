/*
 * Keeps map blips in a server-side pool and mirrors them to the players they were shown to.
 * CreateBlip only takes a slot; a player's client first hears of the blip when ShowBlipForPlayer
 * sends its fields and adds a viewer entry. The setters go through ChangeBlip, which edits the
 * record and sends it again to those viewers. Removal empties the slot and then settles the
 * entries that were left. The default blip is separate, a flag in the player's own record.
 */
#include "functions_blips.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pools.h"
#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

namespace {

constexpr int32_t kPlaceLocation = 0;
constexpr int32_t kLastEntityLocation = 4;

rpc::ShowBlipForPlayer ShowBlipCall(int32_t blipId, const Blip& blip) {
    return {blipId,        blip.locationType, blip.position.x, blip.position.y, blip.position.z,
            blip.entityId, blip.color,        blip.image,      blip.name};
}

// The blip named by argument 1 when it is in use; null otherwise.
Blip* BlipInUse(lua_State* L, int32_t& blipId) { return RecordInUse(blipPool, ReadId(L, 1), blipId); }

// The change runs before the resend because ResendBlipToViewers reads the record from the pool. An
// id not in use changes and sends nothing. Callers read their values from the Lua stack first,
// since ReturnNothing ends the script call here.
template <typename Change>
int ChangeBlip(lua_State* L, const char* scriptName, Change change) {
    const int n = BeginScriptCall(L, scriptName);
    int32_t blipId = -1;
    if (Blip* blip = BlipInUse(L, blipId)) {
        change(*blip);
        ResendBlipToViewers(blipId);
    }
    return ReturnNothing(L, n);
}

// A getter's field of the blip in use, or -1.
int ReturnBlipInteger(lua_State* L, const char* scriptName, int32_t Blip::*field) {
    const int n = BeginScriptCall(L, scriptName);
    int32_t blipId = -1;
    const Blip* blip = BlipInUse(L, blipId);
    return ReturnInteger(L, n, blip != nullptr ? blip->*field : -1);
}

}  // namespace

// One hide and one show per entry swap the old copy for a new one and keep the number of showings.
// A player entered twice gets hide, show, hide, show and still holds two copies.
void ResendBlipToViewers(int32_t blipId) {
    if (blipId < 0 || blipId >= kMaxBlips) return;
    const Blip& blip = blipPool[blipId];
    const rpc::ShowBlipForPlayer show = ShowBlipCall(blipId, blip);
    for (const Viewer& viewer : blip.viewers) {
        const SendTarget target = ToViewer(viewer);
        SendCall(rpc::HideBlipForPlayer{blipId}, target, net::HIGH_PRIORITY, net::RELIABLE_SEQUENCED);
        SendCall(show, target, net::HIGH_PRIORITY, net::RELIABLE_SEQUENCED);
    }
}

int CreateBlip(lua_State* L) {
    const int n = BeginScriptCall(L, "CreateBlip");
    return ReturnInteger(L, n, TakeFreeSlot(blipPool));
}

// Argument 3 is read both as x and as the entity id, and the type decides which reading is kept.
// Type 0 with 10, 20, 5 sets the position and leaves the entity id; type 2 with 41 sets entity id
// 41 and leaves the position.
int SetBlipLocationType(lua_State* L) {
    const int32_t type = ReadInteger(L, 2);
    const Vector3 position{ReadNumber(L, 3), ReadNumber(L, 4), ReadNumber(L, 5)};
    const int32_t entityId = ReadInteger(L, 3);
    return ChangeBlip(L, "SetBlipLocationType", [&](Blip& blip) {
        blip.locationType = type;
        if (type == kPlaceLocation) {
            blip.position = position;
        } else if (type > kPlaceLocation && type <= kLastEntityLocation) {
            blip.entityId = entityId;
        }
    });
}

int ShowBlipForPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "ShowBlipForPlayer");
    int32_t blipId = -1;
    int32_t playerId = -1;
    if (Blip* blip = ReadRecordForJoinedPlayer(L, blipPool, blipId, playerId)) {
        // A slot number can pass to another player later, so the entry also keeps the GUID the
        // slot has now.
        blip->viewers.push_back({playerId, playerPool[playerId].guid});
        SendCall(ShowBlipCall(blipId, *blip), ToPlayer(playerId));
    }
    return ReturnNothing(L, n);
}

int HideBlipForPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "HideBlipForPlayer");
    int32_t blipId = -1;
    int32_t playerId = -1;
    if (Blip* blip = ReadRecordForJoinedPlayer(L, blipPool, blipId, playerId)) {
        SendCall(rpc::HideBlipForPlayer{blipId}, ToPlayer(playerId));
        RemoveFirstViewerEntry(blip->viewers, playerId);
    }
    return ReturnNothing(L, n);
}

int RemoveBlip(lua_State* L) {
    const int n = BeginScriptCall(L, "RemoveBlip");
    int32_t blipId = -1;
    if (Blip* removed = RecordOfId(blipPool, ReadId(L, 1), blipId)) {
        Blip& blip = *removed;
        // Taken out before the reset below, which would lose the list the extra hides need.
        const std::vector<Viewer> viewers = std::move(blip.viewers);
        blip = Blip{};
        DropAttachmentsTo(ENTITY_BLIP, blipId);
        // A client holds one blip for every showing, and each hide takes one of them away: the
        // hide to everybody covers the first showing, each further one gets a hide of its own.
        const rpc::HideBlipForPlayer hide{blipId};
        SendCall(hide, ToAllClients());
        // With entries for players 2, 2 and 5, the hide to everybody serves one showing each and
        // the loop sends one more to player 2. Viewer ids index this array, so they must stay
        // below kMaxPlayers.
        std::array<bool, kMaxPlayers> hiddenOnce{};
        for (const Viewer& viewer : viewers) {
            bool& once = hiddenOnce[static_cast<size_t>(viewer.playerId)];
            if (once) SendCall(hide, ToViewer(viewer));
            once = true;
        }
    }
    return ReturnNothing(L, n);
}

int SetBlipColor(lua_State* L) {
    const int32_t color = ReadInteger(L, 2);
    return ChangeBlip(L, "SetBlipColor", [color](Blip& blip) { blip.color = color; });
}

int SetBlipName(lua_State* L) {
    std::string name = ReadText(L, 2);
    return ChangeBlip(L, "SetBlipName", [&name](Blip& blip) { blip.name = std::move(name); });
}

int SetBlipImage(lua_State* L) {
    const int32_t image = ReadInteger(L, 2);
    return ChangeBlip(L, "SetBlipImage", [image](Blip& blip) { blip.image = image; });
}

int GetBlipLocationType(lua_State* L) { return ReturnBlipInteger(L, "GetBlipLocationType", &Blip::locationType); }

int GetBlipColor(lua_State* L) { return ReturnBlipInteger(L, "GetBlipColor", &Blip::color); }

int GetBlipImage(lua_State* L) { return ReturnBlipInteger(L, "GetBlipImage", &Blip::image); }

int GetBlipName(lua_State* L) {
    const int n = BeginScriptCall(L, "GetBlipName");
    int32_t blipId = -1;
    const Blip* blip = BlipInUse(L, blipId);
    return ReturnText(L, n, blip != nullptr ? std::string_view(blip->name) : std::string_view());
}

int RemoveDefaultBlipFromPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "RemoveDefaultBlipFromPlayer");
    const int64_t playerId = ReadId(L, 1);
    RemoveArguments(L, n);
    if (IsPlayerJoined(playerId)) {
        const int32_t id = static_cast<int32_t>(playerId);
        playerPool[id].defaultBlipRemoved = true;
        SendCall(rpc::RemoveDefaultBlipForPlayer{id}, ToAllClients());
    }
    return 0;
}

int IsDefaultBlipRemovedFromPlayer(lua_State* L) {
    const int n = BeginScriptCall(L, "IsDefaultBlipRemovedFromPlayer");
    const int64_t playerId = ReadId(L, 1);
    // Numbers count as true in Lua, so a script has to compare with -1 before using the answer as
    // a condition.
    if (!IsPlayerJoined(playerId)) return ReturnInteger(L, n, -1);
    return ReturnBoolean(L, n, playerPool[static_cast<size_t>(playerId)].defaultBlipRemoved);
}
