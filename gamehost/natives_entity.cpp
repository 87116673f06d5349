// Natives on any entity: existence, place, rotation, motion, health and a few flags.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

void offsetPosition(NativeContext& c) {
    if (Entity* e = entityArg(c, 0)) c.returnVector(c.world.offsetPosition(*e, c.vector(1)));
}

void setPosition(NativeContext& c) {
    if (Entity* e = entityArg(c, 0)) e->position = c.vector(1);
}

void quaternionOutputs(NativeContext& c) {
    Entity* e = entityArg(c, 0);
    if (!e) return;
    c.writeOutput<float>(1, e->quaternion.x);
    c.writeOutput<float>(2, e->quaternion.y);
    c.writeOutput<float>(3, e->quaternion.z);
    c.writeOutput<float>(4, e->quaternion.w);
}

void setQuaternion(NativeContext& c) {
    if (Entity* e = entityArg(c, 0)) e->quaternion = {c.f32(1), c.f32(2), c.f32(3), c.f32(4)};
}

void setRotation(NativeContext& c) {
    Entity* e = entityArg(c, 0);
    if (!e) return;
    e->rotation = c.vector(1);
    e->heading = e->rotation.z;
}

const std::array natives = {
    NativeEntry{0x7239B21A38F536BA, "entity_exists", 0, [](NativeContext& c) { c.returnBool(entityArg(c, 0) != nullptr); }},
    NativeEntry{0x1899F328B0E12848, "entity_point_at_offset", 0, offsetPosition},
    NativeEntry{0x06843DA7060A026B, "entity_set_position", 0, setPosition},
    NativeEntry{0x239A3351AC1DA385, "entity_set_position_no_offset", 0, setPosition},
    NativeEntry{0x9AFEFF481A85AB2E, "ped_teleport", 0, setPosition},
    NativeEntry{0xE83D4F9BA2A38914, "entity_heading", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) c.returnFloat(e->heading); }},
    NativeEntry{0x8E2530AA8ADA980E, "entity_set_heading", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->heading = c.f32(1); }},
    NativeEntry{0x7B3703D2D32DFA18, "entity_quaternion", 0, quaternionOutputs},
    NativeEntry{0x77B21BE7AC540F07, "entity_set_quaternion", 0, setQuaternion},
    NativeEntry{0x8524A8B0171D5E07, "entity_set_rotation", 0, setRotation},
    NativeEntry{0xD5037BA82E12416F, "entity_speed", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) c.returnFloat(length(e->velocity)); }},
    NativeEntry{0x4805D2B1D8CF94A9, "entity_velocity", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) c.returnVector(e->velocity); }},
    NativeEntry{0x1C99BB7B6E96D16F, "entity_set_velocity", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->velocity = c.vector(1); }},
    NativeEntry{0x9F47B058362C84B5, "entity_model", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) c.returnInt(static_cast<int32_t>(e->model)); }},
    NativeEntry{0x428CA6DBD1094446, "entity_freeze", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->frozen = c.flag(1); }},
    NativeEntry{0xEEF059FAD016D209, "entity_health", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) c.returnInt(e->health); }},
    NativeEntry{0x6B76DC1F3AE6E6A3, "entity_set_health", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->health = c.i32(1); }},
    NativeEntry{0xAE3CBE5BF394C9C9, "entity_delete", 0, [](NativeContext& c) { removeThroughAddress(c, 0); }},
    NativeEntry{0x3882114BDE571AD4, "entity_set_invincible", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->invincible = c.flag(1); }},
    NativeEntry{0xEA1C610A04DB6BBB, "entity_set_visible", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->visible = c.flag(1); }},
    NativeEntry{0x44A0870B7E92D7C0, "entity_set_alpha", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->alpha = c.i32(1); }},
    NativeEntry{0x5927F96A78577363, "entity_set_lod_distance", 0,
                [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->lodDistance = static_cast<float>(c.i32(1)); }},
};

}  // namespace

std::span<const NativeEntry> entityNatives() { return natives; }

}  // namespace gamehost
