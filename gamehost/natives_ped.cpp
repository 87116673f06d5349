// Natives of the local player and of peds: identity, armour, weapons, shots, tasks, vehicles,
// wetness and team.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

// The one player index the natives here answer for. A call with another index leaves the world and
// the return value as they were.
constexpr int32_t LOCAL_PLAYER = 0;

// Reads slot n as a ped. The natives below test the answer for null and then leave without an
// effect or a return value, except the parachute state native, which answers -1.
Entity* pedArg(const NativeContext& c, size_t n) { return entityArg(c, n, EntityKind::Ped); }

// The slots are the ped type, the model, the position from slot 2 on and the heading in slot 5.
void createPed(NativeContext& c) {
    uint32_t model = c.u32(1);
    // A model that has not finished loading gives no ped and no return value, so a script has to
    // request it and wait first.
    if (!c.world.modelLoaded(model)) return;
    int32_t handle = c.world.createEntity(EntityKind::Ped, model, c.vector(2));
    Entity& ped = *c.world.find(handle);
    ped.pedType = c.i32(0);
    // Set through World rather than in the field, because the heading, rotation and quaternion
    // have to stay in step.
    World::setHeading(ped, c.f32(5));
    c.returnInt(handle);
}

// The player's ped is replaced by a new one of the model, as the game does.
void setPlayerModel(NativeContext& c) {
    uint32_t model = c.u32(1);
    if (c.i32(0) != LOCAL_PLAYER || !c.world.modelLoaded(model)) return;
    // A copy, not a reference: the original goes with remove() below, and its position,
    // orientation and seat are still read after that.
    Entity old = c.world.localPedEntity();
    int32_t handle = c.world.createEntity(EntityKind::Ped, model, old.position);
    // The new ped becomes the local one before the old one is removed, so the local handle does
    // not name a removed entity in between. Handles are not reused, so a script that kept the old
    // one has to ask for the ped again.
    c.world.setLocalPed(handle);
    c.world.remove(old.handle);
    Entity& ped = *c.world.find(handle);
    // All three forms of the orientation are copied together; they were in step in the old ped and
    // so remain in step here. Health, armour, weapon and ammo are not carried over.
    ped.quaternion = old.quaternion;
    ped.rotation = old.rotation;
    ped.heading = old.heading;
    ped.pedType = old.pedType;
    // Done last, when the old ped has gone, so that the two do not claim the same seat.
    if (old.vehicle != 0) c.world.seatPed(ped, old.vehicle, old.seat);
}

void giveWeapon(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (!ped) return;
    uint32_t weapon = c.u32(1);
    // A weapon the ped does not have yet starts from 0, and a further gift adds to it: 30 rounds
    // and then 20 make 50.
    ped->ammo[weapon] += c.i32(2);
    // Without the flag the ped gets the ammo but keeps the weapon in its hand.
    if (c.flag(4)) ped->weapon = weapon;
}

void removeWeapons(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (!ped) return;
    ped->ammo.clear();
    // The weapon in hand is a field apart from the ammo map, so clearing the map alone would leave
    // the ped holding a weapon it no longer has.
    ped->weapon = UNARMED_WEAPON;
}

void removeWeapon(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (!ped) return;
    ped->ammo.erase(c.u32(1));
    // Another weapon in hand stays there. Erasing a weapon the ped never had changes nothing in
    // the map.
    if (ped->weapon == c.u32(1)) ped->weapon = UNARMED_WEAPON;
}

void ammo(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (!ped) return;
    // Looked up with find, since the index operator would add an entry for each weapon merely
    // asked about. An absent weapon reads as 0, just like one without rounds.
    auto it = ped->ammo.find(c.u32(1));
    c.returnInt(it == ped->ammo.end() ? 0 : it->second);
}

// The shot is only recorded, with the frame it was fired in; no health changes here. The two
// points take slots 0 to 5, and slots 6 and 7 are not read.
void shoot(NativeContext& c) {
    c.world.shots.push_back({c.world.frame(), c.vector(0), c.vector(3), c.u32(8), c.i32(9)});
}

void startEnteringVehicle(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    // Both handles are tested before anything is written, so a refused call leaves an earlier
    // enter task as it was.
    if (!ped || !c.world.find(c.i32(1), EntityKind::Vehicle)) return;
    ped->enteringVehicle = c.i32(1);
    ped->enteringSeat = c.i32(3);
    // The ped is not seated here; this sets the frames the task has left. Calling again starts the
    // count anew, at 30 by default.
    ped->enterFramesLeft = c.world.enterVehicleFrames;
}

// Seats the ped in the same call, without the countdown of startEnteringVehicle. Seat -1 is the
// driver's.
void putIntoVehicle(NativeContext& c) {
    if (Entity* ped = pedArg(c, 0)) c.world.seatPed(*ped, c.i32(1), c.i32(2));
}

void leaveVehicle(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    // Vehicle 0 stands for whichever one the ped is in. Otherwise the handle must match: a ped in
    // vehicle 1005 leaves for 0 or 1005 but stays seated for 1007.
    if (ped && (c.i32(1) == 0 || ped->vehicle == c.i32(1))) c.world.unseatPed(*ped);
}

void clearTasks(NativeContext& c) {
    Entity* ped = pedArg(c, 0);
    if (!ped) return;
    // Handle 0 means no enter task. The seat and the frames left keep their old values, which the
    // next startEnteringVehicle overwrites. A ped that already sits in a vehicle stays there.
    ped->enteringVehicle = 0;
    ped->aimTarget.reset();
    ped->animationDictionary.clear();
    ped->animationClip.clear();
}

// Pairs each native's hash with its effect; the array's size follows from the entries, so a new
// one needs no count. The test for one given vehicle also asks for a nonzero handle, or a ped on
// foot, whose vehicle is 0, would match handle 0.
const std::array natives = {
    NativeEffect{0xD80958FC74E988A6, [](NativeContext& c) { c.returnInt(c.world.localPed()); }},
    NativeEffect{0x4F8644AF03D0E0D6, [](NativeContext& c) { c.returnInt(LOCAL_PLAYER); }},
    NativeEffect{0x43A66C31C68491C0, [](NativeContext& c) { if (c.i32(0) == LOCAL_PLAYER) c.returnInt(c.world.localPed()); }},
    NativeEffect{0x00A1CADD00108836, setPlayerModel},
    NativeEffect{0x8D32347D6D4C40A2,
                 [](NativeContext& c) { if (c.i32(0) == LOCAL_PLAYER) c.world.playerControl = c.flag(1); }},
    NativeEffect{0xF3A21BCD95725A4A,
                 [](NativeContext& c) { c.returnBool(c.world.pressedControls.count({c.i32(0), c.i32(1)}) != 0); }},
    NativeEffect{0x9AFEFF481A85AB2E, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->position = c.vector(1); }},
    NativeEffect{0xD49F9B0955C367DE, createPed},
    NativeEffect{0x9614299DCB53E54B,
                 [](NativeContext& c) { removeThroughAddress(c, 0, [](EntityKind kind) { return kind == EntityKind::Ped; }); }},
    NativeEffect{0x9483AF821605B1D8, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(p->armour); }},
    NativeEffect{0xCEA04D83135264CC, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->armour = c.i32(1); }},
    NativeEffect{0xFF059E1E4C01E63C, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(p->pedType); }},
    NativeEffect{0xCEDABC5900A0BF97, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->stateBit); }},
    NativeEffect{0x0AE4086104E067B1, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->stateBit = c.flag(1); }},
    NativeEffect{0x79CFD9827CC979B6, [](NativeContext& c) { c.returnInt(pedArg(c, 0) ? pedArg(c, 0)->parachuteState : -1); }},
    NativeEffect{0x24B100C68C645951, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->jumping); }},
    NativeEffect{0x34616828CD07F1A1, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->shooting); }},
    NativeEffect{0x3317DEDB88C95038, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->dead || p->health <= 0); }},
    NativeEffect{0x0A6DB4965674D243,
                 [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(static_cast<int32_t>(p->weapon)); }},
    NativeEffect{0x015A522136D7F951, ammo},
    NativeEffect{0xBF0FD6E56C964FCB, giveWeapon},
    NativeEffect{0xF25DF915FA38C5F3, removeWeapons},
    NativeEffect{0x4899CB088EDF59B8, removeWeapon},
    NativeEffect{0x78F0424C34306220, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->ammo[c.u32(1)] += c.i32(2); }},
    NativeEffect{0x14E56BC5B5DB6A19, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->ammo[c.u32(1)] = c.i32(2); }},
    NativeEffect{0x867654CBC7606F2C, shoot},
    NativeEffect{0x11315AB3385B8AC0, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->aimTarget = c.vector(4); }},
    NativeEffect{0xE1EF3C1216AFF2CD, clearTasks},
    NativeEffect{0x997ABD671D25CA0B, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->vehicle != 0); }},
    NativeEffect{0xA3EE4A07279BB9DB,
                 [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnBool(p->vehicle != 0 && p->vehicle == c.i32(1)); }},
    NativeEffect{0x9A9112A0FE9A4713, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(p->vehicle); }},
    NativeEffect{0x814FA8BE5449445D, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(p->enteringVehicle); }},
    NativeEffect{0x6F4C85ACD641BCD2, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) c.returnInt(p->enteringSeat); }},
    NativeEffect{0xC20E50AA46D09CA8, startEnteringVehicle},
    NativeEffect{0xF75B0D629E1C063D, putIntoVehicle},
    NativeEffect{0xD3DBCE61A490BE02, leaveVehicle},
    NativeEffect{0x7AA80209BDA643EB, leaveVehicle},
    NativeEffect{0x239528EACDC3E7DE, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->invincibleFlag = c.flag(1); }},
    NativeEffect{0x9B1E824FFBB7027A, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->alpha = 255; }},
    NativeEffect{0x44CB6447D2571AA0, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->wetness = c.f32(1); }},
    NativeEffect{0x9C720776DAA43E7E, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->wetness = 0.0f; }},
    NativeEffect{0x0299FA38396A4940, [](NativeContext& c) { if (Entity* p = pedArg(c, 0)) p->team = c.i32(1); }},
};

}  // namespace

// The span only views the table, which lives as long as the program, so callers may keep it.
std::span<const NativeEffect> pedNatives() { return natives; }

}  // namespace gamehost
