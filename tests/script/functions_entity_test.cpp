// Positions, rotations and health by kind word, and the position and rotation functions fixed
// to one kind.

#include <cmath>
#include <limits>

#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Compared whole with the captured output, so its exact spelling and the lack of a line break at
// its end are both part of what the tests check.
constexpr char kInvalidKindWarning[] = "Warning: Invalid ENUM was attempted to be coverted.";

// Each pool gets its occupied slot at a different index: vehicle 0, blip 1, players 2 and 3,
// pickup 4, object 5, checkpoint 6. A function that looked in the wrong pool would therefore meet
// a free slot and fail, so keep the indexes distinct when adding an entity.
class EntityTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        AddJoinedPlayer(2, "Ann");
        // Slot 3 is taken but has not joined: the functions by kind act on it all the same.
        playerPool[3].used = true;
        // AddJoinedPlayer is not used for this slot, so its id and guid are filled in by hand.
        // Tests further down expect calls addressed to player 3, which needs both.
        playerPool[3].id = 3;
        playerPool[3].guid = TestGuid(3);
        vehiclePool[0].used = true;
        objectPool[5].used = true;
        blipPool[1].used = true;
        pickupPool[4].used = true;
        checkpointPool[6].used = true;
    }

    // Runs the source with standard output captured; what it printed there.
    std::string RunCapturingStdout(const std::string& source) {
        // GoogleTest allows one capture at a time, so each start has to be paired with its
        // GetCapturedStdout before the next one begins.
        testing::internal::CaptureStdout();
        Run(source);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(EntityTest, AKindWordInAnyCaseMovesTheEntityForEverybody) {
    // The empty output shows that a mixed-case word is accepted without the invalid-kind warning.
    ASSERT_EQ(RunCapturingStdout("kind = 'Vehicle'\nmoved = SetPosition(kind, 0, 1, 2, 3)"), "");
    EXPECT_EQ(EvalLua("moved"), "true");
    EXPECT_EQ(EvalLua("kind"), "Vehicle");  // the script's own string is left as it was
    EXPECT_EQ(vehiclePool[0].position.y, 2.0f);
    ASSERT_EQ(SentNamesAndTargets(), Names{"SetPosition all"});
    EXPECT_EQ(Sent()[0].reliability, net::RELIABLE_ORDERED);
    const auto moved = Sent()[0].As<rpc::SetPosition>();
    EXPECT_EQ(moved.kind, 1);
    EXPECT_EQ(moved.id, 0);
    EXPECT_EQ(moved.x, 1.0f);
    EXPECT_EQ(moved.z, 3.0f);
    EXPECT_EQ(EvalLua("table.concat({GetPosition('VEHICLE', 0)}, ' ')"), "1.0 2.0 3.0");

    struct Case {
        const char* word;
        int32_t id;
        int32_t kind;
        // Points into the pool instead of holding a copy, so reading it after the call gives the
        // value the call has just stored.
        const Vector3* position;
    };
    const Case cases[] = {
        {"player", 3, 0, &playerPool[3].position},      {"oBjEcT", 5, 2, &objectPool[5].position},
        {"blip", 1, 3, &blipPool[1].position},          {"Pickup", 4, 4, &pickupPool[4].position},
        {"checkpoint", 6, 5, &checkpointPool[6].position},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Number of calls sent before this case, which is also the index of the call the case will
        // add. It is 1 on the first pass, because the vehicle call above is already recorded.
        const size_t from = Sent().size();
        EXPECT_EQ(EvalLua("SetPosition('" + std::string(c.word) + "', " + std::to_string(c.id) + ", 7, 8, 9.5)"),
                  "true");
        EXPECT_EQ(c.position->z, 9.5f);
        ASSERT_EQ(SentNamesAndTargets(from), Names{"SetPosition all"});
        EXPECT_EQ(Sent()[from].As<rpc::SetPosition>().kind, c.kind);
        EXPECT_EQ(Sent()[from].As<rpc::SetPosition>().id, c.id);
    }
}

TEST_F(EntityTest, AWordOutsideTheSixIsWarnedAboutAndRefused) {
    ClearLog();
    EXPECT_EQ(RunCapturingStdout("moved = SetPosition('car', 0, 1, 2, 3)"), kInvalidKindWarning);
    EXPECT_EQ(EvalLua("moved"), "false");
    // The whole log is compared: first the trace with the argument count, whose trailing space is
    // part of the text, then the refusal.
    EXPECT_EQ(LogLines(), (Names{"[Debug] SetPosition() was called with 5 arguments ",
                                 "[Debug] SetPosition() called with invalid entity car"}));
    struct Case {
        const char* call;
        // For the getters, select('#', ...) counts the values returned. "0" means that nothing at
        // all came back, which a script could not tell from a single nil by comparing values.
        const char* result;  // as select('#', ...) or the boolean
        const char* line;
    };
    // The word is logged in lower case ('CAR' appears as car), an empty word leaves the line
    // ending in a space, and the number 5 is taken as the text "5". 'Vehicles' shows that a kind
    // has to match in full, not just by its beginning.
    const Case cases[] = {
        {"select('#', GetPosition('CAR', 0))", "0", "GetPosition() called with invalid entity car"},
        {"SetRotation('', 0, 1, 2, 3)", "false", "SetRotation() called with invalid entity "},
        {"select('#', GetRotation(5, 0))", "0", "GetRotation() called with invalid entity 5"},
        {"SetHealth('Vehicles', 0, 50)", "false",
         "SetHealth() called with invalid entity vehicles or this entity type has no health value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ClearLog();
        // EvalLua is needed here for the call's result, so the capture is opened and closed by
        // hand in each round instead of through RunCapturingStdout.
        testing::internal::CaptureStdout();
        EXPECT_EQ(EvalLua(c.call), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), kInvalidKindWarning);
        // The trace line is in the log too, so the refusal is searched for. The prefix and the
        // line break pin it to a complete line.
        EXPECT_NE(LogText().find(std::string("[Debug] ") + c.line + "\n"), std::string::npos) << LogText();
    }
    // Checked after all the refused calls together: none of them sent anything, and vehicle 0,
    // which several of them named, has not moved.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(vehiclePool[0].position.x, 0.0f);
}

TEST_F(EntityTest, EntitiesThatFailTheirKindsTestAreRefused) {
    ClearLog();
    // The ids cover free slots (vehicle 1, player 4), one past the end of a pool (object 400), a
    // negative number and 2^40, which does not fit in 32 bits. The words are all valid here, so
    // the refusal comes from the id.
    for (const char* call : {"SetPosition('vehicle', 1, 1, 1, 1)", "SetPosition('player', 4, 1, 1, 1)",
                             "SetPosition('object', 400, 1, 1, 1)", "SetRotation('pickup', -1, 1, 1, 1)",
                             "SetPosition('checkpoint', 2^40, 1, 1, 1)", "SetHealth('player', 100, 1)"}) {
        EXPECT_EQ(EvalLua(call), "false") << call;
    }
    EXPECT_TRUE(Sent().empty());
    // "called on" belongs to the trace of an accepted call, such as "SetHealth() called on
    // player". Its absence shows that these calls were turned down before that point.
    EXPECT_EQ(LogText().find("called on"), std::string::npos);
    EXPECT_EQ(EvalLua("select('#', GetPosition('blip', 2))"), "0");
    EXPECT_NE(LogText().find("[Debug] GetPosition() called with invalid entity of id: 2\n"), std::string::npos);
    EXPECT_EQ(EvalLua("select('#', GetRotation('blip', 2))"), "0");
    EXPECT_NE(LogText().find("[Debug] GetRotation() called with invalid entity of id: 2\n"), std::string::npos);
}

TEST_F(EntityTest, APlayerByKindReachesEverybodyButByHisOwnFunctionOnlyHim) {
    EXPECT_EQ(EvalLua("SetPosition('player', 3, 4, 5, 6)"), "true");
    EXPECT_EQ(EvalLua("SetPlayerPosition(3, 7, 8, 9)"), "true");
    EXPECT_EQ(EvalLua("SetPlayerPosition(2, 1, 1, 1)"), "true");
    // The first call goes to everybody, while the two by the player's own function go to that
    // player alone. Player 3 is sent his call although he has not joined.
    EXPECT_EQ(SentNamesAndTargets(), (Names{"SetPosition all", "SetPosition 3", "SetPosition 2"}));
    EXPECT_EQ(Sent()[1].As<rpc::SetPosition>().kind, 0);
    EXPECT_EQ(Sent()[1].As<rpc::SetPosition>().x, 7.0f);
    // The values of the later call come back, so both ways of setting a player's position write
    // the same stored one.
    EXPECT_EQ(EvalLua("table.concat({GetPlayerPosition(3)}, ' ')"), "7.0 8.0 9.0");
}

TEST_F(EntityTest, TheFunctionsFixedToOneKindActOnTheirPoolOnly) {
    struct Case {
        const char* kindName;  // between Set/Get and Position
        int32_t usedId;
        int32_t freeId;
        int32_t kind;
        const Vector3* position;
    };
    // The free ids include the high ends 399 for objects and 99 for checkpoints, so both a gap and
    // the far end of a pool are tried.
    const Case cases[] = {
        {"Vehicle", 0, 1, 1, &vehiclePool[0].position}, {"Object", 5, 399, 2, &objectPool[5].position},
        {"Pickup", 4, 0, 4, &pickupPool[4].position},   {"Checkpoint", 6, 99, 5, &checkpointPool[6].position},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kindName);
        // With "Vehicle" this gives "SetVehiclePosition(", to which the id and the coordinates are
        // added below.
        const std::string set = std::string("Set") + c.kindName + "Position(";
        const std::string get = std::string("Get") + c.kindName + "Position(";
        const size_t from = Sent().size();
        EXPECT_EQ(EvalLua(set + std::to_string(c.usedId) + ", 1.5, 2.5, 3.5)"), "true");
        EXPECT_EQ(c.position->y, 2.5f);
        ASSERT_EQ(SentNamesAndTargets(from), Names{"SetPosition all"});
        EXPECT_EQ(Sent()[from].As<rpc::SetPosition>().kind, c.kind);
        EXPECT_EQ(EvalLua("table.concat({" + get + std::to_string(c.usedId) + ")}, ' ')"), "1.5 2.5 3.5");

        ClearLog();
        EXPECT_EQ(EvalLua(set + std::to_string(c.freeId) + ", 1, 1, 1)"), "false");
        EXPECT_EQ(EvalLua("select('#', " + get + std::to_string(c.freeId) + "))"), "0");
        // One more than before the case: the accepted call was sent and the refused one added
        // nothing.
        EXPECT_EQ(Sent().size(), from + 1);
        // The getter's refusal names the function that was called and the id, so a script's author
        // can find the faulty call from the log.
        EXPECT_NE(LogText().find(std::string("[Debug] Get") + c.kindName +
                                 "Position() called with invalid entity of id: " + std::to_string(c.freeId) + "\n"),
                  std::string::npos)
            << LogText();
    }
    // 400 lies just past 399, which the table used as a free slot. Being outside the pool gives
    // the same message as being free.
    ClearLog();
    EXPECT_EQ(EvalLua("select('#', GetObjectPosition(400))"), "0");
    EXPECT_NE(LogText().find("[Debug] GetObjectPosition() called with invalid entity of id: 400\n"), std::string::npos);
}

TEST_F(EntityTest, AnObjectsRotationComesBackAsTheScriptGaveIt) {
    EXPECT_EQ(EvalLua("SetRotation('object', 5, 10, 20, 30)"), "true");
    // The input 10, 20, 30 is stored as x = 30, y = 10, z = 20. The getters undo this order and
    // the sent call carries the script's own, so code that reads the pool directly must allow for
    // the shuffle.
    EXPECT_EQ(objectPool[5].rotation.x, 30.0f);  // kept as z, x, y
    EXPECT_EQ(objectPool[5].rotation.y, 10.0f);
    EXPECT_EQ(EvalLua("table.concat({GetRotation('object', 5)}, ' ')"), "10.0 20.0 30.0");
    EXPECT_EQ(EvalLua("table.concat({GetObjectRotation(5)}, ' ')"), "10.0 20.0 30.0");
    ASSERT_EQ(SentNamesAndTargets(), Names{"SetRotation all"});
    const auto turned = Sent()[0].As<rpc::SetRotation>();
    EXPECT_EQ(turned.kind, 2);
    EXPECT_EQ(turned.x, 10.0f);
    EXPECT_EQ(turned.z, 30.0f);

    EXPECT_EQ(EvalLua("SetObjectRotation(5, 1, 2, 3)"), "true");
    EXPECT_EQ(EvalLua("table.concat({GetRotation('object', 5)}, ' ')"), "1.0 2.0 3.0");
    EXPECT_EQ(Sent()[1].As<rpc::SetRotation>().kind, 2);
    // Object 6 is free while checkpoint 6 is in use, so a look into the wrong pool would show
    // here. The final count of 2 confirms that the refusal sent nothing.
    EXPECT_EQ(EvalLua("SetObjectRotation(6, 1, 2, 3)"), "false");
    EXPECT_EQ(EvalLua("select('#', GetObjectRotation(6))"), "0");
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(EntityTest, RotationsOfOtherKindsAreSentButNotStored) {
    // The pickup's own function does store the rotation. The call by kind that follows sends 7, 8,
    // 9, yet 1, 2, 3 are still read back.
    Run("SetPickupRotation(4, 1, 2, 3)");
    EXPECT_EQ(EvalLua("SetRotation('pickup', 4, 7, 8, 9)"), "true");
    EXPECT_EQ(EvalLua("table.concat({GetRotation('pickup', 4)}, ' ')"), "1.0 2.0 3.0");
    EXPECT_EQ(EvalLua("SetRotation('player', 3, 0, 0, 90)"), "true");
    EXPECT_EQ(EvalLua("SetRotation('vehicle', 0, 0, 0, 90)"), "true");
    EXPECT_EQ(EvalLua("SetRotation('checkpoint', 6, 0, 0, 90)"), "true");
    // Starts at index 1 to pass over the SetPickupRotation call. A player's rotation by kind goes
    // to that player alone, unlike his position by kind, which goes to everybody.
    EXPECT_EQ(SentNamesAndTargets(1),
              (Names{"SetRotation all", "SetRotation 3", "SetRotation all", "SetRotation all"}));
    EXPECT_EQ(Sent()[1].As<rpc::SetRotation>().kind, 4);
    EXPECT_EQ(Sent()[2].As<rpc::SetRotation>().kind, 0);
    EXPECT_EQ(Sent()[4].As<rpc::SetRotation>().kind, 5);
    // A vehicle's rotation is worked out from its synced quaternion, which the 90 sent above did
    // not touch.
    EXPECT_EQ(EvalLua("table.concat({GetRotation('vehicle', 0)}, ' ')"), "0.0 0.0 0.0");
}

TEST_F(EntityTest, PlayersAndVehiclesTurnTheirSyncedQuaternionIntoRadians) {
    struct Case {
        Quaternion quaternion;
        Vector3 expected;
        bool anglesAroundTheLockCount;  // at a quarter turn of the first angle the other two are free
    };
    // The third case is a turn of 60 degrees: the half angle of 30 degrees has sine 0.5 and cosine
    // 0.8660254, and 60 degrees is 1.0471976 radians, which comes out as the third angle. The
    // all-zero quaternion, which describes no turn at all, has to give zeros as well.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0}, true},
        {{0, 0, 0, 1}, {0, 0, 0}, true},
        {{0, 0.5f, 0, 0.8660254f}, {0, 0, 1.0471976f}, true},
        // Rounding puts the arc sine's argument a hair above 1 here.
        {{0, 0, 0.7071068f, 0.7071068f}, {1.5707964f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        vehiclePool[0].quaternion = c.quaternion;
        playerPool[3].quaternion = c.quaternion;
        for (const char* call : {"GetRotation('vehicle', 0)", "GetRotation('player', 3)"}) {
            SCOPED_TRACE(call);
            Run(std::string("x, y, z = ") + call);
            // std::stod also parses the text "nan", so an angle that is not a number gets as far
            // as the isnan check instead of throwing here.
            const double angles[] = {std::stod(EvalLua("x")), std::stod(EvalLua("y")), std::stod(EvalLua("z"))};
            const float expected[] = {c.expected.x, c.expected.y, c.expected.z};
            for (size_t i = 0; i < 3; ++i) {
                // Checked for all three angles in every case. An arc sine of an argument above 1
                // gives NaN, so the last case fails here unless the argument is limited first.
                EXPECT_FALSE(std::isnan(angles[i])) << i;
                if (i == 0 || c.anglesAroundTheLockCount) {
                    EXPECT_NEAR(angles[i], expected[i], 1e-6) << i;
                }
            }
        }
    }
}

TEST_F(EntityTest, BlipsAndCheckpointsHaveNoRotation) {
    ClearLog();
    // Blip 1 and checkpoint 6 are both in use, so it is the kind that is turned down and not the
    // id.
    EXPECT_EQ(EvalLua("select('#', GetRotation('blip', 1))"), "0");
    EXPECT_EQ(EvalLua("select('#', GetRotation('checkpoint', 6))"), "0");
    EXPECT_EQ(LogLines(), (Names{"[Debug] GetRotation() was called with 2 arguments ",
                                 "[Debug] GetRotation() Blips do not have a rotation stored",
                                 "[Debug] GetRotation() was called with 2 arguments ",
                                 "[Debug] GetRotation() Checkpoints do not have a rotation stored"}));
}

TEST_F(EntityTest, HealthIsForPlayersOnly) {
    ClearLog();
    EXPECT_EQ(EvalLua("SetHealth('player', 2, 75.9)"), "true");
    // The fraction is dropped, not rounded: 75.9 becomes 75, both in the pool and in the call
    // sent.
    EXPECT_EQ(playerPool[2].health, 75);
    ASSERT_EQ(SentNamesAndTargets(), Names{"SetHealth 2"});
    const auto health = Sent()[0].As<rpc::SetHealth>();
    EXPECT_EQ(health.kind, 0);
    EXPECT_EQ(health.id, 2);
    EXPECT_EQ(health.health, 75);
    EXPECT_NE(LogText().find("[Debug] SetHealth() called on player\n"), std::string::npos);

    EXPECT_EQ(EvalLua("SetHealth('Player', 3, -1e12)"), "true");  // beyond 32 bits it saturates
    EXPECT_EQ(playerPool[3].health, std::numeric_limits<int32_t>::min());

    ClearLog();
    // The id is in use and the word is a real kind, yet the log line is the one an unknown word
    // gets.
    EXPECT_EQ(EvalLua("SetHealth('vehicle', 0, 50)"), "false");
    EXPECT_EQ(EvalLua("SetHealth('object', 5, 50)"), "false");
    EXPECT_EQ(EvalLua("SetHealth('object', 7, 50)"), "false");
    // Three calls give five lines. The vehicle and the used object 5 each get a trace and a
    // reason, while the free object 7 gets its trace alone.
    EXPECT_EQ(LogLines(), (Names{"[Debug] SetHealth() was called with 3 arguments ",
                                 "[Debug] SetHealth() called with invalid entity vehicle or this entity type has no "
                                 "health value",
                                 "[Debug] SetHealth() was called with 3 arguments ",
                                 "[Debug] SetHealth() Sorry object health not in yet ",
                                 "[Debug] SetHealth() was called with 3 arguments "}));
    // Both are from the two player calls above; the three refused ones sent nothing.
    EXPECT_EQ(Sent().size(), 2u);
}

}  // namespace
