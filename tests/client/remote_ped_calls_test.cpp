// A remote ped's fixed calls that leave no place, health or look behind: its set-up after it is
// made and after its model changes, its relationship with the local ped, the jump, the ped-state
// bit, the revive of a dead ped and the parachute object's set-up. Each is read from what the
// host's world kept and from the recorded calls, slot by slot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client_in_host.h"
#include "entity_tables.h"
#include "fixed_calls.h"

namespace {

using client_test::RemotePedsInHost;
using client_test::StandingPlayer;
using fixed_calls::Address;
using fixed_calls::Float;
using fixed_calls::Int;
using fixed_calls::Kept;
using fixed_calls::NotKept;
using fixed_calls::Sequence;
using gamehost::Entity;
using gamehost::EntityKind;

// Used both as the id in the relayed data and as the index into ClientPlayers, so Record() finds
// what Deliver sent.
constexpr int32_t kRemoteId = 9;
constexpr int32_t kParachuteModel = 1740193300;
constexpr uint64_t kPedCreate = 0xD49F9B0955C367DE;
constexpr uint64_t kPedRelease = 0x9614299DCB53E54B;
constexpr uint64_t kModelRelease = 0xE532F5D78798DAAB;
constexpr uint64_t kRelationship = 0xA53ED5520C07654A;
constexpr uint64_t kSetInvincible = 0x3882114BDE571AD4;
constexpr uint64_t kSetHealth = 0x6B76DC1F3AE6E6A3;

// Recorded integer slots are compared as signed 32-bit values, so the hashes are kept signed here
// and cast back to unsigned for the sync data and for Entity::model.
const int32_t kFreemodeModel = static_cast<int32_t>(gamehost::hashText("mp_m_freemode_01"));
const int32_t kOtherModel = static_cast<int32_t>(gamehost::hashText("player_two"));

class RemotePedCalls : public RemotePedsInHost {
protected:
    // Record and Ped look things up afresh on each call because a model change gives the player
    // another ped with another handle. Ped() is null while no ped exists for the current handle.
    ClientPlayer& Record() { return ClientPlayers[kRemoteId]; }
    Entity* Ped() { return world().find(Record().pedHandle, EntityKind::Ped); }
    const std::vector<gamehost::RecordedCall>& Calls() { return host_->calls(); }

    // The common starting point: a player standing at 10, 20, 30. Tests copy it and change single
    // fields, and the same coordinates return in the expected creation calls.
    PlayerSyncData Standing(int32_t model = kFreemodeModel) {
        return StandingPlayer(kRemoteId, static_cast<uint32_t>(model), 10.0f, 20.0f, 30.0f);
    }
    // Delivers the relay and runs frames until the condition holds; the index of the first call
    // made after the relay was sent.
    size_t Deliver(const PlayerSyncData& sync, const std::function<bool()>& until = [] { return true; }) {
        // Taken before the relay is sent, so calls made during the delivery itself are also
        // searched.
        const size_t first = Calls().size();
        DeliverPlayerSync(sync);
        EXPECT_TRUE(RunUntil(until));
        return first;
    }
    size_t MakePed(int32_t model = kFreemodeModel) {
        const size_t first = Deliver(Standing(model), [&] { return Ped() != nullptr; });
        // Five more frames after the ped appears leave room for later passes to repeat a step,
        // which the checks for exactly one kept setting would then catch.
        host_->runFrames(5);
        return first;
    }
};

TEST_F(RemotePedCalls, AMadePedIsSetUpAndMadeAFriendOfTheLocalPedBothWays) {
    const size_t first = MakePed();
    const int32_t ped = Record().pedHandle;
    const int32_t local = world().localPed();
    EXPECT_TRUE(Sequence(Calls(), {{kPedCreate, {Int(4), Int(kFreemodeModel), Float(10.0f), Float(20.0f), Float(30.0f),
                                                 Float(0.0f), Int(0), Int(1)}}},
                         first));
    // The search starts at the creation call, so the model's release and the set-up must come
    // after the ped was made. The relationship is set twice with the two handles swapped, once for
    // each direction.
    EXPECT_TRUE(Sequence(Calls(),
                         {{kModelRelease, {Int(kFreemodeModel)}},
                          {kRelationship, {Int(local), Int(ped), Int(0)}},
                          {kRelationship, {Int(ped), Int(local), Int(0)}},
                          {kSetInvincible, {Int(ped), Int(1)}},
                          {0x9F8AA94D6D97DBF4, {Int(ped), Int(1)}},
                          {0x70A2D1137C8ED7C9, {Int(ped), Int(0), Int(0)}},
                          {0x9F7794730795E019, {Int(ped), Int(17), Int(1)}},
                          {0xB128377056A54E2A, {Int(ped), Int(0)}},
                          {0x96B1361D9B24C2FF, {Int(ped)}},
                          {0x90D2156198831D69, {Int(ped), Int(1)}}},
                         fixed_calls::IndexOf(Calls(), kPedCreate, first)));

    const Entity& made = *Ped();
    EXPECT_TRUE(made.invincible);
    EXPECT_EQ(made.relationships, (std::map<int32_t, int32_t>{{local, 0}}));
    EXPECT_EQ(world().localPedEntity().relationships, (std::map<int32_t, int32_t>{{ped, 0}}));
    const gamehost::KeptSettings& kept = made.settings;
    // The last argument is how often the setting was made. Step 6 must be missing because it
    // belongs to the set-up after a model change, while steps 1 and 5 belong to a newly made ped.
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_1", {Int(1)}, 1));
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_2", {Int(0), Int(0)}, 1));
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_3", {Int(17), Int(1)}, 1));
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_4", {Int(0)}, 1));
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_5", {}, 1));
    EXPECT_TRUE(NotKept(kept, "remote_ped_setup_6"));
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_7", {Int(1)}, 1));
}

TEST_F(RemotePedCalls, ANewModelMakesAPedWithTheModelChangesSetUp) {
    MakePed();
    const int32_t oldPed = Record().pedHandle;
    // The old ped still exists when the relay arrives, so waiting for any ped would succeed at
    // once. The condition therefore asks for the new model too.
    const size_t first = Deliver(Standing(kOtherModel), [&] { return Ped() != nullptr && Ped()->model == static_cast<uint32_t>(kOtherModel); });
    const int32_t ped = Record().pedHandle;
    const int32_t local = world().localPed();
    ASSERT_NE(ped, oldPed);
    EXPECT_FALSE(world().exists(oldPed));
    // The release receives the address of a handle, not the handle, so this slot cannot be
    // compared with oldPed. That the old ped is gone is checked through the world instead.
    EXPECT_TRUE(Sequence(Calls(), {{kPedRelease, {Address()}}}, first));
    EXPECT_TRUE(Sequence(Calls(), {{kPedCreate, {Int(4), Int(kOtherModel), Float(10.0f), Float(20.0f), Float(30.0f),
                                                 Float(0.0f), Int(0), Int(1)}},
                                   }, first));
    EXPECT_TRUE(Sequence(Calls(),
                         {{kModelRelease, {Int(kOtherModel)}},
                          {kRelationship, {Int(local), Int(ped), Int(0)}},
                          {kRelationship, {Int(ped), Int(local), Int(0)}},
                          {0x70A2D1137C8ED7C9, {Int(ped), Int(0), Int(0)}},
                          {0x9F7794730795E019, {Int(ped), Int(17), Int(1)}},
                          {0xB128377056A54E2A, {Int(ped), Int(0)}},
                          {0x45EEE61580806D63, {Int(ped)}},
                          {0x90D2156198831D69, {Int(ped), Int(1)}}},
                         fixed_calls::IndexOf(Calls(), kPedCreate, first)));

    const Entity& made = *Ped();
    EXPECT_EQ(made.relationships, (std::map<int32_t, int32_t>{{local, 0}}));
    // Looks up the new ped's entry alone rather than comparing the whole map, so an entry kept for
    // the old handle would make no difference here.
    EXPECT_EQ(world().localPedEntity().relationships.count(ped), 1u);
    EXPECT_EQ(world().localPedEntity().relationships.at(ped), 0);
    const gamehost::KeptSettings& kept = made.settings;
    // The counterpart of the first set-up: steps 1 and 5 are absent and step 6 is present, while
    // 2, 3, 4 and 7 are common to both.
    EXPECT_TRUE(NotKept(kept, "remote_ped_setup_1"));
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_2", {Int(0), Int(0)}, 1));
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_3", {Int(17), Int(1)}, 1));
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_4", {Int(0)}, 1));
    EXPECT_TRUE(NotKept(kept, "remote_ped_setup_5"));
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_6", {}, 1));
    EXPECT_TRUE(Kept(kept, "remote_ped_setup_7", {Int(1)}, 1));
}

TEST_F(RemotePedCalls, TheJumpBitJumpsOncePerPressAndThePedStateBitIsMirrored) {
    MakePed();
    const int32_t ped = Record().pedHandle;
    EXPECT_FALSE(Ped()->stateBit);
    // Both bits are set in one relay but behave differently: the jump acts when its bit goes from
    // clear to set, whereas the ped-state bit is simply copied to the ped.
    PlayerSyncData sync = Standing();
    sync.jumping = true;
    sync.pedState = true;
    const size_t first = Deliver(sync);
    EXPECT_TRUE(Sequence(Calls(), {{0x20AE33F3AC9C0033, {Int(ped)}}, {0x62D2916F56B9CD2D, {Int(ped), Int(1)}}}, first));
    EXPECT_TRUE(Ped()->stateBit);
    EXPECT_TRUE(Kept(Ped()->settings, "ped_jump_1", {}, 1));
    EXPECT_TRUE(Kept(Ped()->settings, "ped_jump_2", {Int(1)}, 1));

    // Still held: no second jump.
    Deliver(sync);
    EXPECT_TRUE(Kept(Ped()->settings, "ped_jump_2", {Int(1)}, 1));

    // Clearing the bit ends the press. The next relay that sets it counts as a new one, which
    // raises the kept number from 1 to 2.
    sync.jumping = false;
    sync.pedState = false;
    Deliver(sync);
    EXPECT_FALSE(Ped()->stateBit);
    sync.jumping = true;
    Deliver(sync);
    EXPECT_TRUE(Kept(Ped()->settings, "ped_jump_1", {}, 2));
    EXPECT_TRUE(Kept(Ped()->settings, "ped_jump_2", {Int(1)}, 2));
}

TEST_F(RemotePedCalls, ADeadPedIsRevivedByTheThreeStepsOnceItsPlayerLivesAgain) {
    MakePed();
    const int32_t ped = Record().pedHandle;
    EXPECT_TRUE(fixed_calls::NotKept(Ped()->settings, "ped_revive_1")) << "a living ped is not revived";
    // Health 0 kills the ped without reviving it; the revive has to wait for a relay with health
    // again, here 180.
    PlayerSyncData sync = Standing();
    sync.health = 0;
    Deliver(sync);
    EXPECT_TRUE(Ped()->dead);
    EXPECT_TRUE(NotKept(Ped()->settings, "ped_revive_1")) << "a dead player's ped stays dead";

    sync.health = 180;
    const size_t first = Deliver(sync);
    EXPECT_TRUE(Sequence(Calls(),
                         {{0x71BC8E838B9C6035, {Int(ped)}},
                          {0x8FE22675A5A45817, {Int(ped)}},
                          {0xAAA34F8A7CB32098, {Int(ped)}}},
                         first));
    // The health the revive follows is the living player's.
    const size_t revive = fixed_calls::IndexOf(Calls(), 0x71BC8E838B9C6035, first);
    // Walks back from the first revive step to the nearest health call before it. With first at
    // 40, the health call at 43 and the revive at 45, it goes 45, 44, 43 and stops. An index equal
    // to the list's size is stepped back from before anything is read, and the walk ends at first
    // at the latest.
    size_t health = revive;
    while (health > first && (health == Calls().size() || Calls()[health].hash != kSetHealth)) --health;
    EXPECT_TRUE(fixed_calls::CallsFrom(Calls(), health, {{kSetHealth, {Int(ped), Int(180)}}}));
    EXPECT_FALSE(Ped()->dead);
    EXPECT_EQ(Ped()->health, 180);
    for (const char* step : {"ped_revive_1", "ped_revive_2", "ped_revive_3"}) {
        EXPECT_TRUE(Kept(Ped()->settings, step, {}, 1)) << step;
    }
}

TEST_F(RemotePedCalls, TheParachuteObjectIsMadeTurnedFrozenAndSetUpOnce) {
    MakePed();
    PlayerSyncData sync = Standing();
    sync.z = 300.0f;
    sync.parachuteState = 1;
    // Four different values reveal swapped slots. Their squares add up to 0.95, so finding them
    // unchanged also shows that the rotation is passed on without being normalised.
    sync.quaternionX = 0.1f;
    sync.quaternionY = 0.2f;
    sync.quaternionZ = 0.3f;
    sync.quaternionW = 0.9f;
    // The object may take some frames to appear, so the wait ends when the record holds a handle,
    // which the calls after the creation are then matched against.
    const size_t first = Deliver(sync, [&] { return Record().chuteObject != 0; });
    const int32_t chute = Record().chuteObject;
    EXPECT_TRUE(Sequence(Calls(),
                         {{0x509D5878EB39E842, {Int(kParachuteModel), Float(10.0f), Float(20.0f), Float(300.0f), Int(0),
                                                Int(1), Int(0)}},
                          {0x77B21BE7AC540F07, {Int(chute), Float(0.1f), Float(0.2f), Float(0.3f), Float(0.9f)}},
                          {0x428CA6DBD1094446, {Int(chute), Int(1)}},
                          {0x1A9205C1B9EE827F, {Int(chute), Int(0), Int(0)}}},
                         first));
    // A further relay with another parachute state must keep the same object. It is looked up by
    // the first handle, and its set-up must still be counted once.
    sync.parachuteState = 2;
    Deliver(sync);
    const Entity* object = world().find(chute, EntityKind::Object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->model, static_cast<uint32_t>(kParachuteModel));
    EXPECT_TRUE(object->frozen);
    EXPECT_FLOAT_EQ(object->quaternion.x, 0.1f);
    EXPECT_FLOAT_EQ(object->quaternion.y, 0.2f);
    EXPECT_FLOAT_EQ(object->quaternion.z, 0.3f);
    EXPECT_FLOAT_EQ(object->quaternion.w, 0.9f);
    EXPECT_TRUE(Kept(object->settings, "parachute_object_setup", {Int(0), Int(0)}, 1));
}

}  // namespace
