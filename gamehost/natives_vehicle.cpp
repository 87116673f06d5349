// Natives of vehicles: creation, seats, health, engine, horn, doors, the synced state values
// and the look (colours, plate, mods, livery, extras).

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

// Null means that argument n gives no vehicle. Setters then change nothing, and getters built on
// it leave the result unset instead of returning a default.
Entity* vehicleArg(const NativeContext& c, size_t n) { return entityArg(c, n, EntityKind::Vehicle); }

// Arguments are the model, a position in 1 to 3 and a heading in 4.
void createVehicle(NativeContext& c) {
    uint32_t model = c.u32(0);
    // The model must have been requested and its load frames must have passed. Otherwise no entity
    // is made and no result is written.
    if (!c.world.modelLoaded(model)) return;
    int32_t handle = c.world.createEntity(EntityKind::Vehicle, model, c.vector(1));
    // The find cannot fail here because createEntity has just registered the handle. Going through
    // setHeading keeps quaternion, rotation and heading in agreement.
    World::setHeading(*c.world.find(handle), c.f32(4));
    c.returnInt(handle);
}

void occupant(NativeContext& c) {
    // An empty seat gives 0, and so does a seat the vehicle does not have. With no vehicle in
    // argument 0 nothing is returned at all.
    if (vehicleArg(c, 0)) c.returnInt(c.world.occupant(c.i32(0), c.i32(1)));
}

// Answers through output arguments 1 and 2 rather than a return value; both stay untouched when
// there is no vehicle.
void pairOutputs(NativeContext& c) {
    Entity* v = vehicleArg(c, 0);
    if (!v) return;
    c.writeOutput<int32_t>(1, v->pairA);
    c.writeOutput<int32_t>(2, v->pairB);
}

// Open doors are kept as a set of door numbers, so opening a door twice leaves one entry and
// closing a shut door has no effect.
void setDoorOpen(NativeContext& c, bool open) {
    Entity* v = vehicleArg(c, 0);
    if (!v) return;
    if (open)
        v->openDoors.insert(c.i32(1));
    else
        v->openDoors.erase(c.i32(1));
}

// The member pointers choose which colour slot to write, so one body serves both. The paint type
// comes before the colour in the arguments: 3 then 27 stores paint type 3 and colour 27.
void setColour(NativeContext& c, int32_t Entity::*colour, int32_t Entity::*paintType) {
    Entity* v = vehicleArg(c, 0);
    if (!v) return;
    v->*paintType = c.i32(1);
    v->*colour = c.i32(2);
}

// Fills the optional with three channels from arguments 1 to 3. The indexed colour and paint type
// of the same slot are kept beside it, and no entry in the table below empties the optional again.
void setCustomColour(NativeContext& c, std::optional<std::array<int32_t, 3>> Entity::*colour) {
    if (Entity* v = vehicleArg(c, 0)) v->*colour = std::array<int32_t, 3>{c.i32(1), c.i32(2), c.i32(3)};
}

// Two queries answer even without a vehicle: seatFree returns false for a bad handle, and the
// vehicle test returns whether vehicleArg found one. The horn query reads one flag of the world,
// whichever vehicle is passed, while sounding the horn only counts up on the vehicle itself.
const std::array natives = {
    NativeEffect{0xAF35D0D2583051B0, createVehicle},
    NativeEffect{0xBB40DD2270B65366, occupant},
    NativeEffect{0x22AC59A870E6A669, [](NativeContext& c) { c.returnBool(c.world.seatFree(c.i32(0), c.i32(1))); }},
    NativeEffect{0x30785D90C956BF35, [](NativeContext& c) { c.returnBool(vehicleArg(c, 0) != nullptr); }},
    NativeEffect{0xC45D23BAF168AAB8, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnFloat(v->engineHealth); }},
    NativeEffect{0x45F6D8EEF34ABEF1, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->engineHealth = c.f32(1); }},
    NativeEffect{0x7D5DABE888D2D074,
                 [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnFloat(v->fuelTankHealth); }},
    NativeEffect{0x70DB57649FA8D0D8, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->fuelTankHealth = c.f32(1); }},
    NativeEffect{0xAE31E7DF9B5B132E, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnBool(v->engineOn); }},
    NativeEffect{0x2497C4717C8B881E, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->engineOn = c.flag(1); }},
    NativeEffect{0xFA1E2BF8B10598F9, [](NativeContext& c) { c.returnBool(c.world.hornPressed); }},
    NativeEffect{0x9C8C6504B5B63D2C, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) ++v->hornSounds; }},
    NativeEffect{0x4C9BF537BE2634B2, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnBool(v->stateFlag); }},
    NativeEffect{0xF4924635A19EB37D, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->stateFlag = c.flag(1); }},
    NativeEffect{0xB91B4C20085BD12F, pairOutputs},
    NativeEffect{0x34E710FF01247C5A, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->pairA = c.i32(1); }},
    NativeEffect{0x8B7FD87F0DDB421E, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->pairB = c.i32(1); }},
    NativeEffect{0x9B0F3DCA3DB0F4CD, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnInt(v->stateValue); }},
    NativeEffect{0xCFC8BE9A5E1FE575, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->stateValue = c.i32(1); }},
    NativeEffect{0x25BC98A59C2EA962, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnInt(v->doorLock); }},
    NativeEffect{0xB664292EAECF7FA6, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->doorLock = c.i32(1); }},
    NativeEffect{0xBA291848A0815CA9,
                 [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnBool(v->openDoors.count(c.i32(1)) != 0); }},
    NativeEffect{0xEC6A202EE4960385, [](NativeContext& c) { setDoorOpen(c, true); }},
    NativeEffect{0x6E13FC662B882D1D, [](NativeContext& c) { setDoorOpen(c, false); }},
    NativeEffect{0x4F1D4BE3A7F24601, [](NativeContext& c) {
                     if (Entity* v = vehicleArg(c, 0)) {
                         // Changes both colour indexes together but leaves paint types and custom
                         // colours as they were.
                         v->colour1 = c.i32(1);
                         v->colour2 = c.i32(2);
                     }
                 }},
    NativeEffect{0x43FEB945EE7F85B8, [](NativeContext& c) { setColour(c, &Entity::colour1, &Entity::paintType1); }},
    NativeEffect{0x816562BADFDEC83E, [](NativeContext& c) { setColour(c, &Entity::colour2, &Entity::paintType2); }},
    NativeEffect{0x7141766F91D15BEA, [](NativeContext& c) { setCustomColour(c, &Entity::customColour1); }},
    NativeEffect{0x36CED73BFED89754, [](NativeContext& c) { setCustomColour(c, &Entity::customColour2); }},
    NativeEffect{0x95A88F0B409CDA47, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->numberPlate = c.text(1); }},
    NativeEffect{0x9088EB5A43FFB0A1, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->plateStyle = c.i32(1); }},
    NativeEffect{0x6AF0636DDEDCB6DD, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->mods[c.i32(1)] = c.i32(2); }},
    NativeEffect{0x60BF608F1B8CD1B6, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->livery = c.i32(1); }},
    // The extra is switched on by 0 and off by anything else.
    NativeEffect{0x7EE3A3C5E4A40CC9, [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->extras[c.i32(1)] = c.i32(2) == 0; }},
};

}  // namespace

std::span<const NativeEffect> vehicleNatives() { return natives; }

}  // namespace gamehost
