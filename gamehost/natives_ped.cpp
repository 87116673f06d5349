// Natives of the local player and of peds: identity, armour, weapons, actions, vehicles and blips.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

constexpr int32_t LOCAL_PLAYER = 0;

Entity* pedArg(const NativeContext& c, size_t n) { return entityArg(c, n, EntityKind::Ped); }

void createPed(NativeContext& c) {
    uint32_t model = c.u32(1);
    if (!c.world.modelLoaded(model)) return;
    int32_t handle = c.world.createEntity(EntityKind::Ped, model, c.vector(2));
    Entity& ped = *c.world.find(handle);
    ped.pedType = c.i32(0);
    ped.heading = c.f32(5);
    c.returnInt(handle);
}

// The player's ped is replaced by a new one of the model, as the game does.
void setPlayerModel(NativeContext& c) {
    uint32_t model = c.u32(1);
    if (c.i32(0) != LOCAL_PLAYER || !c.world.modelLoaded(model)) return;
    Entity old = c.world.localPedEntity();
    int32_t handle = c.world.createEntity(EntityKind::Ped, model, old.position);
    c.world.setLocalPed(handle);
    c.world.remove(old.handle);
    Entity& ped = *c.world.find(handle);
    ped.quaternion = old.quaternion;
    ped.heading = old.heading;
    ped.pedType = old.pedType;
    if (old.vehicle != 0) c.world.seatPed(ped, old.vehicle, old.seat);
}

void giveWeapon(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (!ped) return;
    uint32_t weapon = c.u32(1);
    ped->ammo[weapon] += c.i32(2);
    if (c.flag(4)) ped->weapon = weapon;
}

void removeWeapons(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (!ped) return;
    ped->ammo.clear();
    ped->weapon = UNARMED_WEAPON;
}

void removeWeapon(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (!ped) return;
    ped->ammo.erase(c.u32(1));
    if (ped->weapon == c.u32(1)) ped->weapon = UNARMED_WEAPON;
}

void ammo(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (!ped) return;
    auto it = ped->ammo.find(c.u32(1));
    c.returnInt(it == ped->ammo.end() ? 0 : it->second);
}

void startEnteringVehicle(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (!ped || !c.world.find(c.i32(1), EntityKind::Vehicle)) return;
    ped->enteringVehicle = c.i32(1);
    ped->enteringSeat = c.i32(3);
    ped->enterFramesLeft = c.world.enterVehicleFrames;
}

void putIntoVehicle(NativeContext& c) {
    if (Entity* ped = pedArg(c, 0)) c.world.seatPed(*ped, c.i32(1), c.i32(2));
}

void leaveVehicle(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (ped && (c.i32(1) == 0 || ped->vehicle == c.i32(1))) c.world.unseatPed(*ped);
}

void addBlipForEntity(NativeContext& c) {
    Entity* target = entityArg(c, 0);
    if (!target) return;
    int32_t handle = c.world.createEntity(EntityKind::Blip, 0, target->position);
    c.world.find(handle)->attachedTo = target->handle;
    c.returnInt(handle);
}

void addBlipAtPoint(NativeContext& c) {
    c.returnInt(c.world.createEntity(EntityKind::Blip, 0, c.vector(0)));
}

void setBlipValue(NativeContext& c, int32_t Entity::*field) {
    if (Entity* blip = entityArg(c, 0, EntityKind::Blip)) blip->*field = c.i32(1);
}

const std::array natives = {
    NativeEntry{0xD80958FC74E988A6, "local_ped", 0, [](NativeContext& c) { c.returnInt(c.world.localPed()); }},
    NativeEntry{0x4F8644AF03D0E0D6, "local_player", 0, [](NativeContext& c) { c.returnInt(LOCAL_PLAYER); }},
    NativeEntry{0x43A66C31C68491C0, "player_ped", 0,
                [](NativeContext& c) { if (c.i32(0) == LOCAL_PLAYER) c.returnInt(c.world.localPed()); }},
    NativeEntry{0x00A1CADD00108836, "player_set_model", 0, setPlayerModel},
    NativeEntry{0x8D32347D6D4C40A2, "player_set_control", 0,
                [](NativeContext& c) { if (c.i32(0) == LOCAL_PLAYER) c.world.playerControl = c.flag(1); }},
    NativeEntry{0xF3A21BCD95725A4A, "control_pressed", 0,
                [](NativeContext& c) { c.returnBool(c.world.pressedControls.count({c.i32(0), c.i32(1)}) != 0); }},
    NativeEntry{0xD49F9B0955C367DE, "ped_create", 0, createPed},
    NativeEntry{0x9614299DCB53E54B, "ped_release", 0, [](NativeContext& c) { removeThroughAddress(c, 0); }},
    NativeEntry{0x9483AF821605B1D8, "ped_armour", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(p->armour); }},
    NativeEntry{0xCEA04D83135264CC, "ped_set_armour", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->armour = c.i32(1); }},
    NativeEntry{0xFF059E1E4C01E63C, "ped_type", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(p->pedType); }},
    NativeEntry{0xCEDABC5900A0BF97, "ped_state_bit", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->stateBit); }},
    NativeEntry{0x0AE4086104E067B1, "ped_set_state_bit", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->stateBit = c.flag(1); }},
    NativeEntry{0x79CFD9827CC979B6, "ped_parachute_state", 0,
                [](NativeContext& c) { c.returnInt(pedArg(c, 0) ? pedArg(c, 0)->parachuteState : -1); }},
    NativeEntry{0x24B100C68C645951, "ped_jumping", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->jumping); }},
    NativeEntry{0x34616828CD07F1A1, "ped_shooting", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->shooting); }},
    NativeEntry{0x3317DEDB88C95038, "ped_dead", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->health <= 0); }},
    NativeEntry{0x0A6DB4965674D243, "ped_selected_weapon", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(static_cast<int32_t>(p->weapon)); }},
    NativeEntry{0x015A522136D7F951, "ped_ammo", 0, ammo},
    NativeEntry{0xBF0FD6E56C964FCB, "ped_give_weapon", 0, giveWeapon},
    NativeEntry{0xF25DF915FA38C5F3, "ped_remove_weapons", 0, removeWeapons},
    NativeEntry{0x4899CB088EDF59B8, "ped_remove_weapon", 0, removeWeapon},
    NativeEntry{0x78F0424C34306220, "ped_add_ammo", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->ammo[c.u32(1)] += c.i32(2); }},
    NativeEntry{0x14E56BC5B5DB6A19, "ped_set_ammo", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->ammo[c.u32(1)] = c.i32(2); }},
    NativeEntry{0x997ABD671D25CA0B, "ped_in_any_vehicle", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->vehicle != 0); }},
    NativeEntry{0xA3EE4A07279BB9DB, "ped_in_vehicle", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->vehicle != 0 && p->vehicle == c.i32(1)); }},
    NativeEntry{0x9A9112A0FE9A4713, "ped_vehicle", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(p->vehicle); }},
    NativeEntry{0x814FA8BE5449445D, "ped_vehicle_entering", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(p->enteringVehicle); }},
    NativeEntry{0x6F4C85ACD641BCD2, "ped_seat_entering", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(p->enteringSeat); }},
    NativeEntry{0xC20E50AA46D09CA8, "ped_task_enter_vehicle", 0, startEnteringVehicle},
    NativeEntry{0xF75B0D629E1C063D, "ped_put_into_vehicle", 0, putIntoVehicle},
    NativeEntry{0xD3DBCE61A490BE02, "ped_leave_vehicle", 0, leaveVehicle},
    NativeEntry{0x7AA80209BDA643EB, "ped_task_leave_vehicle", 0, leaveVehicle},
    NativeEntry{0x239528EACDC3E7DE, "ped_set_invincible_flag", 0,
                [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->invincibleFlag = c.flag(1); }},
    NativeEntry{0x5CDE92C702A8FCE7, "blip_for_entity", 0, addBlipForEntity},
    NativeEntry{0x5A039BB0BCA604B6, "blip_at_point", 0, addBlipAtPoint},
    NativeEntry{0xA6DB27D19ECBB7DA, "blip_exists", 0,
                [](NativeContext& c) { c.returnBool(entityArg(c, 0, EntityKind::Blip) != nullptr); }},
    NativeEntry{0x86A652570E5F25DD, "blip_remove", 0, [](NativeContext& c) { removeThroughAddress(c, 0); }},
    NativeEntry{0xDF735600A4696DAF, "blip_set_sprite", 0, [](NativeContext& c) { setBlipValue(c, &Entity::sprite); }},
    NativeEntry{0x03D7FB09E75D6B7E, "blip_set_colour", 0, [](NativeContext& c) { setBlipValue(c, &Entity::colour); }},
    NativeEntry{0xD38744167B2FA257, "blip_set_scale", 0,
                [](NativeContext& c) { if (Entity* b = entityArg(c, 0, EntityKind::Blip)) b->scale = c.f32(1); }},
    NativeEntry{0xF9113A30DE5C6670, "blip_name_begin", textArg(0), [](NativeContext& c) { c.world.beginText(c.text(0)); }},
    NativeEntry{0xBC38B49BCB83BC9B, "blip_name_end", 0, [](NativeContext& c) {
                    std::string name = c.world.endText();
                    if (Entity* b = entityArg(c, 0, EntityKind::Blip)) b->name = name;
                }},
};

}  // namespace

std::span<const NativeEntry> pedNatives() { return natives; }

}  // namespace gamehost
