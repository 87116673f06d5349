#pragma once
// Script timers: CreateTimer and RemoveTimer fill and free the Timer records; the main loop counts
// them down and FireTimer calls CallTimerFunction when one is due.

#include <cstdint>

struct lua_State;

// CreateTimer(functionName, interval, format, ...): one timer argument per format letter
// (t text, i integer, n number, b boolean, any other letter the empty text, its script argument
// unread). Returns the timer id, or nothing when all timers are taken or the format asks for more
// arguments than the Lua stack could pass to the function.
int CreateTimer(lua_State* L);
// RemoveTimer(timerId): frees a timer in use; anything else is ignored. No result.
int RemoveTimer(lua_State* L);

// Calls the gamemode function of the timer in that slot with the slot and the timer's arguments,
// protected (see CallGamemode). Does nothing for a slot not in use.
void CallTimerFunction(int32_t slot);
