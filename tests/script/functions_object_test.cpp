// Objects: always for every client; the rotation is kept as z, x, y; a reused slot keeps its
// distance and quaternion; the setters without an in-use test send the slot's own index.

#include <limits>

#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

using Names = std::vector<std::string>;

// These tests run Lua calls against the object functions and then compare up to three things: the
// value Lua gets back, the record in objectPool and the calls collected by Sent(). The expected
// ids begin at 0, so each test that creates objects relies on starting with an empty pool. Sent()
// grows during a test, so later parts note its size first and read on from that index.
class ObjectTest : public ScriptTest {};

TEST_F(ObjectTest, CreatedForEverybodyWithTheRotationKeptAsZxy) {
    EXPECT_EQ(EvalLua("CreateObject('prop_bench_01a', 1, 2, 3, 10, 20, 30, true)"), "0");
    const Object& object = objectPool[0];
    EXPECT_TRUE(object.used);
    EXPECT_EQ(object.model, "prop_bench_01a");
    // The script's 10, 20, 30 are kept as x = 30, y = 10, z = 20 and go out in the same order. The
    // getter has to undo the shift, or scripts would read back other angles than they set.
    EXPECT_EQ(object.rotation.x, 30.0f);
    EXPECT_EQ(object.rotation.y, 10.0f);
    EXPECT_EQ(object.rotation.z, 20.0f);
    EXPECT_TRUE(object.objectFlag);
    ASSERT_EQ(SentNamesAndTargets(), Names{"CreateObject all"});
    EXPECT_EQ(Sent()[0].reliability, net::RELIABLE_ORDERED);
    const auto created = Sent()[0].As<rpc::CreateObject>();
    EXPECT_EQ(created.object, 0);
    EXPECT_EQ(created.modelName, "prop_bench_01a");
    EXPECT_EQ(created.y, 2.0f);
    EXPECT_EQ(created.rotationX, 30.0f);
    EXPECT_EQ(created.rotationY, 10.0f);
    EXPECT_EQ(created.rotationZ, 20.0f);
    EXPECT_TRUE(created.objectFlag);
    EXPECT_EQ(EvalLua("table.concat({GetObjectRotation(0)}, ' ')"), "10.0 20.0 30.0");

    // The flag is a boolean reading: 0 is true, a missing flag false.
    EXPECT_EQ(EvalLua("CreateObject('a', 0, 0, 0, 0, 0, 0, 0)"), "1");
    EXPECT_TRUE(objectPool[1].objectFlag);
    EXPECT_EQ(EvalLua("CreateObject('b', 0, 0, 0, 0, 0, 0)"), "2");
    EXPECT_FALSE(objectPool[2].objectFlag);
}

// What the slot keeps goes on to the next object there, as a checkpoint slot keeps its heights:
// the distance given to the earlier object stays, and the removal zeroes the quaternion.
TEST_F(ObjectTest, AReusedSlotKeepsItsLodDistanceButNotTheRemovedObjectsQuaternion) {
    Run("CreateObject('a', 0, 0, 0, 0, 0, 0, true)\nSetObjectQuaternion(0, 0, 0, 0.7, 0.7)\nSetObjectLod(0, 20)");
    const size_t from = Sent().size();
    Run("RemoveObject(0)");
    ASSERT_EQ(SentNamesAndTargets(from), Names{"RemoveObject all"});
    EXPECT_EQ(Sent()[from].As<rpc::RemoveObject>().object, 0);
    EXPECT_FALSE(objectPool[0].used);
    EXPECT_EQ(objectPool[0].quaternion.w, 0.0f);

    EXPECT_EQ(EvalLua("CreateObject('b', 0, 0, 0, 0, 0, 0)"), "0");
    EXPECT_EQ(objectPool[0].lodDistance, 20);
    EXPECT_EQ(objectPool[0].quaternion.z, 0.0f);
    EXPECT_FALSE(objectPool[0].objectFlag);

    // An id no record has is still removed on the clients; one that no 32-bit field can carry is not.
    Run("RemoveObject(77)\nRemoveObject(400)\nRemoveObject(2^32)");
    EXPECT_EQ(SentNamesAndTargets(from + 2), (Names{"RemoveObject all", "RemoveObject all"}));
    EXPECT_EQ(Sent()[from + 3].As<rpc::RemoveObject>().object, 400);
    EXPECT_TRUE(objectPool[0].used);
}

TEST_F(ObjectTest, WhatWasSetOnAFreeSlotStaysWithTheObjectCreatedThere) {
    // Every client was told these; the record must go on holding them for the newcomers.
    Run("SetObjectLod(0, 20)\nSetObjectQuaternion(0, 0, 0, 0.6, 0.8)");
    EXPECT_EQ(EvalLua("CreateObject('a', 1, 2, 3, 0, 0, 0)"), "0");
    Run("CreateObject('b', 0, 0, 0, 0, 0, 0)\nSetObjectLod(1, 30)\nRemoveObject(1)\n"
        "SetObjectQuaternion(1, 0.5, 0, 0, 0.5)");
    EXPECT_EQ(EvalLua("CreateObject('c', 4, 5, 6, 0, 0, 0)"), "1");
    EXPECT_EQ(objectPool[0].lodDistance, 20);
    EXPECT_EQ(objectPool[0].quaternion.z, 0.6f);
    EXPECT_EQ(objectPool[0].quaternion.w, 0.8f);
    EXPECT_EQ(objectPool[0].model, "a");
    EXPECT_EQ(objectPool[1].lodDistance, 30);
    EXPECT_EQ(objectPool[1].quaternion.x, 0.5f);
    EXPECT_EQ(objectPool[1].quaternion.w, 0.5f);
    EXPECT_EQ(objectPool[1].model, "c");
    EXPECT_EQ(objectPool[1].position.z, 6.0f);
    EXPECT_TRUE(objectPool[1].used);
}

TEST_F(ObjectTest, QuaternionAndDistanceGoOutUnderTheSlotsOwnIndex) {
    // Slot 7 was never used: the calls carry 7, not the 0 or -1 of an empty record.
    Run("SetObjectQuaternion(7, 0.1, 0.2, 0.3, 0.9)\nSetObjectLod(7, 99.7)");
    ASSERT_EQ(SentNamesAndTargets(), (Names{"SetObjectQuaternion all", "SetLodDistance all"}));
    const auto quaternion = Sent()[0].As<rpc::SetObjectQuaternion>();
    EXPECT_EQ(quaternion.object, 7);
    // Comparing floats exactly works here because Lua's double 0.1 narrows to the same float as
    // the literal 0.1f.
    EXPECT_EQ(quaternion.x, 0.1f);
    EXPECT_EQ(quaternion.w, 0.9f);
    const auto distance = Sent()[1].As<rpc::SetLodDistance>();
    EXPECT_EQ(distance.kind, 2);
    EXPECT_EQ(distance.id, 7);
    EXPECT_EQ(distance.distance, 99);
    EXPECT_EQ(objectPool[7].lodDistance, 99);
    EXPECT_EQ(objectPool[7].quaternion.z, 0.3f);

    struct Case {
        const char* distance;
        int32_t stored;
    };
    // Fractions are cut toward zero, so -3.9 gives -3 and not -4; numeric text is converted, and
    // NaN and nil become 0. Values beyond the range stop at its ends, which has to happen before
    // the cast, because C++ leaves an out-of-range conversion undefined.
    const Case cases[] = {{"250.9", 250}, {"-3.9", -3}, {"'40'", 40}, {"1e300", std::numeric_limits<int32_t>::max()},
                          {"-1e300", std::numeric_limits<int32_t>::min()}, {"0/0", 0}, {"nil", 0}};
    for (const Case& c : cases) {
        Run(std::string("SetObjectLod(3, ") + c.distance + ")");
        EXPECT_EQ(objectPool[3].lodDistance, c.stored) << c.distance;
        EXPECT_EQ(Sent().back().As<rpc::SetLodDistance>().distance, c.stored) << c.distance;
    }

    const size_t from = Sent().size();
    // 400 is the first index past the pool. The low 32 bits of 2^40 are all zero, so a plain cast
    // would change slot 0.
    Run("SetObjectQuaternion(400, 1, 1, 1, 1)\nSetObjectQuaternion(-1, 1, 1, 1, 1)\nSetObjectLod(400, 5)\n"
        "SetObjectLod(2^40, 5)");
    EXPECT_EQ(Sent().size(), from);
}

TEST_F(ObjectTest, TheFourHundredAndFirstIsMinusOneAndSendsNothing) {
    // ASSERT ends the test at the first wrong id, instead of reporting every one after it.
    for (int expected = 0; expected < kMaxObjects; ++expected) {
        ASSERT_EQ(EvalLua("CreateObject('a', 0, 0, 0, 0, 0, 0)"), std::to_string(expected));
    }
    const size_t from = Sent().size();
    EXPECT_EQ(EvalLua("CreateObject('late', 0, 0, 0, 0, 0, 0)"), "-1");
    EXPECT_EQ(Sent().size(), from);
}

TEST_F(ObjectTest, TraceLinesNameTheLodSetterByItsOwnName) {
    ClearLog();
    Run("SetObjectLod(0, 1)\nSetObjectQuaternion(0, 0, 0, 0, 1)");
    EXPECT_EQ(LogLines(), (Names{"[Debug] SetObjectLodDistance() was called with 2 arguments ",
                                 "[Debug] SetObjectQuaternion() was called with 5 arguments "}));
}

}  // namespace
