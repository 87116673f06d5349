#pragma once
// The script function "print", which replaces the Lua base library's.

struct lua_State;

// Logs the text of its last argument that is a string or a number at the info level, cut to
// 1023 bytes; the empty line when no argument is either. No result.
int Print(lua_State* L);
