/*
 * Stores the look of a player's ped in his Player record and reads it back for scripts. A setter
 * finds the joined player, writes the new values into the record and sends them from there to all
 * clients; for a player who has not joined it does nothing. Looks made of numbered elements go
 * through FindLookElement when set and ReturnElementTable when read, so range checks and table
 * layout are each kept in one place. The names scripts use are those passed to BeginScriptCall,
 * and several differ from the C++ names.
 */
#include "functions_ped_look.h"

#include <array>

#include "rpc_catalogue.h"
#include "script_host.h"
#include "server_network.h"

namespace {

// A joined player's element of one of his look lists, named by argument 2.
template <class Element>
struct LookElement {
    // Set together with number and element or not at all, so callers test element alone before
    // using the other two.
    Player* player = nullptr;
    int32_t number = -1;
    Element* element = nullptr;  // null when the player has not joined or the number is out of range
};

// The list is named by a pointer to a Player member, from which the element type and N are
// deduced. The bound therefore follows the size of the array, and a new list needs no range check
// of its own.
template <class Element, size_t N>
LookElement<Element> FindLookElement(lua_State* L, std::array<Element, N> Player::*list) {
    Player* player = FindJoinedPlayer(ReadId(L, 1));
    if (player == nullptr) return {};
    const int64_t number = ReadId(L, 2);
    // Compared at 64 bits before narrowing: 4294967296 is refused here, whereas cast to 32 bits
    // first it would become element 0.
    if (number < 0 || number >= static_cast<int64_t>(N)) return {};
    // The pointer leads into the player's own record, so what a setter writes through it is stored
    // at once.
    return {player, static_cast<int32_t>(number), &(player->*list)[static_cast<size_t>(number)]};
}

// Every client draws the player's ped.
template <class Call>
void SendToAll(const Call& call) {
    SendCall(call, ToAllClients());
}

// Expects the table on top of the stack. Pushing the value moves the table to -2, and lua_setfield
// pops the value, so the table is on top again and calls can follow one another.
void SetIntegerField(lua_State* L, const char* key, int32_t value) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, key);
}

void SetNumberField(lua_State* L, const char* key, float value) {
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
}

// Removes the arguments and returns one table with an inner table for each element 0 to N - 1,
// filled by fill(element).
template <class Element, size_t N, class Fill>
int ReturnElementTable(lua_State* L, int n, const std::array<Element, N>& elements, Fill fill) {
    // The elements live in the player's record and not on the Lua stack, so dropping the arguments
    // first does not affect them.
    RemoveArguments(L, n);
    lua_createtable(L, 0, static_cast<int>(N));
    for (size_t i = 0; i < N; ++i) {
        // Room for five fields fits the largest element, a head overlay; it is only a size hint,
        // and smaller elements use the same one.
        lua_createtable(L, 0, 5);
        // The callback must leave the stack as it found it, with the inner table on top, because
        // the next line stores whatever is there.
        fill(elements[i]);
        // Keys start at 0, the numbers the setters take. In a script, ipairs therefore misses the
        // first element and # gives one less than the count: 2 for the three props.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i));
    }
    return 1;
}

}  // namespace

int SetPedComponentVariation(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerComponentVariation");
    // Argument 2 picks the component, so the values to store start at argument 3.
    const LookElement look = FindLookElement(L, &Player::components);
    if (PedComponent* part = look.element) {
        *part = {ReadClampedInteger(L, 3), ReadClampedInteger(L, 4), ReadClampedInteger(L, 5)};
        SendToAll(rpc::SetPedComponentVariation{look.player->id, look.number, part->drawable, part->texture,
                                                part->palette});
    }
    return ReturnNothing(L, n);
}

int GetPedComponentVariation(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerComponentVariations");
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    // The script gets no value at all here, not an empty table, so an assignment from the call
    // yields nil.
    if (player == nullptr) return ReturnNothing(L, n);
    return ReturnElementTable(L, n, player->components, [L](const PedComponent& part) {
        SetIntegerField(L, "drawableid", part.drawable);
        SetIntegerField(L, "textureid", part.texture);
        SetIntegerField(L, "paletteid", part.palette);
    });
}

int SetPedHeadBlend(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerHeadBlend");
    CheckIntegerArgument(L);
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        HeadBlend& b = player->headBlend;
        // Filled by position and not by name: arguments 2 to 7 are integers and 8 to 10 are
        // floats. Their order has to match the fields of HeadBlend, which the call below then
        // lists one by one.
        b = {ReadClampedInteger(L, 2), ReadClampedInteger(L, 3), ReadClampedInteger(L, 4),
             ReadClampedInteger(L, 5), ReadClampedInteger(L, 6), ReadClampedInteger(L, 7),
             ReadNumber(L, 8),         ReadNumber(L, 9),         ReadNumber(L, 10)};
        SendToAll(rpc::SetPedHeadBlend{player->id, b.shapeFirst, b.shapeSecond, b.shapeThird, b.skinFirst,
                                       b.skinSecond, b.skinThird, b.shapeMix, b.skinMix, b.thirdMix});
    }
    return ReturnNothing(L, n);
}

int GetPedHeadBlend(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerHeadBlend");
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    if (player == nullptr) return ReturnNothing(L, n);
    const HeadBlend& b = player->headBlend;
    // Safe for b, which refers to the player's record and not to an argument.
    RemoveArguments(L, n);
    lua_createtable(L, 0, 9);
    SetIntegerField(L, "shapeFirst", b.shapeFirst);
    SetIntegerField(L, "shapeSecond", b.shapeSecond);
    SetIntegerField(L, "shapeThird", b.shapeThird);
    SetIntegerField(L, "skinFirst", b.skinFirst);
    SetIntegerField(L, "skinSecond", b.skinSecond);
    SetIntegerField(L, "skinThird", b.skinThird);
    SetNumberField(L, "shapeMix", b.shapeMix);
    SetNumberField(L, "skinMix", b.skinMix);
    SetNumberField(L, "thirdMix", b.thirdMix);
    return 1;
}

int SetPedEyeColor(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerEyeColor");
    CheckIntegerArgument(L);
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        player->eyeColor = ReadClampedInteger(L, 2);
        SendToAll(rpc::SetPedEyeColor{player->id, player->eyeColor});
    }
    return ReturnNothing(L, n);
}

int GetPedEyeColor(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerEyeColor");
    CheckIntegerArgument(L);
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    // A stored colour of -1 would look the same to the script as a player who has not joined.
    return ReturnInteger(L, n, player != nullptr ? player->eyeColor : -1);
}

int SetPedHeadOverlay(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerHeadOverlay");
    CheckIntegerArgument(L);
    const LookElement look = FindLookElement(L, &Player::headOverlays);
    if (HeadOverlay* overlay = look.element) {
        // Fields are assigned singly because SetPlayerHeadOverlayColor keeps its three values in
        // the same record; replacing the whole overlay would reset them.
        overlay->index = ReadClampedInteger(L, 3);
        overlay->opacity = ReadNumber(L, 4);
        SendToAll(rpc::SetPedHeadOverlay{look.player->id, look.number, overlay->index, overlay->opacity});
    }
    return ReturnNothing(L, n);
}

int SetPedHeadOverlayColor(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerHeadOverlayColor");
    CheckIntegerArgument(L);
    const LookElement look = FindLookElement(L, &Player::headOverlays);
    if (HeadOverlay* overlay = look.element) {
        // The counterpart of SetPlayerHeadOverlay: index and opacity are left alone and are not
        // part of the call sent below.
        overlay->colorType = ReadClampedInteger(L, 3);
        overlay->color = ReadClampedInteger(L, 4);
        overlay->secondColor = ReadClampedInteger(L, 5);
        SendToAll(rpc::SetPedHeadOverlayColor{look.player->id, look.number, overlay->colorType, overlay->color,
                                              overlay->secondColor});
    }
    return ReturnNothing(L, n);
}

int GetPedHeadOverlay(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerHeadOverlays");
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    if (player == nullptr) return ReturnNothing(L, n);
    // Gives back in one table what the two overlay setters store separately.
    return ReturnElementTable(L, n, player->headOverlays, [L](const HeadOverlay& overlay) {
        SetIntegerField(L, "index", overlay.index);
        SetNumberField(L, "opacity", overlay.opacity);
        SetIntegerField(L, "colortype", overlay.colorType);
        SetIntegerField(L, "color", overlay.color);
        SetIntegerField(L, "secondcolor", overlay.secondColor);
    });
}

int SetPedHairColor(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerHairColor");
    CheckIntegerArgument(L);
    if (Player* player = FindJoinedPlayer(ReadId(L, 1))) {
        // Both colours are replaced on each call; a script that wants to change one has to pass
        // the other again, for instance from GetPlayerHairColor.
        player->hairColor = ReadClampedInteger(L, 2);
        player->hairHighlightColor = ReadClampedInteger(L, 3);
        SendToAll(rpc::SetPedHairColor{player->id, player->hairColor, player->hairHighlightColor});
    }
    return ReturnNothing(L, n);
}

int GetPedHairColor(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerHairColor");
    CheckIntegerArgument(L);
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    RemoveArguments(L, n);
    // The two values always come, as the eye colour's getter gives -1 for nobody.
    lua_pushinteger(L, player != nullptr ? player->hairColor : -1);
    // Pushed last, so the highlight is the second result, after the hair colour.
    lua_pushinteger(L, player != nullptr ? player->hairHighlightColor : -1);
    return 2;
}

int SetPedFaceFeature(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPlayerFaceFeature");
    CheckIntegerArgument(L);
    const LookElement look = FindLookElement(L, &Player::faceFeatures);
    // The element is a bare float, so this points straight at the stored scale.
    if (float* scale = look.element) {
        *scale = ReadNumber(L, 3);
        SendToAll(rpc::SetPedFaceFeature{look.player->id, look.number, *scale});
    }
    return ReturnNothing(L, n);
}

int GetPedFaceFeatures(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPlayerFaceFeatures");
    CheckIntegerArgument(L);
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    if (player == nullptr) return ReturnNothing(L, n);
    // Each float is wrapped in a table of its own, so a script reads the first feature as
    // list[0].scale and not as list[0].
    return ReturnElementTable(L, n, player->faceFeatures, [L](float scale) { SetNumberField(L, "scale", scale); });
}

int SetPedProp(lua_State* L) {
    const int n = BeginScriptCall(L, "SetPedProp");
    CheckIntegerArgument(L);
    const LookElement look = FindLookElement(L, &Player::props);
    // Null covers both a player who has not joined and a prop number outside the list; neither
    // stores or sends anything.
    if (PedProp* prop = look.element) {
        *prop = {ReadClampedInteger(L, 3), ReadClampedInteger(L, 4)};
        SendToAll(rpc::SetPedProp{look.player->id, look.number, prop->drawable, prop->texture});
    }
    return ReturnNothing(L, n);
}

int GetPedProps(lua_State* L) {
    const int n = BeginScriptCall(L, "GetPedProps");
    CheckIntegerArgument(L);
    const Player* player = FindJoinedPlayer(ReadId(L, 1));
    if (player == nullptr) return ReturnNothing(L, n);
    // The fields carry the same names as those of a component, without a palette.
    return ReturnElementTable(L, n, player->props, [L](const PedProp& prop) {
        SetIntegerField(L, "drawableid", prop.drawable);
        SetIntegerField(L, "textureid", prop.texture);
    });
}
