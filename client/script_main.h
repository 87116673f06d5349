#pragma once
// The script the hook runs on its fiber: builds the client's objects, then makes one pass per
// game frame and gives control back to the game at the end of each.

#include <cstdint>
#include <optional>

#include "client_config.h"
#include "client_network.h"
#include "local_player.h"

struct ClientSession {
    ClientConfig config;
    ClientNetwork network;
    std::optional<LocalPlayer> player;  // made just before the first pass
    int32_t passCounter = 0;            // joined passes, for the checks of every fifth
    int32_t lastPickupCheckClock = 0;
};

// Reads the configuration, prints it, attaches the network plug-ins, takes the local ped, sets
// the world up once and hands the chat box its commands and its network.
void PrepareSession(ClientSession& session);
// One pass of the loop, without the wait that ends it.
void RunScriptPass(ClientSession& session);

[[noreturn]] void ScriptMain();
