// What the natives do to the simulated world, asserted on the world rather than on the calls:
// an effect that reads its arguments from the wrong slots leaves a world that fails here.

#include <cmath>
#include <functional>
#include <set>
#include <string_view>

#include "host_fixture.h"
#include "native_signatures.h"
#include "world_summary.h"

namespace gamehost_test {
namespace {

using gamehost::Entity;
using gamehost::EntityKind;
using gamehost::World;

// These natives take a handle and are called by name below because a bare hash would hide which
// kind of entity a check asks about.
constexpr uint64_t ENTITY_EXISTS = 0x7239B21A38F536BA;
constexpr uint64_t BLIP_EXISTS = 0xA6DB27D19ECBB7DA;
constexpr uint64_t PICKUP_EXISTS = 0xAFC1CA75AD4074D1;
// This one follows the object lying in the world, while PICKUP_EXISTS follows the pickup itself:
// after collection the first answers 0 and the second still 1.
constexpr uint64_t PICKUP_OBJECT_EXISTS = 0xD9EFB6DBF7DAAEA3;
// This and BLIP_REMOVE take the address of a handle, not the handle, so that they can set it to 0
// once the entity is gone.
constexpr uint64_t ENTITY_DELETE = 0xAE3CBE5BF394C9C9;
constexpr uint64_t BLIP_REMOVE = 0x86A652570E5F25DD;
constexpr uint64_t SET_POSITION = 0x06843DA7060A026B;
// The answer is a point whose x, y and z lie at byte offsets 0, 8 and 16, one float in each 8-byte
// slot.
constexpr uint64_t POINT_AT_OFFSET = 0x1899F328B0E12848;
constexpr uint64_t HEADING = 0xE83D4F9BA2A38914;

// The helpers create one entity of a kind through its native and return the handle, so creation
// goes through the same argument slots as the effects under test. Checks then read the world
// directly.
class WorldEffectsTest : public HostTest {
protected:
    int32_t localPed() { return world().localPed(); }
    // The handle must belong to an entity that is in the world, because the result of find is
    // dereferenced at once.
    Entity& entity(int32_t handle) { return *world().find(handle); }

    // The base class has to be named: this function hides the one with coordinates, and the plain
    // name would find just this one.
    int32_t makeVehicle() { return HostTest::makeVehicle(10, 20, 30); }
    // The model is added with a load time of 0 and requested before the object is created from it.
    // The object lies on the x axis, with y and z at 0.
    int32_t makeObject(float x) {
        constexpr uint32_t model = 0x5000;
        world().addModel(model, 0);
        invoke(0x963D27A58DF860AC, {model});
        return invokeInt(0x9A294B2138ABB884, {model, floatSlot(x), floatSlot(0), floatSlot(0), 0, 1, 0});
    }
    // The position sits in slots 1 to 3, after the pickup type.
    int32_t makePickup(float x, float y, float z) {
        return invokeInt(0x891804727E0A98B7, {738282662, floatSlot(x), floatSlot(y), floatSlot(z), 0, 0, 0, 0, 0, 0, 0, 0x6001});
    }
    // The point (1, 2, 3) sits in slots 1 to 3, and the handle returned is used to show that no
    // existence test answers for a checkpoint.
    int32_t makeCheckpoint() {
        return invokeInt(0x0134F0835AB6BFCB,
                         {1, floatSlot(1), floatSlot(2), floatSlot(3), 0, 0, 0, floatSlot(4), 255, 0, 0, 200, 0});
    }
    // The answer is in degrees and counts from 0 up to 360, so a turn of -90 is read back as 270.
    float heading(int32_t handle) { return floatAt(invoke(HEADING, {intSlot(handle)}), 0); }
};

// Heading, rotation and quaternion are one orientation: whichever native sets it, the others
// read it back, and offsets turn with it.
TEST_F(WorldEffectsTest, OrientationSetAnyWayIsReadBackEveryWay) {
    int32_t ped = localPed();
    // With the ped at the origin, a point at an offset equals the turned offset itself.
    world().localPedEntity().position = {0, 0, 0};
    invoke(0x8E2530AA8ADA980E, {intSlot(ped), floatSlot(90.0f)});
    EXPECT_NEAR(heading(ped), 90.0f, 1e-4);
    // The offset is one unit along +y. At heading 90 it should come out as (-1, 0, 0).
    uint64_t* ahead = invoke(POINT_AT_OFFSET, {intSlot(ped), floatSlot(0), floatSlot(1), floatSlot(0)});
    EXPECT_NEAR(floatAt(ahead, 0), -1.0f, 1e-5) << "a quarter turn to the left turns +y into -x";
    EXPECT_NEAR(floatAt(ahead, 8), 0.0f, 1e-5);

    // The third angle is the turn about the vertical axis, so this checks that a rotation replaces
    // the heading set before.
    invoke(0x8524A8B0171D5E07, {intSlot(ped), floatSlot(0), floatSlot(0), floatSlot(-90.0f), 2, 1});
    EXPECT_NEAR(heading(ped), 270.0f, 1e-3);

    float half = static_cast<float>(M_PI / 6.0);  // half of 60 degrees
    // A turn about z by 60 degrees is the quaternion (0, 0, sin 30, cos 30), about (0, 0, 0.5,
    // 0.866), pushed in the order x, y, z, w.
    invoke(0x77B21BE7AC540F07, {intSlot(ped), 0, 0, floatSlot(std::sin(half)), floatSlot(std::cos(half))});
    EXPECT_NEAR(heading(ped), 60.0f, 1e-3);

    // Three different angles are used so that two axes swapped on the way would show in the
    // result.
    invoke(0x8524A8B0171D5E07, {intSlot(ped), floatSlot(10), floatSlot(20), floatSlot(30), 2, 1});
    float q[4];
    // The native writes its four numbers through the addresses pushed after the ped.
    invoke(0x7B3703D2D32DFA18, {intSlot(ped), pointerSlot(&q[0]), pointerSlot(&q[1]), pointerSlot(&q[2]), pointerSlot(&q[3])});
    // A separate entity turns the quaternion back into angles, so the check does not just read the
    // rotation the ped already holds.
    Entity copy;
    World::setQuaternion(copy, {q[0], q[1], q[2], q[3]});
    EXPECT_NEAR(copy.rotation.x, 10.0f, 1e-3);
    EXPECT_NEAR(copy.rotation.y, 20.0f, 1e-3);
    EXPECT_NEAR(copy.rotation.z, 30.0f, 1e-3);
}

// Peds, vehicles and objects answer the entity test; blips, pickups and checkpoints each have
// their own, and none answers for another kind.
TEST_F(WorldEffectsTest, EachKindAnswersOnlyItsOwnExistenceTest) {
    // The three flags are the expected answers of the entity, blip and pickup tests, in that
    // order.
    struct Case {
        const char* kind;
        int32_t handle;
        bool entity, blip, pickup;
    };
    // Braced initialisers run from first to last, so all the entities exist together before the
    // first question is asked. A test that answered for a neighbouring kind would be caught. The
    // last handle belongs to nothing.
    const Case cases[] = {
        {"ped", localPed(), true, false, false},
        {"vehicle", makeVehicle(), true, false, false},
        {"object", makeObject(5), true, false, false},
        {"blip", invokeInt(0x5A039BB0BCA604B6, {floatSlot(1), floatSlot(2), floatSlot(3)}), false, true, false},
        {"pickup", makePickup(50, 50, 0), false, false, true},
        {"checkpoint", makeCheckpoint(), false, false, false},
        {"nothing", 999999, false, false, false},
    };
    // Each handle is put to all three tests, which makes 21 answers; the kind in the message tells
    // which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(invokeInt(ENTITY_EXISTS, {intSlot(c.handle)}) != 0, c.entity) << c.kind;
        EXPECT_EQ(invokeInt(BLIP_EXISTS, {intSlot(c.handle)}) != 0, c.blip) << c.kind;
        EXPECT_EQ(invokeInt(PICKUP_EXISTS, {intSlot(c.handle)}) != 0, c.pickup) << c.kind;
    }
}

TEST_F(WorldEffectsTest, EachRemovalTakesOnlyItsOwnKindAndClearsTheHandleItRemoved) {
    int32_t car = makeVehicle();
    // The blip is made for the car, so deleting the car later shows what becomes of a blip without
    // its entity.
    int32_t blip = invokeInt(0x5CDE92C702A8FCE7, {intSlot(car)});
    // A copy is passed because a removal writes to the variable, and the original numbers are
    // needed for the checks afterwards.
    int32_t handle = blip;
    invoke(ENTITY_DELETE, {pointerSlot(&handle)});
    EXPECT_EQ(handle, blip) << "the entity deletion leaves a blip alone";
    handle = car;
    // The handle now names the car, which is the wrong kind for this native, so the variable must
    // keep its value.
    invoke(BLIP_REMOVE, {pointerSlot(&handle)});
    EXPECT_EQ(handle, car) << "the blip removal leaves a vehicle alone";
    EXPECT_TRUE(world().exists(car));
    EXPECT_TRUE(world().exists(blip));

    // The variable still holds the car here, because the blip removal before it changed nothing.
    invoke(ENTITY_DELETE, {pointerSlot(&handle)});
    EXPECT_EQ(handle, 0);
    EXPECT_FALSE(world().exists(car));
    EXPECT_TRUE(world().orphanBlip(entity(blip))) << "a blip outlives its entity";
    EXPECT_NE(gamehost::entitySummary(world(), entity(blip)).find(" orphan"), std::string::npos);
    // The deletion has left 0 in the variable, so the blip's number must be put back first.
    handle = blip;
    invoke(BLIP_REMOVE, {pointerSlot(&handle)});
    EXPECT_EQ(handle, 0);
    EXPECT_FALSE(world().exists(blip));
}

TEST_F(WorldEffectsTest, AttachedEntityFollowsItsTargetAndComesLooseWhenTheTargetGoes) {
    int32_t ped = localPed();
    int32_t box = makeObject(100);
    int32_t car = makeVehicle();
    // The box hangs 1.5 above the car. The car is moved afterwards, so a position fixed at the
    // time of attaching would fail the checks.
    invoke(0x6B9BBD38AB0796DF, {intSlot(box), intSlot(car), 0, floatSlot(0), floatSlot(0), floatSlot(1.5f), 0, 0, 0,
                                0, 0, 0, 0, 2, 1});
    invoke(SET_POSITION, {intSlot(car), floatSlot(-5), floatSlot(6), floatSlot(7), 0, 0, 0, 0});
    // A zero offset gives the box's own place in the world: x is the car's -5, and z is 7 + 1.5 =
    // 8.5.
    uint64_t* at = invoke(POINT_AT_OFFSET, {intSlot(box), 0, 0, 0});
    EXPECT_FLOAT_EQ(floatAt(at, 0), -5.0f);
    EXPECT_FLOAT_EQ(floatAt(at, 16), 8.5f);

    // Neither to itself nor into a loop.
    invoke(0x6B9BBD38AB0796DF, {intSlot(car), intSlot(box), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1});
    invoke(0x6B9BBD38AB0796DF, {intSlot(ped), intSlot(ped), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1});
    // The box already hangs on the car, so hanging the car on the box would close a circle. An
    // attachedTo of 0 means attached to nothing.
    EXPECT_EQ(entity(car).attachedTo, 0);
    EXPECT_EQ(entity(ped).attachedTo, 0);

    int32_t handle = car;
    invoke(ENTITY_DELETE, {pointerSlot(&handle)});
    EXPECT_EQ(entity(box).attachedTo, 0);
    // The box keeps its place in the world when it comes loose. Falling back to the offset would
    // give 1.5, and to its place of creation 0.
    EXPECT_FLOAT_EQ(world().positionOf(entity(box)).z, 8.5f) << "it stays where it was";
}

// As in the game: a ped moved with the coordinates native stands on the point, its origin a
// metre above its feet; the native without offset places any entity's origin itself.
TEST_F(WorldEffectsTest, APedMovedToAPointStandsOnItAndTheNativeWithoutOffsetPlacesItsOrigin) {
    constexpr uint64_t PLACE_ORIGIN = 0x239A3351AC1DA385;
    const int32_t ped = localPed();
    const int32_t car = makeVehicle();
    invoke(SET_POSITION, {intSlot(ped), floatSlot(-5), floatSlot(6), floatSlot(200), 0, 0, 0, 0});
    EXPECT_FLOAT_EQ(entity(ped).position.x, -5.0f);
    // The point is at height 200 and the origin one metre above it.
    EXPECT_FLOAT_EQ(entity(ped).position.z, 201.0f);
    // Each pass goes from 201 down to 200 and back up to 201. If the native placed the origin on
    // the point, the ped would lose a metre per pass.
    for (int pass = 0; pass < 5; ++pass) {
        // What the plug-in does each pass to a ped that stands still: the point below it, moved to.
        uint64_t* feet = invoke(POINT_AT_OFFSET, {intSlot(ped), floatSlot(0), floatSlot(0), floatSlot(-1)});
        EXPECT_FLOAT_EQ(floatAt(feet, 16), 200.0f) << pass;
        // The three floats are read from the answer while the argument list is built, before the
        // next native call begins.
        invoke(SET_POSITION, {intSlot(ped), floatSlot(floatAt(feet, 0)), floatSlot(floatAt(feet, 8)),
                              floatSlot(floatAt(feet, 16)), 0, 0, 0, 0});
    }
    EXPECT_FLOAT_EQ(entity(ped).position.z, 201.0f) << "it does not sink";
    EXPECT_NE(gamehost::entitySummary(world(), entity(ped)).find(" at -5.00 6.00 201.00 "), std::string::npos)
        << gamehost::entitySummary(world(), entity(ped));

    // The same ped goes to height 3 exactly, without the added metre.
    invoke(PLACE_ORIGIN, {intSlot(ped), floatSlot(1), floatSlot(2), floatSlot(3), 0, 0, 0});
    EXPECT_FLOAT_EQ(entity(ped).position.z, 3.0f);
    invoke(SET_POSITION, {intSlot(car), floatSlot(1), floatSlot(2), floatSlot(3), 0, 0, 0, 0});
    EXPECT_FLOAT_EQ(entity(car).position.z, 3.0f) << "only a ped stands on its feet";
}

TEST_F(WorldEffectsTest, LocalPedCollectsAPickupWithinReachAndThePickupStaysUntilRemoved) {
    world().localPedEntity().position = {0, 0, 72};
    // This pickup is about 1.12 away from the ped, the root of 1 + 0.25. The other one has the
    // same x and y as the ped but lies 12 below, so the height has to count in the distance.
    int32_t near = makePickup(1.0f, 0.5f, 72.0f);
    int32_t far = makePickup(0, 0, 60);
    // Creating a pickup next to the ped does not collect it; that happens in the frame that
    // follows.
    EXPECT_EQ(invokeInt(PICKUP_OBJECT_EXISTS, {intSlot(near)}), 1);
    host().runFrame();
    EXPECT_EQ(invokeInt(PICKUP_OBJECT_EXISTS, {intSlot(near)}), 0);
    // The collected pickup still exists until it is removed, so a script can tell collected from
    // gone.
    EXPECT_EQ(invokeInt(PICKUP_EXISTS, {intSlot(near)}), 1);
    EXPECT_EQ(invokeInt(PICKUP_OBJECT_EXISTS, {intSlot(far)}), 1);
    // This removal takes the handle itself, unlike those for entities and blips, which take its
    // address.
    invoke(0x3288D8ACAECD2AB2, {intSlot(near)});
    EXPECT_EQ(invokeInt(PICKUP_EXISTS, {intSlot(near)}), 0);
}

// One case per native that changes a ped, a vehicle or the world: the arguments as the plug-in
// pushes them, and what the world must hold afterwards.
struct EffectCase {
    const char* name;
    uint64_t hash;
    // A function rather than a fixed list, because the handles are not known until the case has
    // its own host and car.
    std::function<std::vector<uint64_t>(int32_t ped, int32_t car)> args;
    // The whole world is passed as well, since some natives change neither the ped nor the car.
    std::function<bool(World& world, const Entity& ped, const Entity& car)> holds;
};

// These live for the whole run because the argument functions push their addresses and return
// before the native is called.
const std::string effectText = "ABC 123";
const std::string effectName = "DeathFailOut";

// The values within a case mostly differ from each other, so an argument read from the wrong slot
// gives a wrong result: the component case pushes 3, 5, 1, 2 and expects {5, 1, 2} under key 3.
// For the extras the last argument works in reverse: 0 switches the extra on and -1 switches it
// off.
const EffectCase effectCases[] = {
    {"component", 0x262B14F48D29DE80, [](int32_t p, int32_t) { return std::vector<uint64_t>{intSlot(p), 3, 5, 1, 2}; },
     [](World&, const Entity& p, const Entity&) { return p.look.components.at(3) == std::array<int32_t, 3>{5, 1, 2}; }},
    {"prop", 0x93376B65A266EB5F, [](int32_t p, int32_t) { return std::vector<uint64_t>{intSlot(p), 1, 4, 2, 1}; },
     [](World&, const Entity& p, const Entity&) { return p.look.props.at(1) == std::array<int32_t, 2>{4, 2}; }},
    {"head overlay", 0x48F44967FA05CC1E,
     [](int32_t p, int32_t) { return std::vector<uint64_t>{intSlot(p), 4, 7, floatSlot(0.5f)}; },
     [](World&, const Entity& p, const Entity&) {
         // Comparing floats with == is right here, because the bits pass through the slot without
         // any arithmetic.
         return p.look.overlays.at(4).index == 7 && p.look.overlays.at(4).opacity == 0.5f;
     }},
    {"head overlay colour", 0x497BF74A7B9CB952,
     [](int32_t p, int32_t) { return std::vector<uint64_t>{intSlot(p), 4, 1, 20, 30}; },
     [](World&, const Entity& p, const Entity&) {
         // The overlay has the same number 4 as in the case before, but the new host means that
         // nothing from that case is left in it.
         const auto& overlay = p.look.overlays.at(4);
         return overlay.colorType == 1 && overlay.color == 20 && overlay.secondColor == 30;
     }},
    {"head blend", 0x9414E18B9434C2FE,
     [](int32_t p, int32_t) {
         // Slots 1 to 6 hold the six whole numbers and slots 7 to 9 the three floats.
         return std::vector<uint64_t>{intSlot(p), 1, 2, 3, 4, 5, 6, floatSlot(0.25f), floatSlot(0.5f), floatSlot(0.75f), 0};
     },
     [](World&, const Entity& p, const Entity&) {
         return p.look.headBlendShapes == std::array<int32_t, 6>{1, 2, 3, 4, 5, 6} &&
                p.look.headBlendMix == std::array<float, 3>{0.25f, 0.5f, 0.75f};
     }},
    {"eye colour", 0x50B56988B170AFDF, [](int32_t p, int32_t) { return std::vector<uint64_t>{intSlot(p), 9}; },
     [](World&, const Entity& p, const Entity&) { return p.look.eyeColour == 9; }},
    {"hair colour", 0x4CFFC65454C93A49, [](int32_t p, int32_t) { return std::vector<uint64_t>{intSlot(p), 11, 12}; },
     [](World&, const Entity& p, const Entity&) { return p.look.hairColour == 11 && p.look.hairHighlight == 12; }},
    {"face feature", 0x71A5C1DBA060049E,
     [](int32_t p, int32_t) { return std::vector<uint64_t>{intSlot(p), 19, floatSlot(-0.5f)}; },
     [](World&, const Entity& p, const Entity&) { return p.look.faceFeatures.at(19) == -0.5f; }},
    {"wetness", 0x44CB6447D2571AA0, [](int32_t p, int32_t) { return std::vector<uint64_t>{intSlot(p), floatSlot(0.8f)}; },
     [](World&, const Entity& p, const Entity&) { return p.wetness == 0.8f; }},
    {"team", 0x0299FA38396A4940, [](int32_t p, int32_t) { return std::vector<uint64_t>{intSlot(p), 3}; },
     [](World&, const Entity& p, const Entity&) { return p.team == 3; }},
    {"aim task", 0x11315AB3385B8AC0,
     [](int32_t p, int32_t) {
         // Two points are pushed, (1, 2, 3) and then (4, 5, 6). The world must keep the second as
         // the target, so x is 4 and z is 6.
         return std::vector<uint64_t>{intSlot(p), floatSlot(1), floatSlot(2), floatSlot(3), floatSlot(4), floatSlot(5),
                                      floatSlot(6), floatSlot(2), 0, floatSlot(2), floatSlot(0.5f), 1, 512, 0, 0xC6EE6B4C};
     },
     [](World&, const Entity& p, const Entity&) { return p.aimTarget && p.aimTarget->x == 4 && p.aimTarget->z == 6; }},
    {"shot", 0x867654CBC7606F2C,
     [](int32_t p, int32_t) {
         // The start is in slots 0 to 2, the end in 3 to 5, the weapon in 8 and the owner in 9.
         return std::vector<uint64_t>{floatSlot(1), floatSlot(2), floatSlot(3.8f), floatSlot(7), floatSlot(8), floatSlot(9),
                                      30, 1, 0x1B06D571, intSlot(p), 1, 0, floatSlot(999)};
     },
     [](World& w, const Entity& p, const Entity&) {
         // The size is tested first, so the first shot is not read from an empty list.
         return w.shots.size() == 1 && w.shots[0].from.z == 3.8f && w.shots[0].to.x == 7 && w.shots[0].weapon == 0x1B06D571 &&
                w.shots[0].owner == p.handle;
     }},
    {"first colour", 0x43FEB945EE7F85B8, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 3, 27, 0}; },
     [](World&, const Entity&, const Entity& c) { return c.paintType1 == 3 && c.colour1 == 27; }},
    {"second colour", 0x816562BADFDEC83E, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 2, 64}; },
     [](World&, const Entity&, const Entity& c) { return c.paintType2 == 2 && c.colour2 == 64; }},
    {"both colours", 0x4F1D4BE3A7F24601, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 5, 6}; },
     [](World&, const Entity&, const Entity& c) { return c.colour1 == 5 && c.colour2 == 6; }},
    {"custom colour", 0x36CED73BFED89754, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 10, 20, 30}; },
     [](World&, const Entity&, const Entity& c) {
         // The first colour must stay unset, which shows that the native wrote to the second one
         // and not to both.
         return !c.customColour1 && c.customColour2 == std::array<int32_t, 3>{10, 20, 30};
     }},
    {"number plate", 0x95A88F0B409CDA47,
     [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), pointerSlot(effectText.c_str())}; },
     [](World&, const Entity&, const Entity& c) { return c.numberPlate == effectText; }},
    {"plate style", 0x9088EB5A43FFB0A1, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 4}; },
     [](World&, const Entity&, const Entity& c) { return c.plateStyle == 4; }},
    {"mod", 0x6AF0636DDEDCB6DD, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 11, 3, 0}; },
     [](World&, const Entity&, const Entity& c) { return c.mods.at(11) == 3; }},
    {"livery", 0x60BF608F1B8CD1B6, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 2}; },
     [](World&, const Entity&, const Entity& c) { return c.livery == 2; }},
    {"extra on", 0x7EE3A3C5E4A40CC9, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 5, 0}; },
     [](World&, const Entity&, const Entity& c) { return c.extras.at(5); }},
    {"extra off", 0x7EE3A3C5E4A40CC9, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 5, intSlot(-1)}; },
     [](World&, const Entity&, const Entity& c) { return !c.extras.at(5); }},
    {"horn", 0x9C8C6504B5B63D2C, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 1000, 0x1234, 0}; },
     [](World&, const Entity&, const Entity& c) { return c.hornSounds == 1; }},
    {"engine", 0x2497C4717C8B881E, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 1, 0, 0}; },
     [](World&, const Entity&, const Entity& c) { return c.engineOn; }},
    {"door lock", 0xB664292EAECF7FA6, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 2}; },
     [](World&, const Entity&, const Entity& c) { return c.doorLock == 2; }},
    {"door open", 0xEC6A202EE4960385, [](int32_t, int32_t c) { return std::vector<uint64_t>{intSlot(c), 45, 0, floatSlot(100)}; },
     [](World&, const Entity&, const Entity& c) { return c.openDoors == std::set<int32_t>{45}; }},
    {"blackout", 0x1268615ACE24D504, [](int32_t, int32_t) { return std::vector<uint64_t>{1}; },
     [](World& w, const Entity&, const Entity&) { return w.blackout; }},
    {"door", 0xF82D8F1926A02C3D,
     [](int32_t, int32_t) { return std::vector<uint64_t>{0x6B918EA1, floatSlot(133), floatSlot(-1711), floatSlot(29), 0, floatSlot(1), 0}; },
     [](World& w, const Entity&, const Entity&) { return w.doors.at(0x6B918EA1).y == -1711.0f; }},
    {"statistic", 0xB3271D7AB655B441, [](int32_t, int32_t) { return std::vector<uint64_t>{0xABCD, 500, 0}; },
     [](World& w, const Entity&, const Entity&) { return w.stats.at(0xABCD) == 500; }},
    {"waypoint", 0xFE43368D2AA4F2FC, [](int32_t, int32_t) { return std::vector<uint64_t>{floatSlot(-12.5f), floatSlot(40)}; },
     [](World& w, const Entity&, const Entity&) { return w.waypoint == std::array<float, 2>{-12.5f, 40.0f}; }},
    {"fade out", 0x891B5B39AC6302AF, [](int32_t, int32_t) { return std::vector<uint64_t>{500}; },
     [](World& w, const Entity&, const Entity&) { return w.screenFadedOut; }},
    {"screen effect", 0x2206BF9A37B7F724,
     [](int32_t, int32_t) { return std::vector<uint64_t>{pointerSlot(effectName.c_str()), 1000, 1}; },
     [](World& w, const Entity&, const Entity&) { return w.screenEffects == std::set<std::string>{effectName}; }},
    {"date", 0xB096419DF0D06CE7, [](int32_t, int32_t) { return std::vector<uint64_t>{24, 12, 2016}; },
     [](World& w, const Entity&, const Entity&) { return w.day == 24 && w.month == 12 && w.year == 2016; }},
};

TEST_F(WorldEffectsTest, EachEffectPutsItsArgumentsWhereTheWorldKeepsThem) {
    for (const EffectCase& c : effectCases) {
        // A new host for each case gives an untouched world. Otherwise the shot count or an extra
        // switched on earlier could make another case pass or fail.
        makeHost();
        // The car must be made after the new host, because it lives in that host's world.
        int32_t car = makeVehicle();
        nativeInit(c.hash);
        // The list comes from a function at run time, so it is pushed value by value. The
        // temporary vector lives until the loop ends.
        for (uint64_t arg : c.args(localPed(), car)) nativePush64(arg);
        nativeCall();
        EXPECT_TRUE(c.holds(world(), world().localPedEntity(), entity(car))) << c.name;
    }
}

// Each state is set by its native and then cleared by another, and most checks wait until the end,
// so a clearing that undid too little shows there.
TEST_F(WorldEffectsTest, ClearingUndoesWhatItClears) {
    int32_t ped = localPed();
    const char* effect = "DeathFailOut";
    invoke(0x44CB6447D2571AA0, {intSlot(ped), floatSlot(1)});
    invoke(0x9C720776DAA43E7E, {intSlot(ped)});
    invoke(0x11315AB3385B8AC0, {intSlot(ped), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 512, 0, 0});
    invoke(0xE1EF3C1216AFF2CD, {intSlot(ped)});
    invoke(0x2206BF9A37B7F724, {pointerSlot(effect), 1000, 1});
    invoke(0x2206BF9A37B7F724, {pointerSlot("Other"), 1000, 1});
    // Stopping one effect by name must leave the other running; the call without arguments further
    // down stops whatever is left.
    invoke(0x068E835A1D0DC0E3, {pointerSlot(effect)});
    EXPECT_EQ(world().screenEffects, std::set<std::string>{"Other"});
    invoke(0xB4EDDC19532BFB85, {});
    invoke(0xFE43368D2AA4F2FC, {floatSlot(1), floatSlot(2)});
    invoke(0xA7E4E2D361C2627F, {});
    invoke(0x891B5B39AC6302AF, {1});
    // No frame runs after this, so the check expects the fade in to take effect at the call and
    // not after its 5000.
    invoke(0xD4E8E24955024033, {5000});
    const Entity& local = world().localPedEntity();
    EXPECT_EQ(local.wetness, 0.0f);
    EXPECT_FALSE(local.aimTarget);
    EXPECT_TRUE(world().screenEffects.empty());
    EXPECT_FALSE(world().waypoint);
    EXPECT_FALSE(world().screenFadedOut);
}

TEST_F(WorldEffectsTest, SummaryHasTheWorldLineAndOneLinePerEntity) {
    int32_t car = makeVehicle();
    invoke(0xF75B0D629E1C063D, {intSlot(localPed()), intSlot(car), intSlot(-1)});
    invoke(0x29B487C359E19889, {pointerSlot("CLEAR")});
    auto lines = gamehost::worldSummary(world());
    // The lines are read by index below, so a wrong count has to stop the test here.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "world clock 12:00:00 date 1/1/2016 weather \"CLEAR\" paused 0 blackout 0");
    // The ped's coordinates are those of the car it was seated in, while its heading stays its
    // own: 0.0 against the car's 90.0.
    EXPECT_EQ(lines[1], "ped " + std::to_string(localPed()) +
                            " model 0x0D7114C9 at 10.00 20.00 30.00 heading 0.0 health 200 armour 0 weapon 0xA2719263 "
                            "local in " + std::to_string(car) + " seat -1");
    // The model number is computed from the name, and %08X pads it with zeros to the eight digits
    // of the summary.
    EXPECT_EQ(lines[2], "vehicle " + std::to_string(car) + " model 0x" + [] {
                  char hex[16];
                  std::snprintf(hex, sizeof hex, "%08X", gamehost::hashText("dilettante"));
                  return std::string(hex);
              }() + " at 10.00 20.00 30.00 heading 90.0 health 1000 engine 1000.0 fuel 1000.0 engine off colours 0 0 "
                    "lock 0 seat -1 " + std::to_string(localPed()));
}

TEST(NativeSignatures, EachHashOnceWithArgumentLettersOnly) {
    std::set<uint64_t> seen;
    // The loop must use a reference: the check on findNativeSignature compares addresses, and a
    // copy would have a different one.
    for (const auto& signature : gamehost::nativeSignatures()) {
        // A hash that is already in the set makes insert return false, so the second of two equal
        // entries is the one reported.
        EXPECT_TRUE(seen.insert(signature.hash).second) << std::hex << signature.hash;
        EXPECT_EQ(std::string_view(signature.arguments).find_first_not_of("IFTO"), std::string_view::npos)
            << signature.role;
        EXPECT_EQ(gamehost::findNativeSignature(signature.hash), &signature);
    }
    // An unlisted hash must give null. The strict host tests call this same number as their
    // unknown native.
    EXPECT_EQ(gamehost::findNativeSignature(0x0123456789ABCDEF), nullptr);
}

}  // namespace
}  // namespace gamehost_test
