// Pickups and checkpoints the local player touches, checked on every fifth joined pass.
#include "pickup_checks.h"

#include <gtest/gtest.h>

#include "client_in_host.h"
#include "handlers/map_items.h"
#include "rpc_catalogue.h"

namespace {

using namespace std::chrono_literals;
using client_test::ClientInHost;
using gamehost::Entity;
using gamehost::EntityKind;

constexpr int32_t kPickupServerId = 9;
constexpr uint32_t kPickupModel = 0x3A2B1C0D;
constexpr int32_t kRespawnMs = 5000;
// Clock time from one item check to the next. The timing tests compare against it exactly, which
// works because checks run on a fixed count of passes and not on elapsed time.
constexpr uint64_t kChecksGrainMs = kPassesPerItemCheck * ClientInHost::kFrameMs;

class ItemChecks : public ClientInHost {
protected:
    // A pickup the server showed, in the first pickup record.
    int32_t ShowPickup() {
        // The world entity and the client's record are made separately and tied only by the
        // handle. The record's position, rotation and respawnTime are what the re-created pickup
        // is later compared with.
        const int32_t handle = world().createEntity(EntityKind::Pickup, kPickupModel, {5.0f, 6.0f, 7.0f});
        ClientPickup& pickup = ClientPickups[0];
        pickup.id = kPickupServerId;
        pickup.handle = handle;
        // The model hash 0x3A2B1C0D is below 0x80000000, so the signed field holds it unchanged.
        pickup.model = static_cast<int32_t>(kPickupModel);
        pickup.position[0] = 5.0f;
        pickup.position[1] = 6.0f;
        pickup.position[2] = 7.0f;
        pickup.rotation[2] = 90.0f;
        pickup.respawnTime = kRespawnMs;
        pickup.active = true;
        return handle;
    }
    std::vector<const Entity*> Pickups() { return world().entitiesOfKind(EntityKind::Pickup); }
    // Frames until the condition holds; the clock of the pass that made it true.
    uint64_t PassClockWhen(const std::function<bool()>& condition) {
        // Overwritten on each call of the condition, so after a timeout it holds the clock of the
        // last frame run and the failed expectation is the only sign of it.
        uint64_t passClock = 0;
        EXPECT_TRUE(RunUntil(
            [&] {
                // The condition is looked at after the frame, when the clock has already moved on
                // by kFrameMs. Taking one frame off gives the time the pass itself saw.
                passClock = host_->clock().milliseconds() - kFrameMs;
                return condition();
            },
            20s));
        return passClock;
    }
};

TEST_F(ItemChecks, APickupIsCollectedSignalledAndShownAgainAfterItsTimeAtTheFivePassGrain) {
    Join();
    const int32_t first = ShowPickup();
    // Ten frames span two rounds of five passes, so the first check, which only notes the time, is
    // over before the pickup is collected.
    host_->runFrames(10);
    world().find(first)->collected = true;  // the local ped walked over it

    const uint64_t collectedAt = PassClockWhen([&] { return !world().exists(first); });
    // Removal is local and immediate, while the signal still has to cross the network, so it gets
    // a wait of its own.
    ASSERT_TRUE(RunUntil([&] { return !server_->CallsOf<rpc::OnPlayerPickUpPickup>().empty(); }));
    const auto signals = server_->CallsOf<rpc::OnPlayerPickUpPickup>();
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0].player, kLocalPlayerId);
    EXPECT_EQ(signals[0].pickup, kPickupServerId);
    EXPECT_TRUE(ClientPickups[0].collected);

    const uint64_t shownAt = PassClockWhen([&] { return !Pickups().empty(); });
    // Only a check puts the pickup back, so this equality needs kRespawnMs to be a whole multiple
    // of kChecksGrainMs. A different frame length or respawn time can break it without any change
    // in the client.
    EXPECT_EQ(shownAt - collectedAt, static_cast<uint64_t>(kRespawnMs));
    const std::vector<const Entity*> shown = Pickups();
    ASSERT_EQ(shown.size(), 1u);
    // The pickup comes back as a new entity, and its handle must be written into the record or the
    // next collection would go unnoticed.
    EXPECT_EQ(shown[0]->handle, ClientPickups[0].handle);
    EXPECT_EQ(shown[0]->model, kPickupModel);
    EXPECT_EQ(shown[0]->pickupType, 738282662);
    EXPECT_FLOAT_EQ(shown[0]->position.x, 5.0f);
    EXPECT_FLOAT_EQ(shown[0]->position.z, 7.0f);
    EXPECT_FLOAT_EQ(shown[0]->rotation.z, 90.0f);
    EXPECT_FALSE(ClientPickups[0].collected);
    // Showing the pickup again must not signal a second collection.
    EXPECT_EQ(server_->CallsOf<rpc::OnPlayerPickUpPickup>().size(), 1u);
}

TEST_F(ItemChecks, APickupTouchedBeforeTheFirstCheckIsNoticedByTheSecond) {
    const int32_t handle = ShowPickup();
    world().find(handle)->collected = true;
    Join();
    const uint64_t joinedAt = host_->clock().milliseconds();
    // The first check only notes the time.
    const uint64_t firstCheck = PassClockWhen([&] { return session().lastPickupCheckClock != 0; });
    EXPECT_TRUE(world().exists(handle));
    const uint64_t removedAt = PassClockWhen([&] { return !world().exists(handle); });
    // Exactly one interval: the second check acts on the touch, not a later one.
    EXPECT_EQ(removedAt - firstCheck, kChecksGrainMs);
    EXPECT_LE(firstCheck - joinedAt, kChecksGrainMs);
}

TEST_F(ItemChecks, ACheckpointExactlyOnItsRadiusCountsAsInside) {
    Join();
    ClientCheckpoint& checkpoint = ClientCheckpoints[4];
    checkpoint.id = 4;
    checkpoint.position[0] = 10.0f;
    checkpoint.position[2] = 71.0f;
    checkpoint.radius = 2.0f;
    checkpoint.exists = true;
    // The copy has the same position and radius, so the exists flag alone keeps it from being
    // entered. Without the flag being honoured, two enter signals would arrive below.
    ClientCheckpoints[5] = checkpoint;  // one the server hid again: never checked
    ClientCheckpoints[5].id = 5;
    ClientCheckpoints[5].exists = false;

    localPed().position = {12.0f, 0.0f, 72.0f};  // the point below the ped is 2.0 away
    ASSERT_TRUE(RunUntil([&] { return !server_->CallsOf<rpc::OnPlayerEnterCheckpoint>().empty(); }));
    // Twenty more frames are four further checks; a client that signalled on each check instead of
    // on the change would show up in the count.
    host_->runFrames(20);
    server_->Serve();
    const auto entered = server_->CallsOf<rpc::OnPlayerEnterCheckpoint>();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].player, kLocalPlayerId);
    EXPECT_EQ(entered[0].checkpoint, 4);

    // The point below the ped is now at x 12.01 and z 71, so 2.01 from the centre at x 10: just
    // past the radius of 2.0.
    localPed().position = {12.01f, 0.0f, 72.0f};
    ASSERT_TRUE(RunUntil([&] { return !server_->CallsOf<rpc::OnPlayerExitCheckpoint>().empty(); }));
    host_->runFrames(20);
    server_->Serve();
    const auto left = server_->CallsOf<rpc::OnPlayerExitCheckpoint>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].checkpoint, 4);
    EXPECT_EQ(server_->CallsOf<rpc::OnPlayerEnterCheckpoint>().size(), 1u);
    EXPECT_FALSE(ClientCheckpoints[4].inside);
    EXPECT_FALSE(ClientCheckpoints[5].inside);
}

TEST_F(ItemChecks, ACheckpointShownAgainWhileThePlayerStandsInItIsEnteredOnce) {
    Join();
    rpc::ShowCheckpointForPlayer show{};
    show.checkpoint = 6;
    show.x = 10.0f;
    show.z = 71.0f;
    show.radius = 3.0f;
    show.height = 5.0f;
    show.height2 = 5.0f;
    // The point below the ped is (11, 0, 71), 1.0 from the centre, so the player is inside with
    // the radius of 3 and with the later 4.
    localPed().position = {11.0f, 0.0f, 72.0f};
    RunOnScript([&] { OnShowCheckpointForPlayer(show); });
    ASSERT_TRUE(RunUntil([&] { return !server_->CallsOf<rpc::OnPlayerEnterCheckpoint>().empty(); }));

    // Shown again, as a gamemode does to change its look: the player never left it.
    show.radius = 4.0f;
    RunOnScript([&] { OnShowCheckpointForPlayer(show); });
    host_->runFrames(3 * kPassesPerItemCheck);
    server_->Serve();
    EXPECT_EQ(server_->CallsOf<rpc::OnPlayerEnterCheckpoint>().size(), 1u);
    EXPECT_TRUE(server_->CallsOf<rpc::OnPlayerExitCheckpoint>().empty());
    EXPECT_TRUE(ClientCheckpoints[6].inside);
    // The second show replaces the marker in the world and does not leave the old one beside it.
    EXPECT_EQ(world().entitiesOfKind(EntityKind::Checkpoint).size(), 1u);

    // Hidden, the checkpoint is left; shown again, it is entered again.
    RunOnScript([] { OnHideCheckpointForPlayer(rpc::HideCheckpointForPlayer{6}); });
    RunOnScript([&] { OnShowCheckpointForPlayer(show); });
    ASSERT_TRUE(RunUntil([&] { return server_->CallsOf<rpc::OnPlayerEnterCheckpoint>().size() == 2u; }));
    // Hiding resets the inside state without an exit signal; the second enter signal is the only
    // trace of it.
    EXPECT_TRUE(server_->CallsOf<rpc::OnPlayerExitCheckpoint>().empty());
}

}  // namespace
