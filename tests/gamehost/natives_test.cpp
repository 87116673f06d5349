// Natives called as the plug-in calls them, through the hook: slots, results, the world model.

#include <cmath>

#include "host_fixture.h"

namespace gamehost_test {
namespace {

using gamehost::EntityKind;

// Calls natives by hash through the script hook and checks them in two places: the result slots
// handed back and the host's world model. Tests set up the world directly and read it through
// natives, or the other way round, so both must share one state. The host also records each call
// and its violations, which several tests read afterwards. Effects that take time move on only
// when a test runs frames, so the frame counts are part of what is checked.
constexpr uint64_t ENTITY_EXISTS = 0x7239B21A38F536BA;
constexpr uint64_t POINT_AT_OFFSET = 0x1899F328B0E12848;
constexpr uint64_t LOCAL_PED = 0xD80958FC74E988A6;
constexpr uint64_t ENTITY_QUATERNION = 0x7B3703D2D32DFA18;
constexpr uint64_t ENTITY_VELOCITY = 0x4805D2B1D8CF94A9;
constexpr uint64_t DELETE_ENTITY = 0xAE3CBE5BF394C9C9;
constexpr uint64_t CREATE_VEHICLE = 0xAF35D0D2583051B0;
constexpr uint64_t MODEL_IN_IMAGE = 0x35B9E0803292B641;
constexpr uint64_t MODEL_VALID = 0xC0296A2EDF545E92;
constexpr uint64_t REQUEST_MODEL = 0x963D27A58DF860AC;
constexpr uint64_t MODEL_LOADED = 0x98A4EB5D89A0C952;
constexpr uint64_t TEXT_HASH = 0xD24D37CC275948CC;
constexpr uint64_t PUT_INTO_VEHICLE = 0xF75B0D629E1C063D;
constexpr uint64_t PED_VEHICLE = 0x9A9112A0FE9A4713;
constexpr uint64_t SEAT_OCCUPANT = 0xBB40DD2270B65366;
constexpr uint64_t SEAT_FREE = 0x22AC59A870E6A669;
constexpr uint64_t ENTER_VEHICLE_TASK = 0xC20E50AA46D09CA8;
constexpr uint64_t VEHICLE_ENTERING = 0x814FA8BE5449445D;

class NativesTest : public HostTest {
protected:
    // Asks again on each use, because a change of the player's model gives the local ped a new
    // handle.
    int32_t localPed() { return invokeInt(LOCAL_PED, {}); }
};

TEST_F(NativesTest, VectorResultsTakeBytesZeroEightAndSixteen) {
    world().localPedEntity().position = {1.5f, -2.25f, 30.0f};
    // The offset is one unit down, so z goes from 30 to 29 while x and y stay.
    uint64_t* result = invoke(POINT_AT_OFFSET, {intSlot(localPed()), floatSlot(0.0f), floatSlot(0.0f), floatSlot(-1.0f)});
    EXPECT_FLOAT_EQ(floatAt(result, 0), 1.5f);
    EXPECT_FLOAT_EQ(floatAt(result, 8), -2.25f);
    EXPECT_FLOAT_EQ(floatAt(result, 16), 29.0f);
    // Each part of a vector fills a slot of 8 bytes with a float in the low 4; the high half must
    // be zero, not left over from an earlier call.
    EXPECT_EQ(result[0] >> 32, 0u);
    EXPECT_EQ(result[1] >> 32, 0u);
    EXPECT_EQ(result[2] >> 32, 0u);
}

TEST_F(NativesTest, OffsetsTurnWithTheEntity) {
    auto& ped = world().localPedEntity();
    ped.position = {10.0f, 10.0f, 0.0f};
    // A quaternion holds the sine and cosine of half the angle. For 90 degrees both are those of
    // 45 degrees, the root of one half.
    float half = std::sqrt(0.5f);
    ped.quaternion = {0.0f, 0.0f, half, half};  // a quarter turn to the left about z
    // One unit along the entity's own y axis. After the quarter turn that points along negative x,
    // so the point is 10 - 1 = 9 in x and still 10 in y.
    uint64_t* result = invoke(POINT_AT_OFFSET, {intSlot(localPed()), floatSlot(0.0f), floatSlot(1.0f), floatSlot(0.0f)});
    EXPECT_NEAR(floatAt(result, 0), 9.0f, 1e-5);
    EXPECT_NEAR(floatAt(result, 8), 10.0f, 1e-5);
    EXPECT_NEAR(floatAt(result, 16), 0.0f, 1e-5);
}

TEST_F(NativesTest, UnknownHashIsRecordedAnsweredWithZerosAndKeptAsAViolation) {
    world().localPedEntity().velocity = {3.0f, 4.0f, 5.0f};
    invoke(ENTITY_VELOCITY, {intSlot(localPed())});  // leaves non-zero slots behind
    // Moves on to frame 1, so that the recorded frame and the message below are told apart from a
    // plain 0.
    host().runFrame();
    uint64_t* result = invoke(0x0123456789ABCDEF, {intSlot(-1), floatSlot(1.0f), 7});
    EXPECT_EQ(result[0], 0u);
    EXPECT_EQ(result[1], 0u);
    EXPECT_EQ(result[2], 0u);
    const auto& call = host().calls().back();
    EXPECT_EQ(call.hash, 0x0123456789ABCDEFu);
    EXPECT_FALSE(call.known);
    // Arguments are kept as the raw slots, since nothing is known of their types: -1 is its 32
    // bits and 1.0 its bit pattern.
    EXPECT_EQ(call.args, (std::vector<uint64_t>{0xFFFFFFFFu, 0x3F800000u, 7u}));
    EXPECT_EQ(call.frame, host().frame());
    auto violations = host().natives().takeViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(gamehost::describeViolation(violations[0]),
              "frame 1: unknown native 0x0123456789ABCDEF called with 3 arguments");
}

// A call with another number of arguments than its native takes reaches no effect: the world
// stays as it was, however the slots would have been read.
TEST_F(NativesTest, CallWithAnotherArgumentCountChangesNothing) {
    world().localPedEntity().health = 150;
    // One argument too few, then one too many; health must stay at 150 after both, although the
    // second call holds a usable 90.
    invoke(0x6B76DC1F3AE6E6A3, {intSlot(localPed())});
    invoke(0x6B76DC1F3AE6E6A3, {intSlot(localPed()), 90, 0});
    EXPECT_EQ(world().localPedEntity().health, 150);
    invoke(0x6B76DC1F3AE6E6A3, {intSlot(localPed()), 90});
    EXPECT_EQ(world().localPedEntity().health, 90);
    auto violations = host().natives().takeViolations();
    // Only the two wrong calls are kept; the correct third one adds nothing.
    ASSERT_EQ(violations.size(), 2u);
    EXPECT_EQ(violations[0].kind, gamehost::ViolationKind::ArgumentCount);
    EXPECT_EQ(violations[0].argumentCount, 1u);
    EXPECT_EQ(violations[1].argumentCount, 3u);
    EXPECT_EQ(violations[1].expectedCount, 2u);
}

// Integers and floats fill the low half of their slot; a sign-extended -1 or an address in a
// number's place shows as a high half that is set.
TEST_F(NativesTest, NumberSlotWithItsHighHalfSetIsAViolation) {
    // Not on the stack: the main thread's stack may lie below 4 GiB (it does on Windows).
    static int32_t handle;
    handle = localPed();
    invoke(ENTITY_EXISTS, {pointerSlot(&handle)});
    // The -1 here is widened to 64 bits with its sign, where intSlot would have left the high half
    // zero.
    invoke(0x22AC59A870E6A669, {1, 0xFFFFFFFFFFFFFFFFull});
    auto violations = host().natives().takeViolations();
    ASSERT_EQ(violations.size(), 2u);
    EXPECT_EQ(violations[0].kind, gamehost::ViolationKind::HighHalfSet);
    // Arguments are counted from 0, so this is the second one.
    EXPECT_EQ(violations[1].argument, 1u);
    EXPECT_NE(gamehost::describeViolation(violations[1]).find(
                  "native 0x22AC59A870E6A669 (vehicle_seat_free): argument 1 is an integer, pushed as "
                  "0xFFFFFFFFFFFFFFFF; its high half is set"),
              std::string::npos);
}

// Texts and outputs must be addresses of the caller's memory: null, a small number or a float
// pushed in their place is a violation, and the host reads and writes nothing through it.
TEST_F(NativesTest, TextOrOutputSlotWithoutAnAddressIsAViolationAndIsNotFollowed) {
    world().localPedEntity().quaternion = {0.1f, 0.2f, 0.3f, 0.9f};
    float x = 0, y = 0, w = 0;
    // The fourth slot, meant for z, is null. The other outputs are still written, as x and w show:
    // one bad address does not stop the rest of the call.
    invoke(ENTITY_QUATERNION, {intSlot(localPed()), pointerSlot(&x), pointerSlot(&y), 0, pointerSlot(&w)});
    EXPECT_FLOAT_EQ(x, 0.1f);
    EXPECT_FLOAT_EQ(w, 0.9f);
    // The bits of 1.0 stand where the address of a text belongs. The call is answered with 0
    // rather than the hash of whatever lies there.
    invoke(TEXT_HASH, {floatSlot(1.0f)});
    EXPECT_EQ(host().calls().back().result[0], 0u);
    invoke(0x95A88F0B409CDA47, {intSlot(localPed()), 0x2A});
    auto violations = host().natives().takeViolations();
    // One violation for each of the three calls, in call order: a null output, a float and a small
    // number in place of texts.
    ASSERT_EQ(violations.size(), 3u);
    for (const auto& violation : violations) EXPECT_EQ(violation.kind, gamehost::ViolationKind::NoAddress);
    EXPECT_EQ(violations[0].argument, 3u);
    EXPECT_EQ(violations[0].argumentKind, gamehost::ArgumentKind::Output);
    EXPECT_EQ(violations[1].value, 0x3F800000u);
    EXPECT_EQ(violations[2].argumentKind, gamehost::ArgumentKind::Text);
}

TEST_F(NativesTest, CallsAreRecordedWithTheirFrameArgumentsTextsAndResult) {
    host().runFrames(2);
    std::string name = "ADDER";
    int32_t hash = invokeInt(TEXT_HASH, {pointerSlot(name.c_str())});
    // Changed after the call to show that the record holds its own copy of the text and not the
    // caller's address.
    name = "changed";
    const auto& call = host().calls().back();
    EXPECT_TRUE(call.known);
    EXPECT_EQ(call.frame, 2u);
    EXPECT_EQ(call.text(0), "ADDER");
    EXPECT_EQ(static_cast<int32_t>(call.result[0]), hash);
}

TEST_F(NativesTest, TextHashIsTheGamesHashOfTheLowerCaseText) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    // Both spellings of "adder" must give one hash, and an empty text gives 0. The native returns
    // a signed number, so the result is cast back before it is compared with values above the
    // signed range.
    for (const Case& c : {Case{"adder", 0xB779A091u}, Case{"ADDER", 0xB779A091u}, Case{"player_zero", 0x0D7114C9u},
                          Case{"", 0u}}) {
        EXPECT_EQ(static_cast<uint32_t>(invokeInt(TEXT_HASH, {pointerSlot(c.text)})), c.hash) << c.text;
    }
}

TEST_F(NativesTest, OutputArgumentsAreWrittenThroughTheirAddresses) {
    // These four do not make a unit quaternion, so getting them back unchanged shows that the host
    // does not normalise on the way out.
    world().localPedEntity().quaternion = {0.1f, 0.2f, 0.3f, 0.9f};
    float x = 1, y = 0, z = 0, w = 0;
    invoke(ENTITY_QUATERNION, {intSlot(localPed()), pointerSlot(&x), pointerSlot(&y), pointerSlot(&z), pointerSlot(&w)});
    EXPECT_FLOAT_EQ(x, 0.1f);
    EXPECT_FLOAT_EQ(y, 0.2f);
    EXPECT_FLOAT_EQ(z, 0.3f);
    EXPECT_FLOAT_EQ(w, 0.9f);
}

TEST_F(NativesTest, HandlesAreNeverReusedAndDeletionClearsTheCallersHandle) {
    int32_t first = makeVehicle(0, 0, 0);
    ASSERT_NE(first, 0);
    // A copy, because the native takes the handle's address and sets the variable to 0; first
    // keeps the old number for the checks that follow.
    int32_t handle = first;
    invoke(DELETE_ENTITY, {pointerSlot(&handle)});
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(invokeInt(ENTITY_EXISTS, {intSlot(first)}), 0);
    int32_t second = makeVehicle(0, 0, 0);
    // A handle kept from before a deletion therefore cannot come to name a newer entity.
    EXPECT_NE(second, first);
    EXPECT_NE(second, localPed());
    EXPECT_EQ(invokeInt(ENTITY_EXISTS, {intSlot(second)}), 1);

    int32_t player = localPed();
    // The native refuses the local ped, and leaves the caller's variable as it was, where a real
    // deletion would set it to 0.
    invoke(DELETE_ENTITY, {pointerSlot(&player)});
    EXPECT_EQ(player, localPed()) << "the player's ped is never deleted";
    EXPECT_EQ(invokeInt(ENTITY_EXISTS, {intSlot(player)}), 1);
}

TEST_F(NativesTest, ModelsLoadAfterTheirFramesNeverOrNotAtAll) {
    constexpr uint32_t quick = 0x1001, slow = 0x1002, never = 0x1003, unknown = 0x1004;
    // The second argument is the number of frames a model takes to load once requested: 0 is
    // loaded at once, 2 after two frames, and -1 stays unloaded however long one waits. The fourth
    // model is not added, so the world does not know it.
    world().addModel(quick, 0);
    world().addModel(slow, 2);
    world().addModel(never, -1);
    EXPECT_EQ(invokeInt(MODEL_IN_IMAGE, {unknown}), 0);
    EXPECT_EQ(invokeInt(MODEL_VALID, {unknown}), 0);
    EXPECT_EQ(invokeInt(MODEL_VALID, {slow}), 1);
    for (uint32_t model : {quick, slow, never, unknown}) invoke(REQUEST_MODEL, {model});
    auto loaded = [](uint32_t model) { return invokeInt(MODEL_LOADED, {model}) != 0; };
    EXPECT_TRUE(loaded(quick));
    // With a load time of 2, the model must still be missing now and after one frame, and be there
    // after the second.
    EXPECT_FALSE(loaded(slow));
    host().runFrame();
    EXPECT_FALSE(loaded(slow));
    host().runFrame();
    EXPECT_TRUE(loaded(slow));
    host().runFrames(100);
    EXPECT_FALSE(loaded(never));
    // The request itself is remembered, so a model that does not load can be told from one nobody
    // asked for.
    EXPECT_TRUE(world().modelState(never)->requested);
    EXPECT_FALSE(loaded(unknown));
    EXPECT_FALSE(world().modelState(unknown)) << "a request for an unknown model leaves no trace";
}

TEST_F(NativesTest, EntitiesOfUnloadedModelsAreNotCreated) {
    constexpr uint32_t model = 0x2001;
    world().addModel(model, 5);
    // Creation answers 0 in both cases: a known model is not enough, it must have finished
    // loading. No frame runs in this test, so the five it needs do not pass.
    EXPECT_EQ(invokeInt(CREATE_VEHICLE, {model, 0, 0, 0, 0, 0, 1}), 0) << "never requested";
    invoke(REQUEST_MODEL, {model});
    EXPECT_EQ(invokeInt(CREATE_VEHICLE, {model, 0, 0, 0, 0, 0, 1}), 0) << "still loading";
    EXPECT_TRUE(world().entitiesOfKind(EntityKind::Vehicle).empty());
}

TEST_F(NativesTest, ModelsKnownByDefaultExceptForgottenOnes) {
    world().modelsKnownByDefault = true;
    // Forgetting wins over the default: 0x3001 was not added either, yet counts as valid.
    world().forgetModel(0x3002);
    EXPECT_EQ(invokeInt(MODEL_VALID, {0x3001}), 1);
    EXPECT_EQ(invokeInt(MODEL_VALID, {0x3002}), 0);
}

TEST_F(NativesTest, SeatsAndThePedsVehicle) {
    int32_t car = makeVehicle(100.0f, 200.0f, 10.0f);
    int32_t ped = localPed();
    EXPECT_EQ(invokeInt(SEAT_FREE, {intSlot(car), intSlot(-1)}), 1);
    // Seats count from -1, so four seats end at 2 and seat 3 does not exist; it is reported as not
    // free rather than as empty.
    EXPECT_EQ(invokeInt(SEAT_FREE, {intSlot(car), intSlot(3)}), 0) << "a four-seat car has seats -1 to 2";
    invoke(PUT_INTO_VEHICLE, {intSlot(ped), intSlot(car), intSlot(-1)});
    // The link must hold from both ends: the ped names its vehicle, and the vehicle names the ped
    // in that seat.
    EXPECT_EQ(invokeInt(PED_VEHICLE, {intSlot(ped), 0}), car);
    EXPECT_EQ(invokeInt(SEAT_OCCUPANT, {intSlot(car), intSlot(-1)}), ped);
    EXPECT_EQ(invokeInt(SEAT_FREE, {intSlot(car), intSlot(-1)}), 0);
    uint64_t* point = invoke(POINT_AT_OFFSET, {intSlot(ped), 0, 0, 0});
    EXPECT_FLOAT_EQ(floatAt(point, 0), 100.0f) << "a ped in a vehicle is where the vehicle is";

    // Deletion zeroes the variable it is given, so a copy is passed.
    int32_t handle = car;
    invoke(DELETE_ENTITY, {pointerSlot(&handle)});
    EXPECT_EQ(invokeInt(PED_VEHICLE, {intSlot(ped), 0}), 0) << "deleting the vehicle puts the ped on foot";
}

TEST_F(NativesTest, EnterTaskSeatsThePedAfterItsFrames) {
    // The length of the task comes from the world here, not from the 5000 passed in the call.
    world().enterVehicleFrames = 3;
    int32_t car = makeVehicle(0, 0, 0);
    int32_t ped = localPed();
    invoke(ENTER_VEHICLE_TASK, {intSlot(ped), intSlot(car), 5000, 0, floatSlot(2.0f), 0, 0});
    // While the task runs, the ped is entering the car but not yet in it. Two frames are too few,
    // the third seats it, and from then on it is no longer entering.
    EXPECT_EQ(invokeInt(VEHICLE_ENTERING, {intSlot(ped)}), car);
    host().runFrames(2);
    EXPECT_EQ(invokeInt(PED_VEHICLE, {intSlot(ped), 0}), 0);
    host().runFrame();
    EXPECT_EQ(invokeInt(PED_VEHICLE, {intSlot(ped), 0}), car);
    EXPECT_EQ(invokeInt(SEAT_OCCUPANT, {intSlot(car), 0}), ped);
    EXPECT_EQ(invokeInt(VEHICLE_ENTERING, {intSlot(ped)}), 0);
}

TEST_F(NativesTest, PlayerModelChangeReplacesTheLocalPed) {
    int32_t old = localPed();
    world().localPedEntity().position = {5.0f, 6.0f, 7.0f};
    uint32_t model = gamehost::hashText("mp_m_freemode_01");
    invoke(0x00A1CADD00108836, {0, model});
    EXPECT_EQ(localPed(), old) << "an unloaded model changes nothing";
    invoke(REQUEST_MODEL, {model});
    // Waits as a plug-in does, by asking the native between frames, with a limit so that a model
    // that fails to load cannot hold up the test.
    host().runUntil([&] { return invokeInt(MODEL_LOADED, {model}) != 0; }, 10);
    invoke(0x00A1CADD00108836, {0, model});
    int32_t fresh = invokeInt(0x43A66C31C68491C0, {0});
    // The change makes a new ped instead of altering the old one: the old handle stops existing,
    // and code that kept it must ask again. The position carries over to the new ped.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh, localPed());
    EXPECT_EQ(invokeInt(ENTITY_EXISTS, {intSlot(old)}), 0);
    EXPECT_EQ(static_cast<uint32_t>(invokeInt(0x9F47B058362C84B5, {intSlot(fresh)})), model);
    EXPECT_FLOAT_EQ(world().find(fresh)->position.x, 5.0f);
}

TEST_F(NativesTest, BlipOfAnEntityTakesItsNameFromTheTextCommand) {
    int32_t blip = invokeInt(0x5CDE92C702A8FCE7, {intSlot(localPed())});
    ASSERT_NE(blip, 0);
    // Three calls build the name: the first opens the text with its format, the second adds the
    // component, and the third ends it and gives it to the blip. The name kept is the component,
    // not "STRING".
    invoke(0xF9113A30DE5C6670, {pointerSlot("STRING")});
    invoke(0x5F68520888E69014, {pointerSlot("~r~Error ~w~NoName")});
    invoke(0xBC38B49BCB83BC9B, {intSlot(blip)});
    // The lookup with a kind gives null for a handle of another kind as well as for one that is
    // gone.
    const auto* record = world().find(blip, EntityKind::Blip);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "~r~Error ~w~NoName");
    EXPECT_EQ(record->attachedTo, localPed());
    EXPECT_EQ(invokeInt(0xA6DB27D19ECBB7DA, {intSlot(blip)}), 1);
    EXPECT_EQ(invokeInt(0xA6DB27D19ECBB7DA, {intSlot(localPed())}), 0) << "a ped is no blip";
    int32_t handle = blip;
    // Takes the address of the handle, like the deletion of an entity, hence the copy.
    invoke(0x86A652570E5F25DD, {pointerSlot(&handle)});
    EXPECT_EQ(invokeInt(0xA6DB27D19ECBB7DA, {intSlot(blip)}), 0);
}

TEST_F(NativesTest, PickupObjectGoesWhenCollectedWhileThePickupStays) {
    constexpr uint32_t model = 0x4001;
    int32_t pickup = invokeInt(0x891804727E0A98B7, {738282662, floatSlot(1), floatSlot(2), floatSlot(3), floatSlot(0),
                                                    floatSlot(0), floatSlot(90), 0, 0, 0, 0, model});
    ASSERT_NE(pickup, 0);
    // The model is the last argument of the call, and the 90 before the zeros is the rotation
    // about z.
    EXPECT_EQ(world().find(pickup)->model, model);
    EXPECT_FLOAT_EQ(world().find(pickup)->rotation.z, 90.0f);
    EXPECT_EQ(invokeInt(0xD9EFB6DBF7DAAEA3, {intSlot(pickup)}), 1);
    // The pickup and its object are two things: collecting takes the object away, while the pickup
    // exists until it is removed by its own native.
    world().find(pickup)->collected = true;
    EXPECT_EQ(invokeInt(0xD9EFB6DBF7DAAEA3, {intSlot(pickup)}), 0);
    EXPECT_EQ(invokeInt(0xAFC1CA75AD4074D1, {intSlot(pickup)}), 1);
    invoke(0x3288D8ACAECD2AB2, {intSlot(pickup)});
    EXPECT_EQ(invokeInt(0xAFC1CA75AD4074D1, {intSlot(pickup)}), 0);
}

TEST_F(NativesTest, CheckpointKeepsItsPlaceTargetRadiusAndHeights) {
    // After the type come the place (1, 2, 3), the target (4, 5, 6) and the radius 7.5.
    int32_t checkpoint = invokeInt(0x0134F0835AB6BFCB, {intSlot(2), floatSlot(1), floatSlot(2), floatSlot(3), floatSlot(4),
                                                        floatSlot(5), floatSlot(6), floatSlot(7.5f), 255, 0, 0, 200, 0});
    ASSERT_NE(checkpoint, 0);
    // Sets both heights and a radius: the 8 here replaces the 7.5 from creation.
    invoke(0x2707AAE9D9297D89, {intSlot(checkpoint), floatSlot(5.0f), floatSlot(6.0f), floatSlot(8.0f)});
    const auto* record = world().find(checkpoint, EntityKind::Checkpoint);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->checkpointType, 2);
    EXPECT_FLOAT_EQ(record->position.z, 3.0f);
    EXPECT_FLOAT_EQ(record->target.x, 4.0f);
    EXPECT_FLOAT_EQ(record->heightA, 5.0f);
    EXPECT_FLOAT_EQ(record->heightB, 6.0f);
    EXPECT_FLOAT_EQ(record->radius, 8.0f);
    invoke(0xF5ED37F54CD4D52E, {intSlot(checkpoint)});
    EXPECT_EQ(world().find(checkpoint), nullptr);
}

TEST_F(NativesTest, AnswersReplaceTheHandler) {
    // A set answer is given without looking at the world: the handle names nothing, yet it is said
    // to exist until the answer is cleared.
    host().natives().setAnswer(ENTITY_EXISTS, 1);
    EXPECT_EQ(invokeInt(ENTITY_EXISTS, {intSlot(424242)}), 1);
    host().natives().clearAnswer(ENTITY_EXISTS);
    EXPECT_EQ(invokeInt(ENTITY_EXISTS, {intSlot(424242)}), 0);
}

TEST_F(NativesTest, NotificationsAndDrawnTextsGatherTheirComponents) {
    const char* format = "STRING";
    const char* text = "~b~Server:~w~ hello";
    invoke(0x202709F4C58A0424, {pointerSlot(format)});
    invoke(0x5F68520888E69014, {pointerSlot(text)});
    // Ends the text begun two calls earlier and posts it. As with a blip's name, the component is
    // kept and not the format.
    invoke(0x2ED7843F8F801023, {0, 0});
    ASSERT_EQ(world().notifications.size(), 1u);
    EXPECT_EQ(world().notifications[0].text, text);

    host().runFrame();
    // Colour and scale are set before the text is begun, and apply to the text drawn by the last
    // call of this group.
    invoke(0xBE6B23FFA53FB442, {255, 0, 0, 128});
    invoke(0x07C837F9A01C34C9, {floatSlot(0.3f), floatSlot(0.3f)});
    invoke(0x25FBB336DF1804CB, {pointerSlot(format)});
    invoke(0x5F68520888E69014, {pointerSlot("line")});
    invoke(0xCD015E5BB0D96A57, {floatSlot(0.004f), floatSlot(0.024f)});
    ASSERT_EQ(world().screenTexts.size(), 1u);
    const auto& drawn = world().screenTexts[0];
    EXPECT_EQ(drawn.text, "line");
    EXPECT_FLOAT_EQ(drawn.x, 0.004f);
    EXPECT_FLOAT_EQ(drawn.y, 0.024f);
    EXPECT_FLOAT_EQ(drawn.scale, 0.3f);
    // Red is in the lowest byte and alpha in the highest: 255, 0, 0, 128 becomes 0x800000FF.
    EXPECT_EQ(drawn.colour, 0x800000FFu);
    host().runFrame();
    EXPECT_TRUE(world().screenTexts.empty()) << "each frame draws anew";
}

TEST_F(NativesTest, ObserversSeeEachCallOfTheirHash) {
    std::vector<uint64_t> seen;
    host().natives().observe(ENTITY_EXISTS, [&](const gamehost::RecordedCall& call) { seen.push_back(call.args[0]); });
    // Hash 0 observes calls of any hash. It does not touch the arguments, as a call may have none.
    host().natives().observe(0, [&](const gamehost::RecordedCall&) { seen.push_back(0); });
    invoke(ENTITY_EXISTS, {5});
    invoke(LOCAL_PED, {});
    // The first call reaches both observers, the one for its own hash first, giving 5 and 0; the
    // second reaches only the general one, giving the last 0.
    EXPECT_EQ(seen, (std::vector<uint64_t>{5, 0, 0}));
}


}  // namespace
}  // namespace gamehost_test
