-- Example gamemode: the server calls these global functions by name when things happen.
-- Whatever a function returns is read as an integer; where the server looks at the answer,
-- 0 means "not handled".

local announcements = 0

-- The shared world: a few vehicles by Legion Square, and a pickup, a checkpoint and its map
-- blip that each player is shown when he joins.
local world = {}

local function CreateWorld()
    -- model, x, y, z, heading, primary and secondary colour, respawn when wrecked, after ms
    CreateVehicle("dilettante", 215.0, -915.0, 30.0, 160.0, 28, 28, true, 10000)
    CreateVehicle("sultan", 220.0, -920.0, 30.0, 160.0, 64, 0, true, 10000)
    CreateVehicle("faggio", 210.0, -910.0, 30.0, 160.0, 38, 38, true, 10000)
    world.pickup = CreatePickup()
    SetPickupModel(world.pickup, "prop_armour_pickup")
    SetPickupPosition(world.pickup, 195.0, -935.0, 30.7)
    -- type, position, the point it points to, radius, red, green, blue, alpha, extra
    world.checkpoint = CreateCheckpoint(1, 175.0, -955.0, 29.5, 175.0, -955.0, 29.5, 3.0, 240, 200, 80, 180, 0)
    world.blip = CreateBlip()
    SetBlipLocationType(world.blip, 0, 175.0, -955.0, 29.5)
    SetBlipName(world.blip, "Checkpoint")
end

local function ShowWorldTo(playerid)
    ShowPickupForPlayer(world.pickup, playerid)
    ShowCheckpointForPlayer(world.checkpoint, playerid)
    ShowBlipForPlayer(world.blip, playerid)
end

function OnPlayerPickUpPickup(playerid, pickupid)
    print("Player " .. playerid .. " picked up pickup " .. pickupid .. ".")
    return 1
end

function OnPlayerEnterCheckpoint(playerid, checkpointid)
    print("Player " .. playerid .. " reached checkpoint " .. checkpointid .. ".")
    return 1
end

-- Called by a timer: the timer id first, then the arguments given to CreateTimer.
function Announce(timerid, text, limit)
    announcements = announcements + 1
    print(text .. " (" .. announcements .. ")")
    if announcements >= limit then
        RemoveTimer(timerid)
    end
end

-- Players: a spawn point where the dead come back, a greeting for every newcomer and money
-- on the command /money.
local spawnPoint = SetSpawnPoint(-425.5, 1123.3, 325.9)

local function GreetPlayer(playerid)
    local name = GetPlayerName(playerid)
    SendMessageToPlayer(playerid, "~g~Welcome, " .. name .. "!~w~ Type /money for some cash.")
    ShowMessageToAll("~b~" .. name .. "~w~ has joined the server.")
    print("Greeted " .. name .. " (player " .. playerid .. "); respawns go to spawn point " .. spawnPoint .. ".")
end

local function PayPlayer(playerid)
    GivePlayerMoney(playerid, 1000)
    SendMessageToPlayer(playerid, "You now have ~g~$" .. GetPlayerMoney(playerid) .. "~w~.")
end

function OnGameModeInit()
    print("Example gamemode loaded.")
    CreateWorld()
    -- Every 60 s, with a text and an integer argument ("t" text, "i" integer, "n" number, "b" boolean).
    CreateTimer("Announce", 60000, "ti", "The example gamemode is running", 5)
    return 1
end

function OnGameModeExit()
    print("Example gamemode unloaded.")
    return 1
end

function OnPlayerConnect(playerid)
    print("Player " .. playerid .. " has joined.")
    GreetPlayer(playerid)
    ShowWorldTo(playerid)
    return 1
end

function OnPlayerDisconnect(playerid, reason)
    -- 0: left, 1: connection lost, 2: kicked
    print("Player " .. playerid .. " has left (reason " .. reason .. ").")
    return 1
end

function OnPlayerSpawn(playerid)
    -- 1 lets the player respawn at the nearest spawn point.
    return 1
end

function OnPlayerDeath(playerid)
    print("Player " .. playerid .. " died.")
    return 1
end

function OnPlayerMessage(playerid, text)
    -- 0 lets the server pass the line on to everybody.
    return 0
end

function OnPlayerCommand(playerid, command)
    if command == "/hello" then
        print("Player " .. playerid .. " says hello.")
        return 1
    end
    if command == "/money" then
        PayPlayer(playerid)
        return 1
    end
    -- 0 answers "Unknown command".
    return 0
end

function OnPlayerEnterVehicle(playerid, vehicleid, seat)
    return 1
end

function OnPlayerExitVehicle(playerid, vehicleid, seat)
    return 1
end
