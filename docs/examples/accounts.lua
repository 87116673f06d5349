-- Accounts: every player's points and visits are kept in a MySQL or MariaDB table, so they
-- outlive the server. "/work" earns 10 points, "/points" shows them, "/top" lists the best three.
--
-- Where the database is comes from scriptfiles/database.ini, so that no password stands in the
-- gamemode:
--     [database]
--     host=127.0.0.1
--     user=drovak
--     password=secret
--     name=drovak_accounts
-- The port (or socket) is set in the server's Drovak.ini, section [MySQL]. The user must be
-- allowed to create the database and its table, or they must exist already.

local POINTS_PER_WORK = 10

local database = nil  -- the database name once connected; nil while nothing is kept

-- Texts go into SQL as hexadecimal literals: whatever bytes a player's name holds (quotes,
-- backslashes, zero bytes), they can never end the literal or start another statement.
local function Literal(text)
    return "X'" .. text:gsub(".", function(c) return string.format("%02X", c:byte()) end) .. "'"
end

local function Query(sql)
    return SendQueryToMySQL((sql:gsub("{db}", database)))
end

local function Connect()
    local settings = LoadINIFile("database.ini")
    local function Setting(key) return ReadString(settings, "database", key) end
    local host, user, password, name = Setting("host"), Setting("user"), Setting("password"), Setting("name")
    CloseINIFile(settings)
    if name == "nullString" or not name:match("^[%w_]+$") then
        print("Accounts: scriptfiles/database.ini names no database; nothing is kept.")
        return
    end
    if not ConnectToMySQL(host, user, password) then
        print("Accounts: the database did not take the connection (see the error above); nothing is kept.")
        return
    end
    database = name
    Query("CREATE DATABASE IF NOT EXISTS {db}")
    Query("CREATE TABLE IF NOT EXISTS {db}.accounts (name VARBINARY(64) PRIMARY KEY, " ..
          "points INT NOT NULL DEFAULT 0, visits INT NOT NULL DEFAULT 0)")
end

-- The player's row, read afresh: every value arrives as a text.
local function Account(playerid)
    local rows = Query("SELECT points, visits FROM {db}.accounts WHERE name = " .. Literal(GetPlayerName(playerid)))
    return rows[1]
end

function OnGameModeInit()
    Connect()
    print("Accounts gamemode loaded" .. (database and (", keeping accounts in " .. database) or "") .. ".")
    return 1
end

function OnGameModeExit()
    DisconnectFromMySQL()
    return 1
end

function OnPlayerConnect(playerid)
    if database == nil then
        SendMessageToPlayer(playerid, "~r~Accounts:~w~ nothing is kept on this server today.")
        return 1
    end
    local name = Literal(GetPlayerName(playerid))
    -- INSERT and UPDATE give no rows: SendQueryToMySQL returns an empty table for them.
    Query("INSERT INTO {db}.accounts (name, points, visits) VALUES (" .. name .. ", 0, 1) " ..
          "ON DUPLICATE KEY UPDATE visits = visits + 1")
    local account = Account(playerid)
    if account == nil then
        SendMessageToPlayer(playerid, "~r~Accounts:~w~ your account could not be read.")
    elseif account.visits == "1" then
        SendMessageToPlayer(playerid, "~g~Accounts:~w~ welcome! Type /work to earn points.")
    else
        SendMessageToPlayer(playerid, "~g~Accounts:~w~ welcome back, you have " .. account.points ..
            " points (visit " .. account.visits .. ").")
    end
    return 1
end

function OnPlayerCommand(playerid, command)
    if database == nil then return 0 end
    if command == "/work" then
        Query("UPDATE {db}.accounts SET points = points + " .. POINTS_PER_WORK ..
              " WHERE name = " .. Literal(GetPlayerName(playerid)))
        local account = Account(playerid)
        SendMessageToPlayer(playerid, "You have " .. (account and account.points or "?") .. " points.")
        return 1
    end
    if command == "/points" then
        local account = Account(playerid)
        SendMessageToPlayer(playerid, "You have " .. (account and account.points or "?") .. " points.")
        return 1
    end
    if command == "/top" then
        local rows = Query("SELECT name, points FROM {db}.accounts ORDER BY points DESC, name LIMIT 3")
        local lines = {}
        for place, row in ipairs(rows) do lines[#lines + 1] = place .. ". " .. row.name .. " " .. row.points end
        SendMessageToPlayer(playerid, "Best: " .. (#lines > 0 and table.concat(lines, ", ") or "nobody yet"))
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
