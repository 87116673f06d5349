#pragma once
// The world's clock, date and weather, kept in the configuration where the world clock and the
// join reply find them, and the city blackout, which is only sent. Every change goes to every
// client at once.

struct lua_State;

// GetTime(): hour, minute. SetTime(hour, minute): kept and sent as given, seconds 0.
int GetTime(lua_State* L);
int SetTime(lua_State* L);
// GetDate(): day, month, year. SetDate(day, month, year): kept and sent as given.
int GetDate(lua_State* L);
int SetDate(lua_State* L);
// SetWeather(name, value): the name is kept for newcomers; the value is only sent.
int SetWeather(lua_State* L);
// SetBlackout(on).
int SetBlackout(lua_State* L);
