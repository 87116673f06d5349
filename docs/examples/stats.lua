-- Stats: every player's money, score, visits and time played are kept in an INI file of his
-- own, scriptfiles/players/<name>.ini, read when he joins and written whenever they change and
-- when he leaves. "/work" earns money, "/stats" shows what is kept. A player whose file says
-- admin=True in its section [stats] may use "/kick <playerid>".
--
-- The server creates missing files but never folders: make scriptfiles/players/ first.

local FOLDER = "players/"
local PAY = 100

local files = {}     -- playerid -> INI handle; none for a player whose stats are not kept
local joinedAt = {}  -- playerid -> os.time() of his join

-- Player names come from the network: only letters, digits, "_" and "-" make a file name here,
-- so no name can reach another folder or another player's file.
local function StatsFileOf(playerid)
    local name = GetPlayerName(playerid)
    if not name:match("^[%w_%-]+$") then return nil end
    return FOLDER .. name .. ".ini"
end

local function Save(playerid)
    local handle = files[playerid]
    if handle == nil then return end
    WriteInteger(handle, "stats", "money", GetPlayerMoney(playerid))
    WriteInteger(handle, "stats", "score", GetPlayerScore(playerid))
end

local function SaveTimePlayed(playerid)
    local handle = files[playerid]
    if handle == nil then return end
    local seconds = ReadInteger(handle, "stats", "seconds") + (os.time() - joinedAt[playerid])
    WriteInteger(handle, "stats", "seconds", seconds)
    WriteString(handle, "stats", "lastseen", os.date("!%Y-%m-%d %H:%M UTC"))
end

local function Load(playerid)
    local path = StatsFileOf(playerid)
    local handle = path and LoadINIFile(path) or -1
    if handle == -1 then
        SendMessageToPlayer(playerid, "~r~Stats:~w~ your name cannot be a file name; nothing is kept.")
        return
    end
    files[playerid] = handle
    joinedAt[playerid] = os.time()
    -- A key the file lacks reads as 0 (ReadString: "nullString"), so a newcomer starts from 0.
    local visits = ReadInteger(handle, "stats", "visits") + 1
    local lastSeen = ReadString(handle, "stats", "lastseen")
    WriteInteger(handle, "stats", "visits", visits)
    SetPlayerMoney(playerid, ReadInteger(handle, "stats", "money"))
    SetPlayerScore(playerid, ReadInteger(handle, "stats", "score"))
    if visits == 1 then
        SendMessageToPlayer(playerid, "~g~Stats:~w~ welcome! Type /work to earn money.")
    else
        SendMessageToPlayer(playerid, "~g~Stats:~w~ welcome back, visit " .. visits .. "; last seen " .. lastSeen .. ".")
    end
end

local function IsAdmin(playerid)
    local handle = files[playerid]
    return handle ~= nil and ReadBoolean(handle, "stats", "admin")
end

function OnGameModeInit()
    -- A write into a folder that does not exist is lost: try one and read it back.
    local probe = LoadINIFile(FOLDER .. "probe.ini")
    WriteString(probe, "probe", "written", "yes")
    if ReadString(probe, "probe", "written") ~= "yes" then
        print("Stats: the folder scriptfiles/" .. FOLDER .. " is missing; no stats are kept until it exists.")
    end
    CloseINIFile(probe)
    print("Stats gamemode loaded.")
    return 1
end

function OnPlayerConnect(playerid)
    Load(playerid)
    return 1
end

function OnPlayerDisconnect(playerid, reason)
    Save(playerid)
    SaveTimePlayed(playerid)
    if files[playerid] ~= nil then CloseINIFile(files[playerid]) end
    files[playerid] = nil
    joinedAt[playerid] = nil
    return 1
end

function OnPlayerCommand(playerid, command)
    if command == "/work" then
        GivePlayerMoney(playerid, PAY)
        GivePlayerScore(playerid, 1)
        Save(playerid)
        SendMessageToPlayer(playerid, "You earned ~g~$" .. PAY .. "~w~; you have $" .. GetPlayerMoney(playerid) .. ".")
        return 1
    end
    if command == "/stats" then
        local handle = files[playerid]
        local visits = handle and ReadInteger(handle, "stats", "visits") or 0
        SendMessageToPlayer(playerid, "Money $" .. GetPlayerMoney(playerid) .. ", score " .. GetPlayerScore(playerid) ..
            ", visit " .. visits .. ".")
        return 1
    end
    local target = command:match("^/kick (%d+)$")
    if target ~= nil and IsAdmin(playerid) then
        -- The kicked player's OnPlayerDisconnect (reason 2) has run when KickPlayer returns.
        KickPlayer(math.tointeger(tonumber(target)), "kicked by " .. GetPlayerName(playerid))
        return 1
    end
    return 0
end

function OnPlayerMessage(playerid, text)
    return 0
end

function OnPlayerSpawn(playerid)
    return 1
end
