/*
 * Runs the client as one endless loop: PrepareSession builds everything once, then each
 * RunScriptPass applies the world settings, draws, exchanges state with the server and handles
 * keys. All steps share one ClientSession, whose player stays empty until PrepareSession fills it,
 * so no pass may run earlier. Until the network is both connected and joined, the network step
 * sends at most the join request. Keys come last, so a connection begun with F8 gets its first
 * network step in the next pass.
 */
#include "script_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "chat_box.h"
#include "chat_commands.h"
#include "handlers/registration.h"
#include "key_table.h"
#include "patches.h"
#include "pickup_checks.h"
#include "platform.h"
#include "remote_players.h"
#include "remote_vehicles.h"
#include "screen_text.h"
#include "state_senders.h"
#include "vehicle_entry.h"
#include "world_settings.h"
#include "world_setup.h"

namespace {

// Both flags are tested after the packets are received, so a change made while receiving counts in
// the same pass. Each early return also skips the item counter and the name tags.
void RunNetworkStep(ClientSession& session) {
    ClientNetwork& network = session.network;
    network.ReceivePackets(*session.player);
    if (!network.connected) return;
    if (!network.joined) {
        SendJoinRequest(network, session.config, *session.player);
        return;
    }
    LocalPlayer& player = *session.player;
    SendPlayerSync(network, player);
    if (player.GetVehicleId() >= 0) {
        CaptureLocalVehicle(player);
        // Seat -1 is the driver's: a passenger passes through the capture above but sends nothing
        // for the vehicle.
        if (player.GetSeat() == -1) SendVehicleSync(network, player, CurrentVehicleHandle);
    }
    CheckEnteringVehicle(network, player);
    CheckExitingVehicle(network, player);
    UpdateRemotePlayers(network.bounds);
    UpdateRemoteVehicles(network.bounds, player);
    // With five passes per check, joined passes 5, 10 and 15 run it. The test is for equality, so
    // the checks come round again only because the counter goes back to 0.
    if (++session.passCounter == kPassesPerItemCheck) {
        session.passCounter = 0;
        CheckPickups(network, player, session.lastPickupCheckClock);
        CheckCheckpoints(network, player);
    }
    DrawNameTags(network.bounds, player);
}

void DrawDebugOverlay(const ClientSession& session) {
    const LocalPlayer& player = *session.player;
    DrawTaskOverlay(player);
    DrawSeatOverlay(player);
    DrawSpeedOverlay(player);
    DrawVelocityOverlay(player);
    DrawPositionOverlay(player);
    DrawPoolSizeOverlay(session.network.bounds);
}

void LeaveCurrentVehicle(const LocalPlayer& player) {
    const int32_t vehicle = CallNativeInt(0x9A9112A0FE9A4713, player.pedHandle, 0);
    if (CallNativeBool(0x30785D90C956BF35, vehicle, 0)) CallNative(0x7AA80209BDA643EB, player.pedHandle, vehicle);
}

void HandleKeys(ClientSession& session) {
    ApplyQueuedKeyMessages();
    ClientNetwork& network = session.network;
    // The file is read again here, so edits to it count without a restart. While the network is
    // active, F8 does nothing.
    if (IsKeyJustReleased(VK_KEY_F8, true) && !network.active) {
        ReadClientConfig(session.config);
        const ClientConfig& config = session.config;
        if (!network.Connect(config.ip.c_str(), config.port.c_str(), config.clientport.c_str(), config.password)) {
            ShowNotification("An error occured while calling the ~r~connect ~w~function");
        }
    }
    if (IsKeyJustReleased(VK_KEY_F9, true) && network.Disconnect(*session.player)) {
        ChatBox::AddLine("~c~Connection: Disconnected from the server.");
    }
    // A "g" typed into the open chat input must not move the ped.
    if (IsKeyJustReleased(VK_KEY_G, true) && !ChatBox::IsInputOpen()) {
        if (CallNativeBool(0x997ABD671D25CA0B, session.player->pedHandle, 1)) {
            LeaveCurrentVehicle(*session.player);
        } else {
            EnterNearestVehicle(network.bounds, *session.player);
        }
    }
}

}  // namespace

void PrepareSession(ClientSession& session) {
    ReadClientConfig(session.config);
    const ClientConfig& config = session.config;
    std::printf("\nIP: %s\nPort: %s\nClient Port: %s\n\n", config.ip.c_str(), config.port.c_str(),
                config.clientport.c_str());
    std::printf("Username: %s\nUsing Steam: %d\n\n", config.username.c_str(), config.steam ? 1 : 0);
    if (std::string warning = PasswordLengthWarning(config.password); !warning.empty())
        std::printf("[WARNING] %s\n\n", warning.c_str());
    std::fflush(stdout);
    session.network.AttachRpcPlugin();
    session.network.InitFileTransfer();
    std::srand(platformGetTickCount());
    // The player must exist before the calls below dereference it.
    session.player.emplace(session.network.bounds);
    RegisterRpcSlots(session.network, *session.player);
    InitialiseWorld(*session.player);
    SetRevealFullMap(true, false);
    ChatBox::SetNetwork(&session.network);
    // The callback holds the session by reference, so the session must outlive every chat command.
    ChatBox::SetCommandCallback([&session](std::string text) {
        return HandleChatCommand(session.network, session.config, *session.player, std::move(text));
    });
}

void RunScriptPass(ClientSession& session) {
    ChatBox::ApplyQueuedKeyboardMessages();
    ApplyWorldSettings(*session.player, session.network);
    DrawVersionBanner();
    if (ChatBox::GetMode() == ChatBox::kModeDebugOverlay) DrawDebugOverlay(session);
    ChatBox::Render();
    ChatBox::UpdateControlLock();
    if (session.network.active) RunNetworkStep(session);
    HandleKeys(session);
}

void ScriptMain() {
    // The loop ends only with the process, so the session lives as long as the plug-in does.
    ClientSession session;
    PrepareSession(session);
    for (;;) {
        RunScriptPass(session);
        // Gives the game its frame; without it the loop would never hand control back.
        scriptWait(0);
    }
}
