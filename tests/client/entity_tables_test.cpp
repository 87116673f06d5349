/*
 * Checks the limits of the client's entity tables. The bound tests feed ids to RaiseBound and turn
 * the result into a loop end with BoundEnd or BoundEndInclusive, so together they cover the path
 * from a new id to the records a loop visits. The remaining tests try ids on both sides of each
 * table's edge and read the starting values of the global tables.
 */
#include "entity_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(TableBounds, RiseToOnePastTheHighestIdAndNeverPastTheTable) {
    const struct {
        int32_t bound, id, tableSize, expected;
    } cases[] = {
        {1, 0, kMaxClientPlayers, 1},
        {1, 7, kMaxClientPlayers, 8},
        {8, 5, kMaxClientPlayers, 8},  // a lower id leaves it
        {1, 149, kMaxClientPlayers, 150},
        {1, 150, kMaxClientPlayers, 1},  // outside the table: ignored
        {1, -1, kMaxClientPlayers, 1},
        {1, 124, kMaxClientVehicles, 125},
        {125, 124, kMaxClientVehicles, 125},
        {1, 125, kMaxClientVehicles, 1},
        {1, 399, kMaxClientObjects, 400},
        {1, 400, kMaxClientObjects, 1},
    };
    // The message repeats the inputs of the row, because a failure inside the loop would otherwise
    // show only the two results.
    for (const auto& c : cases) {
        EXPECT_EQ(RaiseBound(c.bound, c.id, c.tableSize), c.expected)
            << "bound " << c.bound << ", id " << c.id << ", table " << c.tableSize;
    }
}

TEST(TableBounds, PlayersZeroOneAndSevenAreAllVisited) {
    TableBounds bounds;
    // Each result is fed back as the next bound: 1 stays 1 for id 0, becomes 2 for id 1 and 8 for
    // id 7.
    for (int32_t id : {0, 1, 7}) bounds.playerBound = RaiseBound(bounds.playerBound, id, kMaxClientPlayers);
    EXPECT_EQ(bounds.playerBound, 8);
    EXPECT_EQ(BoundEnd(bounds.playerBound, kMaxClientPlayers), 8);
}

TEST(TableBounds, LoopsThatVisitTheBoundItselfStopAtTheLastRecord) {
    // A loop that also visits its bound needs an end one higher, so 1 gives 2. At 125 that would
    // be 126, past the last vehicle, so the end stays at 125.
    EXPECT_EQ(BoundEndInclusive(1, kMaxClientVehicles), 2);
    EXPECT_EQ(BoundEndInclusive(124, kMaxClientVehicles), 125);
    EXPECT_EQ(BoundEndInclusive(125, kMaxClientVehicles), 125);
    EXPECT_EQ(BoundEnd(125, kMaxClientVehicles), 125);
    // A bound above the table size is cut to it, even though RaiseBound would not have produced
    // it.
    EXPECT_EQ(BoundEnd(500, kMaxClientVehicles), 125);
}

TEST(TableBounds, StartAtOne) {
    const TableBounds bounds;
    EXPECT_EQ(bounds.playerBound, 1);
    EXPECT_EQ(bounds.vehicleMark, 1);
    EXPECT_EQ(bounds.objectMark, 1);
}

TEST(EntityIds, NameARecordOnlyWithinTheirTable) {
    EXPECT_TRUE(IsValidPlayerId(0));
    EXPECT_TRUE(IsValidPlayerId(149));
    EXPECT_FALSE(IsValidPlayerId(150));
    EXPECT_FALSE(IsValidPlayerId(-1));
    EXPECT_TRUE(IsValidVehicleId(124));
    EXPECT_FALSE(IsValidVehicleId(125));
    EXPECT_TRUE(IsValidObjectId(399));
    EXPECT_FALSE(IsValidObjectId(400));
    EXPECT_TRUE(IsValidCheckpointId(99));
    EXPECT_FALSE(IsValidCheckpointId(100));
    EXPECT_FALSE(IsValidCheckpointId(-1));
}

TEST(EntityRecords, StartEmptyWithTheirMarkers) {
    // The tables are globals shared by every test in the program, so these starting values hold
    // only while tests that fill records put them back. Reading the last records also shows that
    // the defaults reach the end of each table.
    const ClientPlayer& player = ClientPlayers[149];
    EXPECT_EQ(player.name, "~r~Error ~w~NoName");
    EXPECT_EQ(player.chuteState, -1);
    EXPECT_EQ(player.vehicleId, -1);
    EXPECT_EQ(player.components[10].drawable, -1);
    EXPECT_EQ(player.props[2].drawable, -1);
    EXPECT_EQ(player.headOverlays[11].index, -1);
    EXPECT_EQ(player.headBlend.shapeFirst, -1);
    EXPECT_EQ(player.eyeColour, -1);
    EXPECT_TRUE(player.visible);
    EXPECT_FALSE(player.active);

    const ClientVehicle& vehicle = ClientVehicles[124];
    EXPECT_EQ(vehicle.id, -1);
    EXPECT_EQ(vehicle.healthA, 1000);
    EXPECT_EQ(vehicle.healthB, 1000);
    EXPECT_EQ(vehicle.driverId, -1);
    EXPECT_FALSE(vehicle.created);

    EXPECT_EQ(ClientCheckpoints[99].id, -1);
    EXPECT_FLOAT_EQ(ClientCheckpoints[99].heightA, 5.0f);
    EXPECT_FLOAT_EQ(ClientCheckpoints[99].heightB, 5.0f);
    EXPECT_FALSE(ClientObjects[399].active);
    EXPECT_FALSE(ClientPickups[99].active);
    EXPECT_FALSE(ClientBlips[99].used);
}

}  // namespace
