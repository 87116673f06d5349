#include "functions_ini.h"

#include <optional>
#include <string>

#include <easylogging++.h>

#include "ini_file.h"
#include "net/safe_path.h"
#include "script_host.h"

namespace script_ini {
namespace {

constexpr const char* kFolderPrefix = ".//scriptfiles//";
// The record's paths are kept to what a value buffer holds.
constexpr size_t kMaxPathLength = ini::kValueBufferSize - 1;
constexpr const char* kMissingText = "nullString";

// The argument as text, or nothing when it is no text at all (nil, a table, ...): the
// platform's INI calls would take a missing section or key for "every section" or "delete".
std::optional<std::string> ReadTextArgument(lua_State* L, int position) {
    if (position > lua_gettop(L)) return std::nullopt;
    size_t length = 0;
    const char* text = lua_tolstring(L, position, &length);
    if (text == nullptr) return std::nullopt;
    return std::string(text, length);
}

// The text as the INI calls take it; null when it is missing or would be cut at a zero byte,
// which makes a read give its default and a write store nothing.
const char* AsIniText(const std::optional<std::string>& text) {
    if (!text || text->find('\0') != std::string::npos) return nullptr;
    return text->c_str();
}

// The handle, section and key that every read and write starts with.
struct KeyArguments {
    IniFile* file = nullptr;  // null when the handle is not open
    int64_t handle = -1;
    std::optional<std::string> section;
    std::optional<std::string> key;
};

KeyArguments ReadKeyArguments(lua_State* L) {
    KeyArguments arguments;
    arguments.handle = ReadId(L, 1);
    if (IsInUse(iniFilePool, arguments.handle)) arguments.file = &iniFilePool[static_cast<size_t>(arguments.handle)];
    arguments.section = ReadTextArgument(L, 2);
    arguments.key = ReadTextArgument(L, 3);
    return arguments;
}

// Writes that are lost go on silently after the first: a gamemode saving on every event would
// fill the log. Shown without debug, since the gamemode is never told.
void TellFailureOnce(IniFile& file, int64_t handle, const char* failedStep, const std::string& reason) {
    if (file.failureTold) return;
    file.failureTold = true;
    LOG(WARNING) << "INI handle " << handle << " cannot " << failedStep << " " << file.path << ": " << reason
                 << "; what is written through it is lost";
}

int WriteValue(lua_State* L, int n, const KeyArguments& arguments, const std::optional<std::string>& value) {
    if (arguments.file != nullptr) {
        std::string failure;
        if (!ini::WriteString(AsIniText(arguments.section), AsIniText(arguments.key), AsIniText(value),
                              arguments.file->writePath.c_str(), &failure) &&
            !failure.empty()) {
            TellFailureOnce(*arguments.file, arguments.handle, "write", failure);
        }
    }
    return ReturnNothing(L, n);
}

}  // namespace

int LoadINIFile(lua_State* L) {
    const int n = BeginScriptCall(L, "LoadINIFile");
    // Gamemodes build file names from player names, which come from the network.
    const std::string name = ReadText(L, 1);
    if (!net::SafeRelativePath(name)) {
        LOG(TRACE) << "LoadINIFile() refused a file name that does not stay inside scriptfiles";
        return ReturnInteger(L, n, -1);
    }
    const std::string path = kFolderPrefix + name;
    if (path.size() > kMaxPathLength) {
        LOG(TRACE) << "LoadINIFile() refused a file name of " << name.size() << " characters: its path would pass "
                   << kMaxPathLength;
        return ReturnInteger(L, n, -1);
    }
    std::string failure;
    const bool created = ini::CreateIfMissing(path.c_str(), &failure);
    const int32_t slot = TakeFreeSlot(iniFilePool);
    if (slot >= 0) {
        IniFile& file = iniFilePool[static_cast<size_t>(slot)];
        file.path = path;
        file.readPath = path;
        file.writePath = path;
        if (!created) TellFailureOnce(file, slot, "create", failure);
    }
    return ReturnInteger(L, n, slot);
}

int CloseINIFile(lua_State* L) {
    const int n = BeginScriptCall(L, "CloseINIFile");
    const int64_t handle = ReadId(L, 1);
    if (IsInUse(iniFilePool, handle)) iniFilePool[static_cast<size_t>(handle)] = IniFile{};
    return ReturnNothing(L, n);
}

int ReadInteger(lua_State* L) {
    const int n = BeginScriptCall(L, "ReadInteger");
    const KeyArguments arguments = ReadKeyArguments(L);
    if (arguments.file == nullptr) return ReturnInteger(L, n, -1);
    return ReturnInteger(L, n,
                         ini::GetInt(AsIniText(arguments.section), AsIniText(arguments.key), 0,
                                     arguments.file->readPath.c_str()));
}

int ReadFloat(lua_State* L) {
    const int n = BeginScriptCall(L, "ReadFloat");
    const KeyArguments arguments = ReadKeyArguments(L);
    if (arguments.file == nullptr) return ReturnNumber(L, n, -1.0f);
    return ReturnNumber(L, n,
                        ini::ReadIniFloat(arguments.file->readPath.c_str(), AsIniText(arguments.section),
                                          AsIniText(arguments.key), 0.0f));
}

int ReadBoolean(lua_State* L) {
    const int n = BeginScriptCall(L, "ReadBoolean");
    const KeyArguments arguments = ReadKeyArguments(L);
    if (arguments.file == nullptr) return ReturnBoolean(L, n, false);
    return ReturnBoolean(L, n,
                         ini::ReadIniBool(arguments.file->readPath.c_str(), AsIniText(arguments.section),
                                          AsIniText(arguments.key), false));
}

int ReadString(lua_State* L) {
    const int n = BeginScriptCall(L, "ReadString");
    const KeyArguments arguments = ReadKeyArguments(L);
    if (arguments.file == nullptr) return ReturnText(L, n, kMissingText);
    char buffer[ini::kValueBufferSize];
    const size_t length = ini::GetString(AsIniText(arguments.section), AsIniText(arguments.key), kMissingText,
                                         buffer, sizeof buffer, arguments.file->readPath.c_str());
    return ReturnText(L, n, std::string_view(buffer, length));
}

int WriteInteger(lua_State* L) {
    const int n = BeginScriptCall(L, "WriteInteger");
    const KeyArguments arguments = ReadKeyArguments(L);
    return WriteValue(L, n, arguments, std::to_string(::ReadInteger(L, 4)));
}

int WriteFloat(lua_State* L) {
    const int n = BeginScriptCall(L, "WriteFloat");
    const KeyArguments arguments = ReadKeyArguments(L);
    return WriteValue(L, n, arguments, ini::FloatText(ReadNumber(L, 4)));
}

int WriteBoolean(lua_State* L) {
    const int n = BeginScriptCall(L, "WriteBoolean");
    const KeyArguments arguments = ReadKeyArguments(L);
    return WriteValue(L, n, arguments, ::ReadBoolean(L, 4) ? "True" : "False");
}

int WriteString(lua_State* L) {
    const int n = BeginScriptCall(L, "WriteString");
    const KeyArguments arguments = ReadKeyArguments(L);
    return WriteValue(L, n, arguments, ReadTextArgument(L, 4));
}

}  // namespace script_ini
