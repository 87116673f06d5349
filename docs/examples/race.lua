-- Race: "/race" gives the player a car of his own at the start line and shows him the first
-- checkpoint and its blip; each checkpoint he drives through hides it and shows the next one.
-- The last one ends his race with his time. Only he sees his checkpoints and blips; everybody
-- sees the cars. While he races he cannot leave his car, and "/leave" gives up.

local START = {x = 215.0, y = -915.0, z = 30.0, heading = 160.0}
local TRACK = {
    {x = 180.0, y = -1010.0, z = 29.3},
    {x = 95.0, y = -1050.0, z = 29.3},
    {x = 40.0, y = -960.0, z = 29.4},
    {x = 135.0, y = -870.0, z = 30.5},
}
local CAR_MODEL = "sultan"
local DRIVER_SEAT = -1          -- the game's number for the driver's seat
local CAR_REMOVAL_DELAY = 3000  -- ms between the finish and the car going away

-- One checkpoint and one blip per point of the track, made once and shown player by player.
local stops = {}
-- playerid -> {vehicle = id, next = index into TRACK, started = os.time()}
local racers = {}

local function BuildTrack()
    for index, point in ipairs(TRACK) do
        local following = TRACK[index + 1] or point
        local last = index == #TRACK
        -- type, position, the point its arrow shows, radius, red, green, blue, alpha, extra
        local checkpoint = CreateCheckpoint(last and 4 or 1, point.x, point.y, point.z,
            following.x, following.y, following.z, 6.0, 240, 200, 80, 180, 0)
        local blip = CreateBlip()
        SetBlipLocationType(blip, 0, point.x, point.y, point.z)
        SetBlipColor(blip, 5)
        SetBlipName(blip, last and "Race: finish" or ("Race: checkpoint " .. index))
        stops[index] = {checkpoint = checkpoint, blip = blip}
    end
end

local function ShowStop(playerid, index)
    local point = TRACK[index]
    ShowCheckpointForPlayer(stops[index].checkpoint, playerid)
    ShowBlipForPlayer(stops[index].blip, playerid)
    SetPlayerWaypointPos(playerid, point.x, point.y)
end

local function HideStop(playerid, index)
    HideCheckpointForPlayer(stops[index].checkpoint, playerid)
    HideBlipForPlayer(stops[index].blip, playerid)
end

-- A timer's function gets the timer id first, then the arguments its format letters named.
function RemoveRaceCar(timerid, vehicle)
    RemoveVehicle(vehicle)
    RemoveTimer(timerid)
end

local function EndRace(playerid, removeCarAfter)
    local racer = racers[playerid]
    if racer == nil then return end
    if racer.next <= #TRACK then HideStop(playerid, racer.next) end
    HidePlayerWaypoint(playerid)
    racers[playerid] = nil
    if removeCarAfter > 0 then
        CreateTimer("RemoveRaceCar", removeCarAfter, "i", racer.vehicle)
    else
        RemoveVehicle(racer.vehicle)
    end
end

local function StartRace(playerid)
    if racers[playerid] ~= nil then
        SendMessageToPlayer(playerid, "~y~Race:~w~ you are racing already; /leave gives up.")
        return
    end
    local vehicle = CreateVehicle(CAR_MODEL, START.x, START.y, START.z, START.heading, 28, 28, false, 0)
    if vehicle == -1 then
        SendMessageToPlayer(playerid, "~r~Race:~w~ no car is free, try again later.")
        return
    end
    racers[playerid] = {vehicle = vehicle, next = 1, started = os.time()}
    PutPlayerInVehicle(playerid, vehicle, DRIVER_SEAT)
    ShowStop(playerid, 1)
    SendMessageToPlayer(playerid, "~y~Race:~w~ drive through the " .. #TRACK .. " checkpoints.")
end

function OnGameModeInit()
    BuildTrack()
    print("Race gamemode loaded: " .. #TRACK .. " checkpoints.")
    return 1
end

function OnPlayerConnect(playerid)
    SendMessageToPlayer(playerid, "~y~Race:~w~ type /race to start.")
    return 1
end

function OnPlayerDisconnect(playerid, reason)
    EndRace(playerid, 0)
    return 1
end

function OnPlayerCommand(playerid, command)
    if command == "/race" then
        StartRace(playerid)
        return 1
    end
    if command == "/leave" then
        if racers[playerid] == nil then
            SendMessageToPlayer(playerid, "~y~Race:~w~ you are not racing.")
        else
            EndRace(playerid, 0)
            SendMessageToPlayer(playerid, "~y~Race:~w~ you gave up.")
        end
        return 1
    end
    return 0  -- "Unknown command"
end

function OnPlayerEnterCheckpoint(playerid, checkpointid)
    local racer = racers[playerid]
    -- Only the checkpoint he is shown counts; the player id comes first.
    if racer == nil or stops[racer.next].checkpoint ~= checkpointid then return 1 end
    HideStop(playerid, racer.next)
    racer.next = racer.next + 1
    if racer.next <= #TRACK then
        ShowStop(playerid, racer.next)
        return 1
    end
    local seconds = os.time() - racer.started
    GivePlayerScore(playerid, 1)
    SendMessageToPlayer(playerid, "~g~Finished~w~ in " .. seconds .. " s.")
    SendMessageToAll("~b~" .. GetPlayerName(playerid) .. "~w~ finished the race in " .. seconds .. " s.")
    EndRace(playerid, CAR_REMOVAL_DELAY)
    return 1
end

-- 0 keeps a racer in his car: the server puts him back into his seat.
function OnPlayerExitingVehicle(playerid, vehicleid, seat)
    local racer = racers[playerid]
    if racer ~= nil and racer.vehicle == vehicleid then
        SendMessageToPlayer(playerid, "~y~Race:~w~ /leave gives up the race.")
        return 0
    end
    return 1
end

-- Nobody takes another racer's car: 0 stops a player who is getting in.
function OnPlayerEnteringVehicle(playerid, vehicleid, seat)
    for racerid, racer in pairs(racers) do
        if racer.vehicle == vehicleid and racerid ~= playerid then return 0 end
    end
    return 1
end

function OnPlayerMessage(playerid, text)
    return 0  -- pass the line on to everybody
end

function OnPlayerSpawn(playerid)
    return 1  -- respawn at the nearest spawn point
end
