#pragma once
// The world settings the client holds on every frame, and the parking of the local ped while
// no connection is active.

class ClientNetwork;
class LocalPlayer;

// The first step of every script pass, before anything is drawn.
void ApplyWorldSettings(const LocalPlayer& player, ClientNetwork& network);
