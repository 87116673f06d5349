#pragma once
// INI files for the gamemode: a handle is an IniFile record naming a file below "scriptfiles";
// every read and write goes to the file on disk at once.
//
// The script names ReadInteger and ReadBoolean are also the names of the argument readers every
// script function uses, so the INI family lives in a namespace of its own.

struct lua_State;

namespace script_ini {

// LoadINIFile(name): creates the file when it is missing and returns the first free handle, or
// -1 when all are open (the file is created all the same). A name that would leave
// "scriptfiles" or make a path longer than 254 characters is refused with -1 and creates nothing.
int LoadINIFile(lua_State* L);
// CloseINIFile(handle): frees an open handle; anything else is ignored.
int CloseINIFile(lua_State* L);

// Read<Kind>(handle, section, key): the key's value, or the default when the file, the section
// or the key is missing (0, 0.0, false, "nullString"); on a handle that is not open -1, -1.0,
// false and "nullString".
int ReadInteger(lua_State* L);
int ReadFloat(lua_State* L);
int ReadBoolean(lua_State* L);
int ReadString(lua_State* L);

// Write<Kind>(handle, section, key, value): stores the value as text ("%d", "%f", "True" or
// "False", the text itself) when the handle is open. A section, key or text that is missing,
// or that the file could not hold as given (a line break, a zero byte), writes nothing.
int WriteInteger(lua_State* L);
int WriteFloat(lua_State* L);
int WriteBoolean(lua_State* L);
int WriteString(lua_State* L);

}  // namespace script_ini
