// Natives of vehicles: creation, seats, health, engine, doors and the synced state values.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

Entity* vehicleArg(const NativeContext& c, size_t n) { return entityArg(c, n, EntityKind::Vehicle); }

void createVehicle(NativeContext& c) {
    uint32_t model = c.u32(0);
    if (!c.world.modelLoaded(model)) return;
    int32_t handle = c.world.createEntity(EntityKind::Vehicle, model, c.vector(1));
    c.world.find(handle)->heading = c.f32(4);
    c.returnInt(handle);
}

void occupant(NativeContext& c) {
    if (vehicleArg(c, 0)) c.returnInt(c.world.occupant(c.i32(0), c.i32(1)));
}

void pairOutputs(NativeContext& c) {
    Entity* v = vehicleArg(c, 0);
    if (!v) return;
    c.writeOutput<int32_t>(1, v->pairA);
    c.writeOutput<int32_t>(2, v->pairB);
}

void setDoorOpen(NativeContext& c, bool open) {
    Entity* v = vehicleArg(c, 0);
    if (!v) return;
    if (open)
        v->openDoors.insert(c.i32(1));
    else
        v->openDoors.erase(c.i32(1));
}

const std::array natives = {
    NativeEntry{0xAF35D0D2583051B0, "vehicle_create", 0, createVehicle},
    NativeEntry{0xBB40DD2270B65366, "vehicle_seat_occupant", 0, occupant},
    NativeEntry{0x22AC59A870E6A669, "vehicle_seat_free", 0,
                [](NativeContext& c) { c.returnBool(c.world.seatFree(c.i32(0), c.i32(1))); }},
    NativeEntry{0x30785D90C956BF35, "vehicle_can_be_left", 0,
                [](NativeContext& c) { c.returnBool(vehicleArg(c, 0) != nullptr); }},
    NativeEntry{0xEA386986E786A54F, "vehicle_release", 0, [](NativeContext&) {}},
    NativeEntry{0xC45D23BAF168AAB8, "vehicle_engine_health", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnFloat(v->engineHealth); }},
    NativeEntry{0x45F6D8EEF34ABEF1, "vehicle_set_engine_health", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->engineHealth = c.f32(1); }},
    NativeEntry{0x7D5DABE888D2D074, "vehicle_fuel_tank_health", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnFloat(v->fuelTankHealth); }},
    NativeEntry{0x70DB57649FA8D0D8, "vehicle_set_fuel_tank_health", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->fuelTankHealth = c.f32(1); }},
    NativeEntry{0xAE31E7DF9B5B132E, "vehicle_engine_on", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnBool(v->engineOn); }},
    NativeEntry{0x2497C4717C8B881E, "vehicle_set_engine", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->engineOn = c.flag(1); }},
    NativeEntry{0xFA1E2BF8B10598F9, "player_horn_pressed", 0, [](NativeContext& c) { c.returnBool(c.world.hornPressed); }},
    NativeEntry{0x4C9BF537BE2634B2, "vehicle_state_flag", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnBool(v->stateFlag); }},
    NativeEntry{0xF4924635A19EB37D, "vehicle_set_state_flag", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->stateFlag = c.flag(1); }},
    NativeEntry{0xB91B4C20085BD12F, "vehicle_pair", 0, pairOutputs},
    NativeEntry{0x34E710FF01247C5A, "vehicle_set_pair_a", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->pairA = c.i32(1); }},
    NativeEntry{0x8B7FD87F0DDB421E, "vehicle_set_pair_b", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->pairB = c.i32(1); }},
    NativeEntry{0x9B0F3DCA3DB0F4CD, "vehicle_state_value", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnInt(v->stateValue); }},
    NativeEntry{0xCFC8BE9A5E1FE575, "vehicle_set_state_value", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->stateValue = c.i32(1); }},
    NativeEntry{0x25BC98A59C2EA962, "vehicle_door_lock", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnInt(v->doorLock); }},
    NativeEntry{0xB664292EAECF7FA6, "vehicle_set_door_lock", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->doorLock = c.i32(1); }},
    NativeEntry{0xBA291848A0815CA9, "vehicle_door_open", 0,
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) c.returnBool(v->openDoors.count(c.i32(1)) != 0); }},
    NativeEntry{0xEC6A202EE4960385, "vehicle_open_door", 0, [](NativeContext& c) { setDoorOpen(c, true); }},
    NativeEntry{0x6E13FC662B882D1D, "vehicle_reset_door", 0, [](NativeContext& c) { setDoorOpen(c, false); }},
    NativeEntry{0x4F1D4BE3A7F24601, "vehicle_set_colours", 0, [](NativeContext& c) {
                    if (Entity* v = vehicleArg(c, 0)) {
                        v->colour1 = c.i32(1);
                        v->colour2 = c.i32(2);
                    }
                }},
    NativeEntry{0x95A88F0B409CDA47, "vehicle_set_number_plate", textArg(1),
                [](NativeContext& c) { if (Entity* v = vehicleArg(c, 0)) v->numberPlate = c.text(1); }},
};

}  // namespace

std::span<const NativeEntry> vehicleNatives() { return natives; }

}  // namespace gamehost
