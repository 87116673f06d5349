#pragma once
// The real server binary on a free loopback port with a fixture gamemode that prints every
// event the tests look for, and scripted clients to drive it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "scripted_client.h"
#include "server_process.h"

namespace server_binary {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::ScriptedClient;
using test_support::ServerProcess;

inline const fs::path kServerBinary = fs::path(DROVAK_BIN_DIR) / "server";

inline constexpr char kGamemode[] = R"(
function OnPlayerConnect(id) print("connect " .. id) end
function OnPlayerDisconnect(id, reason) print("disconnect " .. id .. " " .. reason) end
function OnPlayerEnterVehicle(id, vehicle, seat) print("enter " .. id .. " " .. vehicle .. " " .. seat) end
function OnPlayerExitVehicle(id, vehicle, seat) print("exit " .. id .. " " .. vehicle .. " " .. seat) end
function OnPlayerDeath(id) print("death " .. id) end
function OnPlayerSpawn(id) print("spawn " .. id) return 1 end
function OnPlayerCommand(id, text) print("command " .. id .. " " .. text) return 0 end
function OnPlayerMessage(id, text) print("message " .. id .. " " .. text) return 0 end
)";

// How often part occurs in text.
inline size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ServerBinaryNet : public ::testing::Test {
protected:
    // Starts the server; extraDetails go into its [Details] section.
    void StartServer(const std::string& extraDetails = "maxplayers=8\n", const std::string& gamemode = kGamemode) {
        port_ = test_support::FindFreeUdpPort();
        StartServerWithIni(test_support::MakeServerIni(port_, "fixture", extraDetails), gamemode);
    }

    // A folder for the next start, to lay files into before it; the running server goes.
    ServerProcess& NewServerFolder() {
        server_ = std::make_unique<ServerProcess>(kServerBinary);
        return *server_;
    }

    // Announcing to the given master list, which the shared test settings keep off.
    void StartAnnouncingServer(uint16_t masterPort) {
        port_ = test_support::FindFreeUdpPort();
        StartServerWithIni("[Connection]\nport=" + std::to_string(port_) +
                               "\nbindip=127.0.0.1\n[Scripts]\ngamemode=fixture\n[Details]\nservername=Test server\n"
                               "maxplayers=8\nannounce=True\nmasterip=127.0.0.1\nmasterport=" +
                               std::to_string(masterPort) + "\n",
                           kGamemode);
    }

    void StartServerWithIni(const std::string& ini, const std::string& gamemode) {
        if (!server_ || server_->IsRunning()) NewServerFolder();
        server_->WriteIni(ini);
        server_->WriteGamemode("fixture", gamemode);
        ASSERT_TRUE(server_->Start(60s));
        // The client-file offer is printed once the peer listens; a client must not try before.
        ASSERT_TRUE(server_->WaitForOutput(" files for upload.\n")) << server_->Output();
    }

    std::unique_ptr<ScriptedClient> Connect() {
        auto client = std::make_unique<ScriptedClient>();
        EXPECT_TRUE(client->Connect(port_)) << server_->Output();
        return client;
    }

    // Joined and connected; waits until the gamemode has heard of it.
    int32_t JoinPlayer(ScriptedClient& client, const std::string& name) {
        const int32_t id = client.JoinAndConnect(name);
        EXPECT_GE(id, 0) << server_->Output();
        EXPECT_TRUE(server_->WaitForOutput("connect " + std::to_string(id) + "\n")) << server_->Output();
        return id;
    }

    uint16_t port_ = 0;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace server_binary
