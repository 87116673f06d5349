#pragma once
// Map blips shown player by player, and the default blip every player carries on the others'
// maps. A blip remembers whom it was shown to and shows itself to them again whenever its
// place, colour, image or name changes. None of these functions writes a log line.

#include <cstdint>

struct lua_State;

// CreateBlip(): the first free blip, with image 1, colour 0 and the name "No name"; -1 when all
// 100 are taken.
int CreateBlip(lua_State* L);
// SetBlipLocationType(blip, type, ...): type 0 with x, y, z places it; types 1 to 4 with an
// entity id tie it to that entity; any other type is stored alone. Shown again to its viewers.
int SetBlipLocationType(lua_State* L);
// ShowBlipForPlayer(blip, player) and HideBlipForPlayer(blip, player), for a joined player.
// A player shown a blip twice stays its viewer until hidden twice.
int ShowBlipForPlayer(lua_State* L);
int HideBlipForPlayer(lua_State* L);
// RemoveBlip(blip): frees the slot, used or not, and hides the blip on every client, once more
// for each further time it was shown to the same player.
int RemoveBlip(lua_State* L);
// SetBlipColor(blip, color), SetBlipName(blip, name), SetBlipImage(blip, image): stored and
// shown again to the viewers.
int SetBlipColor(lua_State* L);
int SetBlipName(lua_State* L);
int SetBlipImage(lua_State* L);
// The getters of a free blip give -1, or the empty text for the name.
int GetBlipLocationType(lua_State* L);
int GetBlipColor(lua_State* L);
int GetBlipImage(lua_State* L);
int GetBlipName(lua_State* L);
// RemoveDefaultBlipFromPlayer(player): the joined player's own blip goes from every map, also
// from the maps of those who join later. IsDefaultBlipRemovedFromPlayer(player): a boolean, or
// the integer -1 for a player who has not joined.
int RemoveDefaultBlipFromPlayer(lua_State* L);
int IsDefaultBlipRemovedFromPlayer(lua_State* L);

// Hides and shows the blip again, with its present fields, to each of its viewers.
void ResendBlipToViewers(int32_t blipId);
