#pragma once
// The named-call handlers in the game host. A call is framed as the server frames it and
// handed to the client's named-call plug-in on the script's own thread, so a handler that waits
// for a model gives the frame back as it does in the game; the test then reads the host's world,
// the recorded natives and the client's tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bit_stream.h"
#include "client_network.h"
#include "game_host.h"
#include "local_player.h"
#include "rpc_catalogue.h"

class HandlerHost : public ::testing::Test {
public:
    static constexpr int32_t kLocalId = 3;

    // Frames the call as the server does, for the next run.
    template <class Call>
    void Queue(const Call& call) {
        BitStream payload;
        WriteRpcPayload(payload, call);
        QueueFrame(Call::info.name, payload);
    }
    void QueueFrame(std::string_view name, const BitStream& payload);
    // Runs frames until every queued call has been handled; false when that took more than
    // maxFrames.
    bool RunQueued(int maxFrames = 2000);
    template <class Call>
    bool Deliver(const Call& call) {
        Queue(call);
        return RunQueued();
    }
    // Delivers the call and gives what its handler printed.
    template <class Call>
    std::string Printed(const Call& call) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(Deliver(call));
        return testing::internal::GetCapturedStdout();
    }

    // A call that must leave the game untouched, for a table of cases.
    struct Untouched {
        std::string what;
        std::function<void(HandlerHost&)> queue;
    };
    template <class Call>
    static Untouched Refused(std::string what, const Call& call) {
        return {std::move(what), [call](HandlerHost& host) { host.Queue(call); }};
    }

protected:
    void SetUp() override;
    void TearDown() override;

    // Delivers each call on its own and expects it to call no native at all.
    void ExpectNoNatives(const std::vector<Untouched>& cases);
    static std::vector<int32_t> IntArgs(const gamehost::RecordedCall& call);

    // The natives called by the handlers of the last run, in order.
    const std::vector<gamehost::RecordedCall>& Calls() const { return calls_; }
    std::vector<gamehost::RecordedCall> CallsTo(uint64_t hash) const;
    std::vector<uint64_t> Hashes() const;
    // Frames the last run took.
    int Frames() const { return frames_; }

    gamehost::GameHost& Host() { return *host_; }
    gamehost::World& World() { return host_->world(); }
    gamehost::Entity& Entity(int32_t handle);
    gamehost::Entity& LocalPed() { return World().localPedEntity(); }
    ClientNetwork& Network() { return *network_; }
    LocalPlayer& Player() { return *player_; }

    // A remote player whose ped exists, as the remote-player update leaves him.
    int32_t AddRemotePed(int32_t id, gamehost::Vector3 position = {});
    // The handle the vehicle, object or pickup got, or 0.
    int32_t CreateVehicle(int32_t id, const std::string& model = "dilettante");
    int32_t CreateObject(int32_t id, const std::string& model = "prop_bench_01a");
    // A vehicle at -5, 6, 7 with heading 270 and the colours 12 and 34, respawned after 10 s.
    static rpc::CreateVehicle VehicleCall(int32_t id, const std::string& model);
    // An object at 1, 2, 3 turned by 10, 20, 30.
    static rpc::CreateObject ObjectCall(int32_t id, const std::string& model, bool objectFlag);
    uint32_t AddModel(const std::string& name, int32_t framesToLoad = 2);

private:
    std::unique_ptr<gamehost::GameHost> host_;
    std::unique_ptr<ClientNetwork> network_;
    std::optional<LocalPlayer> player_;
    std::vector<gamehost::RecordedCall> calls_;
    int frames_ = 0;
};
