// Pickups: shown player by player, shown again to their viewers when the model or respawn time
// changes, and a reused slot that starts from the defaults.

#include "rpc_catalogue.h"
#include "script_fixture.h"
#include "server_network.h"

namespace {

using Names = std::vector<std::string>;

// These tests follow a pickup from creation through showing, changing and hiding to removal.
// Showing it records the player as a viewer, and a later change of model or respawn time is sent
// as a hide and a new show to those viewers. Position and rotation go to everybody at once, while
// a scale is merely stored. Every test starts with pickup 0 already created by SetUp and with
// players 0 and 3 joined.
class PickupTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        AddJoinedPlayer(0, "Ann");
        AddJoinedPlayer(3, "Bob");
        // Creating a pickup sends nothing, so the tests can count Sent() from index 0.
        ASSERT_EQ(EvalLua("CreatePickup()"), "0");
    }
};

TEST_F(PickupTest, AModelChangeReachesItsViewersOnly) {
    Run("SetPickupModel(0, 'prop_money_bag_01')\nSetPickupPosition(0, 1, 2, 3)\nSetPickupRotation(0, 0, 0, 90)\n"
        "SetPickupScale(0, 2, 2, 2)\nSetPickupRespawnTime(0, 30000)");
    const size_t from = Sent().size();  // the position and rotation went to everybody
    Run("ShowPickupForPlayer(0, 3)");
    ASSERT_EQ(SentNamesAndTargets(from), Names{"ShowPickupForPlayer 3"});
    EXPECT_EQ(Sent()[from].reliability, net::RELIABLE_SEQUENCED);
    const auto shown = Sent()[from].As<rpc::ShowPickupForPlayer>();
    EXPECT_EQ(shown.pickup, 0);
    // A single call carries everything set so far, including the scale and respawn time that no
    // earlier call had told the clients.
    EXPECT_EQ(shown.modelName, "prop_money_bag_01");
    EXPECT_EQ(shown.x, 1.0f);
    EXPECT_EQ(shown.z, 3.0f);
    EXPECT_EQ(shown.rotationZ, 90.0f);
    EXPECT_EQ(shown.scaleY, 2.0f);
    EXPECT_EQ(shown.respawnTimeMs, 30000);

    struct Case {
        const char* change;
        std::string model;
        int32_t respawnTime;
    };
    // The cases build on each other: the second expects the model set by the first, so their order
    // matters.
    const Case cases[] = {
        {"SetPickupModel(0, 'prop_armour_pickup')", "prop_armour_pickup", 30000},
        {"SetPickupRespawnTime(0, 5000)", "prop_armour_pickup", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const size_t changed = Sent().size();
        Run(c.change);
        // The hide has to come before the show. Player 0 has not been shown the pickup yet and
        // gets neither.
        ASSERT_EQ(SentNamesAndTargets(changed), (Names{"HidePickupForPlayer 3", "ShowPickupForPlayer 3"}));
        EXPECT_EQ(Sent()[changed].reliability, net::RELIABLE_SEQUENCED);
        EXPECT_EQ(Sent()[changed + 1].reliability, net::RELIABLE_SEQUENCED);
        const auto again = Sent()[changed + 1].As<rpc::ShowPickupForPlayer>();
        EXPECT_EQ(again.modelName, c.model);
        EXPECT_EQ(again.respawnTimeMs, c.respawnTime);
    }

    // A new scale waits for the next showing.
    const size_t scaled = Sent().size();
    Run("SetPickupScale(0, 0.5, 0.5, 0.5)");
    EXPECT_EQ(Sent().size(), scaled);
    Run("ShowPickupForPlayer(0, 0)");
    // Since the scale change sent nothing, index scaled is the first call of this showing, and it
    // already carries 0.5.
    ASSERT_EQ(SentNamesAndTargets(scaled), Names{"ShowPickupForPlayer 0"});
    EXPECT_EQ(Sent()[scaled].As<rpc::ShowPickupForPlayer>().scaleX, 0.5f);
}

TEST_F(PickupTest, AViewerStaysUntilHiddenAsOftenAsShown) {
    // Two shows and one hide leave one of the player's two entries among the viewers. If showing
    // again did not count, the single hide would end his viewing and the model change below would
    // reach nobody.
    Run("ShowPickupForPlayer(0, 0)\nShowPickupForPlayer(0, 0)\nHidePickupForPlayer(0, 0)");
    EXPECT_EQ(SentNamesAndTargets(),
              (Names{"ShowPickupForPlayer 0", "ShowPickupForPlayer 0", "HidePickupForPlayer 0"}));
    EXPECT_EQ(Sent()[2].reliability, net::RELIABLE_SEQUENCED);
    const size_t from = Sent().size();
    Run("SetPickupModel(0, 'x')");
    EXPECT_EQ(SentNamesAndTargets(from), (Names{"HidePickupForPlayer 0", "ShowPickupForPlayer 0"}));
}

TEST_F(PickupTest, RotationIsStoredAndToldToEverybody) {
    EXPECT_EQ(EvalLua("SetPickupRotation(0, 10, 20, 30.5)"), "true");
    // Nobody has been shown the pickup, yet its rotation is sent to all, unlike a model change.
    ASSERT_EQ(SentNamesAndTargets(), Names{"SetRotation all"});
    EXPECT_EQ(Sent()[0].reliability, net::RELIABLE_ORDERED);
    const auto rotation = Sent()[0].As<rpc::SetRotation>();
    EXPECT_EQ(rotation.kind, 4);
    EXPECT_EQ(rotation.id, 0);
    EXPECT_EQ(rotation.x, 10.0f);
    EXPECT_EQ(rotation.z, 30.5f);
    EXPECT_EQ(EvalLua("table.concat({GetPickupRotation(0)}, ' ')"), "10.0 20.0 30.5");

    ClearLog();
    EXPECT_EQ(EvalLua("SetPickupRotation(1, 1, 2, 3)"), "false");
    EXPECT_EQ(EvalLua("select('#', GetPickupRotation(1))"), "0");
    EXPECT_EQ(EvalLua("select('#', GetPickupRotation(-1))"), "0");
    EXPECT_EQ(Sent().size(), 1u);
    // The log also holds the trace lines of these calls, so the text is searched instead of
    // compared as a whole.
    EXPECT_NE(LogText().find("[Debug] GetPickupRotation() called with invalid entity of id: 1\n"), std::string::npos)
        << LogText();
    EXPECT_NE(LogText().find("[Debug] GetPickupRotation() called with invalid entity of id: -1\n"), std::string::npos);
}

TEST_F(PickupTest, RemovingHidesFromTheViewersAndTheSlotStartsOver) {
    Run("SetPickupModel(0, 'prop_money_bag_01')\nSetPickupRotation(0, 1, 2, 3)\nSetPickupScale(0, 4, 4, 4)\n"
        "SetPickupRespawnTime(0, 9000)\nSetPickupPosition(0, 5, 6, 7)\nShowPickupForPlayer(0, 3)\n"
        "ShowPickupForPlayer(0, 0)");
    const size_t from = Sent().size();
    Run("RemovePickup(0)");
    // The hides follow the order of the showings, 3 before 0, and not the order of the ids.
    EXPECT_EQ(SentNamesAndTargets(from), (Names{"HidePickupForPlayer 3", "HidePickupForPlayer 0"}));
    EXPECT_FALSE(pickupPool[0].used);

    EXPECT_EQ(EvalLua("CreatePickup()"), "0");
    const Pickup& pickup = pickupPool[0];
    // 500 is the default; the removed pickup had 9000. A value or viewer left from the old pickup
    // would pass to whatever the script creates next in this slot.
    EXPECT_EQ(pickup.respawnTime, 500);
    EXPECT_TRUE(pickup.model.empty());
    EXPECT_TRUE(pickup.viewers.empty());
    EXPECT_EQ(pickup.position.x, 0.0f);
    EXPECT_EQ(pickup.rotation.z, 0.0f);
    EXPECT_EQ(pickup.scale.x, 0.0f);

    const size_t quiet = Sent().size();
    // Slot 5 is free, -1 and 100 lie just outside the pool, and 2^40 fits no 32-bit id.
    Run("RemovePickup(5)\nRemovePickup(-1)\nRemovePickup(100)\nRemovePickup(2^40)");
    EXPECT_EQ(Sent().size(), quiet);
}

TEST_F(PickupTest, FreePickupsAndPlayersWhoHaveNotJoinedAreRefused) {
    playerPool[3].joined = false;
    Run("ShowPickupForPlayer(0, 3)\nShowPickupForPlayer(1, 0)\nShowPickupForPlayer(0, 100)\nHidePickupForPlayer(1, 0)\n"
        "HidePickupForPlayer(0, 3)\nSetPickupModel(1, 'x')\nSetPickupRespawnTime(-1, 5)\nSetPickupScale(100, 1, 1, 1)");
    EXPECT_TRUE(Sent().empty());
    // A refused show must not leave a viewer behind either, or a later model change would send to
    // him.
    EXPECT_TRUE(pickupPool[0].viewers.empty());
    EXPECT_TRUE(pickupPool[1].model.empty());
}

TEST_F(PickupTest, ResendsGoToTheViewersConnectionWhateverTheNames) {
    Run("ShowPickupForPlayer(0, 3)");
    // Renamed, with a lower slot bearing his new name too: he stays the viewer.
    playerPool[3].name = "Robert";
    // A search by name from the lowest slot would now find player 1 and send to the wrong client.
    AddJoinedPlayer(1, "Robert");
    const size_t from = Sent().size();
    Run("SetPickupModel(0, 'x')");
    EXPECT_EQ(SentNamesAndTargets(from), (Names{"HidePickupForPlayer 3", "ShowPickupForPlayer 3"}));

    DropPlayer(3);
    // Taken after the drop, so that calls sent by the leaving itself do not count. From here on,
    // neither the model change nor the removal may address the empty slot.
    const size_t left = Sent().size();
    Run("SetPickupModel(0, 'y')\nRemovePickup(0)");
    EXPECT_EQ(Sent().size(), left);
}

TEST_F(PickupTest, TheHundredAndFirstPickupIsMinusOneAndLogged) {
    // Counting starts at 1 because SetUp already took slot 0.
    for (int expected = 1; expected < kMaxPickups; ++expected) {
        ASSERT_EQ(EvalLua("CreatePickup()"), std::to_string(expected));
    }
    ClearLog();
    EXPECT_EQ(EvalLua("CreatePickup()"), "-1");
    EXPECT_EQ(LogLines(), (Names{"[Debug] CreatePickup() was called with 0 arguments ",
                                 "[Debug] CreatePickup() : Pickup limit was exceeded!"}));
}

TEST_F(PickupTest, TraceLinesBearTheRegisteredNames) {
    ClearLog();
    Run("SetPickupModel(0, 'x')\nSetPickupScale(0, 1, 2, 3)");
    EXPECT_EQ(LogLines(), (Names{"[Debug] SetPickupModel() was called with 2 arguments ",
                                 "[Debug] SetPickupScale() was called with 4 arguments "}));
}

}  // namespace
