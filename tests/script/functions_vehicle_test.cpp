// Vehicles: creation with the script's heading, removal, every appearance and state setter with
// its record field and named call, the getters, and a removed vehicle that the respawn task
// leaves alone.

#include "rpc_catalogue.h"
#include "script_fixture.h"
#include "world_tasks.h"

namespace {

using Names = std::vector<std::string>;

// Each test starts with player 1 joined and vehicle 0 created through Lua. That creation is
// already Sent()[0], so a test's own calls start at index 1 or at a size noted beforehand. Setters
// are checked in three places: the pool record, the call sent to clients and the Lua getters.
class VehicleTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        AddJoinedPlayer(1, "Ann");
        // Script heading 90 is stored as 360 - 90 = 270. The colours 1 and 2, respawning switched
        // on and the delay of 5000 are what the creation test looks for.
        ASSERT_EQ(EvalLua("CreateVehicle('dilettante', 0, 0, 70, 90, 1, 2, true, 5000)"), "0");
    }
};

TEST_F(VehicleTest, CreationStoresTheGamesHeadingAndTheRespawnSettings) {
    const Vehicle& vehicle = vehiclePool[0];
    EXPECT_TRUE(vehicle.used);
    EXPECT_EQ(vehicle.modelName, "dilettante");
    EXPECT_EQ(vehicle.heading, 270.0f);
    EXPECT_EQ(vehicle.spawnHeading, 270.0f);
    EXPECT_EQ(vehicle.spawnPosition.z, 70.0f);
    // The countdown starts at the full respawn delay.
    EXPECT_EQ(vehicle.respawnCountdownMs, 5000);
    EXPECT_EQ(vehicle.respawnDelay, 5000);
    EXPECT_TRUE(vehicle.respawnEnabled);
    ASSERT_EQ(SentNamesAndTargets(), Names{"CreateVehicle all"});
    EXPECT_EQ(Sent()[0].reliability, net::RELIABLE_ORDERED);
    EXPECT_EQ(Sent()[0].priority, net::HIGH_PRIORITY);
    const auto created = Sent()[0].As<rpc::CreateVehicle>();
    EXPECT_EQ(created.vehicle, 0);
    EXPECT_EQ(created.modelName, "dilettante");
    EXPECT_EQ(created.z, 70.0f);
    EXPECT_EQ(created.heading, 270.0f);
    EXPECT_EQ(created.primaryColor, 1);
    EXPECT_EQ(created.secondaryColor, 2);
    EXPECT_TRUE(created.respawnEnabled);
    EXPECT_EQ(created.respawnDelay, 5000);
    // The getter turns the heading back, 360 - 270 = 90, so a script reads what it wrote.
    EXPECT_EQ(EvalLua("GetVehicleHeading(0)"), "90.0");

    // The heading is worked out in double precision before it becomes a float.
    Run("CreateVehicle('adder', 0, 0, 0, 0.1, 0, 0, false, 0)");
    // The expected value is rounded once, after the subtraction, just as the code under test has
    // to do it.
    EXPECT_EQ(vehiclePool[1].heading, static_cast<float>(360.0 - 0.1));
}

TEST_F(VehicleTest, TheHundredAndFirstIsMinusOneAndSendsNothing) {
    // Starts at 1 because SetUp already took slot 0.
    for (int expected = 1; expected < kMaxVehicles; ++expected) {
        ASSERT_EQ(EvalLua("CreateVehicle('adder', 0, 0, 0, 0, 0, 0, false, 0)"), std::to_string(expected));
    }
    const size_t from = Sent().size();
    EXPECT_EQ(EvalLua("CreateVehicle('adder', 0, 0, 0, 0, 0, 0, false, 0)"), "-1");
    EXPECT_EQ(Sent().size(), from);
    // The pool has more records than the ids handed out, and creation must not spill over into
    // that tail.
    for (int32_t slot = kMaxVehicles; slot < kVehiclePoolSize; ++slot) EXPECT_FALSE(vehiclePool[slot].used);
}

TEST_F(VehicleTest, ANewVehicleInARemovedSlotKeepsOnlyThePlate) {
    // Gives every field checked below a value that differs from its default, so anything left over
    // would show.
    Run("SetVehicleNumberPlate(0, 'OLDCAR')\nSetVehicleNumberPlateType(0, 3)\nSetVehicleMod(0, 11, 2)\n"
        "SetVehicleLivery(0, 4)\nSetVehicleColor(0, 1, 2, 30)\nSetVehicleCustomColor(0, 2, 9, 8, 7)\n"
        "SetVehicleExtra(0, 2, true)\nSetVehicleEngineHealth(0, 200)\nSetVehicleEngineState(0, true)\n"
        "SetVehicleDoorsLockedForPlayers(0, 2)");
    const size_t from = Sent().size();
    Run("RemoveVehicle(0)");
    ASSERT_EQ(SentNamesAndTargets(from), Names{"RemoveVehicle all"});
    const auto removed = Sent()[from].As<rpc::RemoveVehicle>();
    EXPECT_EQ(removed.vehicle, 0);
    EXPECT_TRUE(removed.removedForGood);
    EXPECT_FALSE(vehiclePool[0].used);
    // Removal itself clears these fields, before any new vehicle takes the slot.
    EXPECT_TRUE(vehiclePool[0].mods.empty());
    EXPECT_EQ(vehiclePool[0].livery, -1);
    EXPECT_FALSE(vehiclePool[0].customSecondary);

    EXPECT_EQ(EvalLua("CreateVehicle('adder', 5, 5, 5, 0, 7, 8, false, 0)"), "0");
    // Slot 0 was the lowest free one and is used again. Everything but the plate and its type is
    // back at the default or comes from the new creation: engine health went from 200 to 1000, and
    // the primary colour is the 7 just passed.
    const Vehicle& fresh = vehiclePool[0];
    EXPECT_EQ(fresh.numberPlate, "OLDCAR");
    EXPECT_EQ(fresh.plateType, 3);
    EXPECT_TRUE(fresh.mods.empty());
    EXPECT_EQ(fresh.livery, -1);
    EXPECT_EQ(fresh.primaryPaintType, 0);
    EXPECT_EQ(fresh.customSecondaryRgb.red, 0);
    EXPECT_FALSE(fresh.extras[2].present);
    EXPECT_EQ(fresh.engineHealth, 1000);
    // -1 means that no script has set the engine state; setting it stores 0 or 1.
    EXPECT_EQ(fresh.engineStateSet, -1);
    EXPECT_EQ(fresh.doorsLocked, 0);
    EXPECT_EQ(fresh.primaryColor, 7);

    // An id never given out frees nothing and is still removed on the clients.
    Run("RemoveVehicle(7)");
    EXPECT_EQ(Sent().back().As<rpc::RemoveVehicle>().vehicle, 7);
    EXPECT_TRUE(vehiclePool[0].used);
    // Counted after the RemoveVehicle(7) above, which did send a call.
    const size_t quiet = Sent().size();
    Run("RemoveVehicle(2^32)");  // would be vehicle 0 in a 32-bit field
    EXPECT_EQ(Sent().size(), quiet);
    EXPECT_TRUE(vehiclePool[0].used);
}

TEST_F(VehicleTest, ARemovedVehicleDoesNotComeBackThroughTheRespawnTask) {
    Run("CreateVehicle('adder', 1, 2, 3, 0, 0, 0, true, 0)");
    // An engine health of 0 makes both vehicles due for a respawn.
    vehiclePool[0].engineHealth = 0;
    vehiclePool[1].engineHealth = 0;
    // The first pass only marks a wrecked vehicle as pending and the respawn follows in a later
    // pass. Vehicle 0 is removed between the two.
    UpdateVehicleRespawns();  // both marked
    ASSERT_TRUE(vehiclePool[0].respawnPending);
    Run("RemoveVehicle(0)");
    const size_t from = Sent().size();
    for (int pass = 0; pass < 3; ++pass) UpdateVehicleRespawns();
    // Without this the loop below could pass with nothing to look at.
    ASSERT_GT(Sent().size(), from);  // vehicle 1 did come back
    for (size_t i = from; i < Sent().size(); ++i) {
        // The calls sent by the task have different types, but each payload starts with the
        // vehicle id as a 32-bit integer, so the id can be read without knowing the type.
        BitStream in(Sent()[i].payload.data(), Sent()[i].payload.size());
        int32_t vehicle = -1;
        ASSERT_TRUE(in.ReadInt32(vehicle));
        EXPECT_EQ(vehicle, 1) << Sent()[i].name;
    }
    EXPECT_FALSE(vehiclePool[0].used);

    // Nor through the next vehicle in its slot.
    Run("CreateVehicle('banshee', 0, 0, 0, 0, 0, 0, true, 0)");
    const size_t created = Sent().size();
    // A pending mark left by the old vehicle would make this pass respawn the new, undamaged one.
    // Vehicle 1 is already back, so the pass has nothing to send.
    UpdateVehicleRespawns();
    EXPECT_EQ(Sent().size(), created);
    EXPECT_FALSE(vehiclePool[0].respawnPending);
}

// One row of the setter table: the Lua call to run, the call the clients must get, and an
// expression that reads the result back. A check of plain "true" always passes, so such a row
// tests only what is sent.
struct SetterCase {
    const char* call;
    const char* name;
    net::PacketPriority priority;
    std::vector<int32_t> fields;  // the payload's 32-bit fields after the vehicle id
    const char* check;            // a Lua expression true afterwards, or a record check below
};

// Inherits SetUp, so each row runs against a newly created vehicle 0 and rows cannot affect one
// another.
class VehicleSetterTest : public VehicleTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(VehicleSetterTest, StoresAndTellsEveryClient) {
    const SetterCase& c = GetParam();
    const size_t from = Sent().size();
    Run(c.call);
    // Comparing the whole list also proves that the setter sent exactly one call.
    ASSERT_EQ(SentNamesAndTargets(from), Names{std::string(c.name) + " all"});
    const SentCall& call = Sent()[from];
    EXPECT_EQ(call.priority, c.priority);
    EXPECT_EQ(call.reliability, net::RELIABLE_ORDERED);
    // Reads the raw payload instead of a decoded struct, so the order of the fields on the wire is
    // checked as well: vehicle id first, then the row's fields.
    BitStream in(call.payload.data(), call.payload.size());
    int32_t vehicle = -1;
    ASSERT_TRUE(in.ReadInt32(vehicle));
    EXPECT_EQ(vehicle, 0);
    for (int32_t expected : c.fields) {
        int32_t field = 0;
        ASSERT_TRUE(in.ReadInt32(field));
        EXPECT_EQ(field, expected);
    }
    EXPECT_EQ(EvalLua(c.check), "true");
}

// The call names must match the spelling clients listen for, SetVehcicleEngineHealth included. A
// health of 650.5 has no integer form and is stored and sent as 0, while -40 goes through
// unchanged. Tests are named by index because a Lua call holds characters that a test name may
// not.
INSTANTIATE_TEST_SUITE_P(
    Setters, VehicleSetterTest,
    ::testing::Values(
        SetterCase{"SetVehicleColor(0, 1, 3, 44)", "SetVehicleColor", net::LOW_PRIORITY, {1, 3, 44},
                   "true"},
        SetterCase{"SetVehicleCustomColor(0, 2, 255, 10, 5)", "SetVehicleCustomColor", net::LOW_PRIORITY,
                   {2, 255, 10, 5}, "true"},
        SetterCase{"SetVehicleMod(0, 11, 3)", "SetVehicleMod", net::LOW_PRIORITY, {11, 3}, "GetVehicleLivery(0) == -1"},
        // The livery's mod type travels as the livery, as a newcomer gets it.
        SetterCase{"SetVehicleMod(0, 48, 3)", "SetVehicleLivery", net::HIGH_PRIORITY, {3}, "GetVehicleLivery(0) == 3"},
        SetterCase{"SetVehicleEngineHealth(0, 650)", "SetVehcicleEngineHealth", net::HIGH_PRIORITY, {650},
                   "GetVehicleEngineHealth(0) == 650"},
        SetterCase{"SetVehicleEngineHealth(0, 650.5)", "SetVehcicleEngineHealth", net::HIGH_PRIORITY, {0},
                   "GetVehicleEngineHealth(0) == 0"},
        SetterCase{"SetVehicleFuelTankHealth(0, -40)", "SetVehicleFuelTankHealth", net::HIGH_PRIORITY, {-40},
                   "GetVehicleFuelTankHealth(0) == -40"},
        SetterCase{"SetVehicleDoorsLockedForPlayers(0, 2)", "SetVehicleDoorsLockedForPlayer", net::HIGH_PRIORITY, {2},
                   "true"},
        SetterCase{"SetVehicleLivery(0, 5)", "SetVehicleLivery", net::HIGH_PRIORITY, {5}, "GetVehicleLivery(0) == 5"},
        SetterCase{"SetVehicleNumberPlateType(0, 4)", "SetVehiclePlate", net::HIGH_PRIORITY, {4}, "true"}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST_F(VehicleTest, SettersLeaveTheirMarkInTheRecord) {
    // The order matters: layer 1 gets its custom colour before its plain one, and mod 11 is set
    // twice so that the later value must win.
    Run("SetVehicleCustomColor(0, 1, 255, 0, 0)\nSetVehicleColor(0, 1, 0, 12)\nSetVehicleColor(0, 2, 3, 13)\n"
        "SetVehicleMod(0, 11, 3)\nSetVehicleMod(0, 11, 4)\nSetVehicleMod(0, 48, 2)\n"
        "SetVehicleDoorsLockedForPlayers(0, 2)\n"
        "SetVehicleNumberPlateType(0, 4)\nSetVehicleEngineState(0, 0)\nSetVehicleExtra(0, 8, true)\n"
        "SetVehicleExtra(0, 0, false)");
    const Vehicle& vehicle = vehiclePool[0];
    // A plain colour clears the layer's custom flag and leaves its RGB values.
    EXPECT_FALSE(vehicle.customPrimary);
    EXPECT_EQ(vehicle.customPrimaryRgb.red, 255);
    EXPECT_EQ(vehicle.primaryColor, 12);
    EXPECT_EQ(vehicle.primaryPaintType, 0);
    EXPECT_EQ(vehicle.secondaryColor, 13);
    EXPECT_EQ(vehicle.secondaryPaintType, 3);
    // Mod type 48 is kept among the mods and also sets the livery, checked next.
    EXPECT_EQ(vehicle.mods, (std::map<int32_t, int32_t>{{11, 4}, {48, 2}}));
    EXPECT_EQ(vehicle.livery, 2);
    EXPECT_EQ(vehicle.doorsLocked, 2);
    EXPECT_EQ(vehicle.plateType, 4);
    EXPECT_TRUE(vehicle.engineOn);  // 0 is true for a boolean argument
    EXPECT_EQ(vehicle.engineStateSet, 1);
    EXPECT_TRUE(vehicle.extras[8].present);
    EXPECT_TRUE(vehicle.extras[8].on);
    EXPECT_TRUE(vehicle.extras[0].present);
    EXPECT_FALSE(vehicle.extras[0].on);
    EXPECT_EQ(EvalLua("GetVehicleExtra(0, 8)"), "true");
    EXPECT_EQ(EvalLua("GetVehicleExtra(0, 0)"), "false");
    // Extra 5 is in range but was never set, which reads as false and not as no value.
    EXPECT_EQ(EvalLua("GetVehicleExtra(0, 5)"), "false");

    Run("SetVehicleEngineState(0, false)");
    EXPECT_EQ(EvalLua("GetVehicleEngineState(0)"), "false");
    // An engine switched off by script is 0, which differs from the -1 of one never set.
    EXPECT_EQ(vehicle.engineStateSet, 0);
    EXPECT_FALSE(Sent().back().As<rpc::SetVehicleEngineState>().on);
}

TEST_F(VehicleTest, APlateIsCutToEightBytes) {
    // Vehicle 1 does not exist, so its plate must not be sent. That is why a single call is
    // expected after the creation.
    Run("SetVehicleNumberPlate(0, 'ABCDEFGHIJ')\nSetVehicleNumberPlate(1, 'FREE')");
    EXPECT_EQ(vehiclePool[0].numberPlate, "ABCDEFGH");
    ASSERT_EQ(SentNamesAndTargets(1), Names{"SetVehicleNumberPlate all"});
    EXPECT_EQ(Sent()[1].priority, net::LOW_PRIORITY);
    EXPECT_EQ(Sent()[1].As<rpc::SetVehicleNumberPlate>().plateText, "ABCDEFGH");
    // Percent signs must reach the clients as ordinary text and never be taken as a format.
    Run("SetVehicleNumberPlate(0, '%s%n')");
    EXPECT_EQ(Sent().back().As<rpc::SetVehicleNumberPlate>().plateText, "%s%n");
}

TEST_F(VehicleTest, ModTypesAndExtrasOutsideTheirRangesAreWarnedAboutAndNotSent) {
    ClearLog();
    const size_t from = Sent().size();
    // The ranges include both ends, 0-48 for mods and 0-8 for extras. Cut to 32 bits, 2^32 would
    // be extra 0 and 2^32 + 1 would be mod 1, both valid, so the check has to see the full number.
    Run("SetVehicleMod(0, 49, 1)\nSetVehicleMod(0, -1, 1)\nSetVehicleExtra(0, 9, true)\nSetVehicleExtra(0, 10, true)\n"
        "SetVehicleExtra(0, -1, true)\nSetVehicleExtra(0, 2^32, true)\nSetVehicleMod(0, 2^32 + 1, 1)");
    EXPECT_EQ(Sent().size(), from);
    EXPECT_TRUE(vehiclePool[0].mods.empty());
    // Each call gives its trace line and then its warning. The warning prints the number as the
    // script gave it, 4294967296 and not 0, and calls an extra a modType too.
    EXPECT_EQ(LogLines(), (Names{"[Debug] SetVehicleMod() was called with 3 arguments ",
                                 "[WARNING] SetVehicleMod() used modType 49 when should be 0-48 ",
                                 "[Debug] SetVehicleMod() was called with 3 arguments ",
                                 "[WARNING] SetVehicleMod() used modType -1 when should be 0-48 ",
                                 "[Debug] SetVehicleExtra() was called with 3 arguments ",
                                 "[WARNING] SetVehicleExtra() used modType 9 when should be 0-8 ",
                                 "[Debug] SetVehicleExtra() was called with 3 arguments ",
                                 "[WARNING] SetVehicleExtra() used modType 10 when should be 0-8 ",
                                 "[Debug] SetVehicleExtra() was called with 3 arguments ",
                                 "[WARNING] SetVehicleExtra() used modType -1 when should be 0-8 ",
                                 "[Debug] SetVehicleExtra() was called with 3 arguments ",
                                 "[WARNING] SetVehicleExtra() used modType 4294967296 when should be 0-8 ",
                                 "[Debug] SetVehicleMod() was called with 3 arguments ",
                                 "[WARNING] SetVehicleMod() used modType 4294967297 when should be 0-48 "}));
    // An extra outside the range gives no value at all, unlike an unset one inside it, which gives
    // false.
    for (const char* extra : {"9", "-1", "2^40"}) {
        EXPECT_EQ(EvalLua(std::string("select('#', GetVehicleExtra(0, ") + extra + "))"), "0") << extra;
    }
}

TEST_F(VehicleTest, ColoursTakeLayerOneOrTwoAndAnyRecordHandedOut) {
    ClearLog();
    // Layer 2^32 + 1 would pass as layer 1 if it were cut to 32 bits before the check.
    Run("SetVehicleColor(0, 3, 0, 5)\nSetVehicleCustomColor(0, 2^32 + 1, 1, 2, 3)");
    // Only the creation from SetUp has been sent.
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(LogLines(), (Names{"[Debug] SetVehicleColor() was called with 4 arguments ",
                                 "[Debug] SetVehicleColor() 'layer' argument incorectly used, must be 1 or 2 ",
                                 "[Debug] SetVehicleCustomColor() was called with 5 arguments ",
                                 "[Debug] SetVehicleCustomColor() 'layer' argument incorectly used, must be 1 or 2 "}));
    // Free record 5 is written and told; records beyond the hundred handed out are not.
    Run("SetVehicleColor(5, 1, 0, 5)\nSetVehicleCustomColor(5, 2, 1, 2, 3)");
    EXPECT_EQ(SentNamesAndTargets(1), (Names{"SetVehicleColor all", "SetVehicleCustomColor all"}));
    EXPECT_EQ(vehiclePool[5].primaryColor, 5);
    EXPECT_TRUE(vehiclePool[5].customSecondary);
    // 100 is the first id past those handed out. Neither it nor 149 or -1 may be written or sent,
    // so the count stays at three: the creation and the two calls for record 5.
    Run("SetVehicleColor(100, 1, 0, 5)\nSetVehicleCustomColor(149, 1, 1, 2, 3)\nSetVehicleColor(-1, 1, 0, 5)");
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_EQ(vehiclePool[100].primaryColor, 0);
}

TEST_F(VehicleTest, AFreeVehicleIsLeftAloneAndItsGettersGiveNothing) {
    const size_t from = Sent().size();
    // Covers a free slot, ids on both sides of the range and 2^40, whose low 32 bits are 0 and
    // would hit the living vehicle 0.
    Run("SetVehicleNumberPlate(3, 'X')\nSetVehicleMod(3, 1, 1)\nSetVehicleEngineHealth(3, 1)\n"
        "SetVehicleFuelTankHealth(100, 1)\nSetVehicleEngineState(-1, true)\nSetVehicleDoorsLockedForPlayer(3, 1, 2)\n"
        "SetVehicleDoorsLockedForPlayers(3, 1)\nSetVehicleLivery(3, 1)\nSetVehicleExtra(3, 1, true)\n"
        "SetVehicleNumberPlateType(2^40, 1)");
    EXPECT_EQ(Sent().size(), from);
    // The free record still holds its default plate.
    EXPECT_EQ(vehiclePool[3].numberPlate, "Drovak");
    for (const char* getter : {"GetVehicleEngineHealth(3)", "GetVehicleFuelTankHealth(3)", "GetVehicleEngineState(3)",
                               "GetVehicleLivery(100)", "GetVehicleExtra(3, 1)", "GetVehicleLivery(-1)"}) {
        EXPECT_EQ(EvalLua(std::string("select('#', ") + getter + ")"), "0") << getter;
    }
    // The heading getter differs from those above: for a free vehicle it returns the number 0.0
    // and not nothing.
    EXPECT_EQ(EvalLua("GetVehicleHeading(3)"), "0.0");
}

TEST_F(VehicleTest, DoorsLockedForOnePlayerGoToHimAndAreNotStored) {
    Run("SetVehicleDoorsLockedForPlayer(0, 1, 2)");
    // Each entry is the call's name and its target, here player 1 instead of all.
    ASSERT_EQ(SentNamesAndTargets(1), Names{"SetVehicleDoorsLockedForPlayer 1"});
    const auto locked = Sent()[1].As<rpc::SetVehicleDoorsLockedForPlayer>();
    EXPECT_EQ(locked.vehicle, 0);
    EXPECT_EQ(locked.lockState, 2);
    // The record holds only the lock state meant for everyone, which this call leaves at 0.
    EXPECT_EQ(vehiclePool[0].doorsLocked, 0);
    // No player carries these ids: nobody hears of it.
    Run("SetVehicleDoorsLockedForPlayer(0, 7, 2)\nSetVehicleDoorsLockedForPlayer(0, -1, 2)\n"
        "SetVehicleDoorsLockedForPlayer(0, 2^32 + 1, 2)");
    // The count is the creation and the one call to player 1. Id 2^32 + 1 would reach him again if
    // it were cut to 32 bits.
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(VehicleTest, TraceLinesNameTheHeadingAndPlateTypeFunctionsAsTheLogKnowsThem) {
    ClearLog();
    Run("GetVehicleHeading(0)\nSetVehicleNumberPlateType(0, 1)\nGetVehicleExtra(0, 1)");
    // The log uses other names than the script for two of these: GetVehicleHeading is traced as
    // GetVehiclePos, and SetVehicleNumberPlateType as SetVehiclePlate.
    EXPECT_EQ(LogLines(), (Names{"[Debug] GetVehiclePos() was called with 1 arguments ",
                                 "[Debug] SetVehiclePlate() was called with 2 arguments ",
                                 "[Debug] GetVehicleExtra() was called with 2 arguments "}));
}

}  // namespace
