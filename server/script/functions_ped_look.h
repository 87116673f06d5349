#pragma once
// A player's ped look: clothing components, head blend, eye colour, head overlays and their
// colours, hair colours, face features and props. Setters store the look in the player's
// record, where the join finds it for newcomers, and send it to every client; getters give back
// what is stored. Lists come back as tables indexed from 0.

struct lua_State;

// SetPlayerComponentVariation(playerid, component 0-10, drawable, texture, palette).
int SetPedComponentVariation(lua_State* L);
// GetPlayerComponentVariations(playerid): {[0..10] = {drawableid, textureid, paletteid}}.
int GetPedComponentVariation(lua_State* L);
// SetPlayerHeadBlend(playerid, three shapes, three skins, shape mix, skin mix, third mix).
int SetPedHeadBlend(lua_State* L);
// GetPlayerHeadBlend(playerid): {shapeFirst, ..., thirdMix}.
int GetPedHeadBlend(lua_State* L);
// SetPlayerEyeColor(playerid, colour); GetPlayerEyeColor(playerid): -1 for one who has not joined.
int SetPedEyeColor(lua_State* L);
int GetPedEyeColor(lua_State* L);
// SetPlayerHeadOverlay(playerid, overlay 0-11, index, opacity) and
// SetPlayerHeadOverlayColor(playerid, overlay, colour type, colour, second colour) each change
// only their own fields of the overlay.
int SetPedHeadOverlay(lua_State* L);
int SetPedHeadOverlayColor(lua_State* L);
// GetPlayerHeadOverlays(playerid): {[0..11] = {index, opacity, colortype, color, secondcolor}}.
int GetPedHeadOverlay(lua_State* L);
// SetPlayerHairColor(playerid, colour, highlight); GetPlayerHairColor(playerid): the two, or
// -1, -1 for a player who has not joined.
int SetPedHairColor(lua_State* L);
int GetPedHairColor(lua_State* L);
// SetPlayerFaceFeature(playerid, feature 0-19, scale); GetPlayerFaceFeatures(playerid):
// {[0..19] = {scale}}.
int SetPedFaceFeature(lua_State* L);
int GetPedFaceFeatures(lua_State* L);
// SetPedProp(playerid, prop 0-2, drawable, texture); GetPedProps(playerid):
// {[0..2] = {drawableid, textureid}}.
int SetPedProp(lua_State* L);
int GetPedProps(lua_State* L);
