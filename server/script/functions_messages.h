#pragma once
// Messages and screen effects: chat lines and notifications to one player or to everybody,
// screen fades and the game's named screen effects. Each only sends a named call; the server
// keeps nothing.

#include <string>

struct lua_State;

// The longest beginning of text that holds at most 127 characters (UTF-8: a character begins
// at every byte but 0x80 to 0xBF), written into destination.
void TruncateUtf8String(std::string text, std::string& destination);

// SendMessageToPlayer(playerid, text): a chat line to a joined player, cut to 128 bytes at a
// character boundary.
int SendMessageToPlayer(lua_State* L);
// SendMessageToAll(text): a chat line to every client; one longer than 128 bytes is cut to its
// first 127 characters.
int SendMessageToAll(lua_State* L);
// ShowMessageToPlayer(playerid, text) and ShowMessageToAll(text): a notification, whole.
int ShowMessageToPlayer(lua_State* L);
int ShowMessageToAll(lua_State* L);
// PlayerScreenFadeOut(playerid, ms) and PlayerScreenFadeIn(playerid, ms).
int PlayerScreenFadeOut(lua_State* L);
int PlayerScreenFadeIn(lua_State* L);
// StartPlayerScreenEffect(playerid, name, ms, loop), StopPlayerScreenEffect(playerid, name),
// StopPlayerScreenEffects(playerid).
int StartPlayerScreenEffect(lua_State* L);
int StopPlayerScreenEffect(lua_State* L);
int StopPlayerScreenEffects(lua_State* L);
