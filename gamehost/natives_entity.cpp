// Natives on any entity: existence, place, orientation, motion, health, attachment and a few
// flags. Places and orientations are kept for blips, pickups and checkpoints as well, since the
// plug-in moves those with the same natives.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

// If the handle names nothing, no result is written and the caller reads the zeros the dispatcher
// put there.
void offsetPosition(NativeContext& c) {
    if (Entity* e = entityArg(c, 0)) c.returnVector(c.world.offsetPosition(*e, c.vector(1)));
}

// Serves two hashes and changes only the stored position; the slots after the vector are not read.
void setPosition(NativeContext& c) {
    if (Entity* e = entityArg(c, 0)) e->position = c.vector(1);
}

// In the game this native stands a ped on the point: its origin ends about a metre above it,
// where the plug-in's point 1 m below the ped finds its feet again.
constexpr float PED_ORIGIN_ABOVE_FEET = 1.0f;

void setPositionOfFeet(NativeContext& c) {
    Entity* e = entityArg(c, 0);
    if (!e) return;
    e->position = c.vector(1);
    if (e->kind == EntityKind::Ped) e->position.z += PED_ORIGIN_ABOVE_FEET;
}

void quaternionOutputs(NativeContext& c) {
    Entity* e = entityArg(c, 0);
    // For an unknown entity the caller's four variables keep their old contents.
    if (!e) return;
    c.writeOutput<float>(1, e->quaternion.x);
    c.writeOutput<float>(2, e->quaternion.y);
    c.writeOutput<float>(3, e->quaternion.z);
    c.writeOutput<float>(4, e->quaternion.w);
}

void setQuaternion(NativeContext& c) {
    // An entity stores quaternion, rotation and heading as separate fields. Assigning one directly
    // would leave the other two as they were, so orientation is set through World here and in the
    // table below.
    if (Entity* e = entityArg(c, 0)) World::setQuaternion(*e, {c.f32(1), c.f32(2), c.f32(3), c.f32(4)});
}

// A ped dies at 0 and stays dead when its health is raised again (natives_kept.cpp revives it).
void setHealth(NativeContext& c) {
    Entity* e = entityArg(c, 0);
    if (!e) return;
    e->health = c.i32(1);
    if (e->kind == EntityKind::Ped && e->health <= 0) {
        e->dead = true;
        e->reviveSteps = 0;
    }
}

// Walks from start up the attachedTo links, start itself included, until a link names no entity.
// The walk ends only if the links hold no loop, which is the rule attach keeps by asking here
// first.
bool attachedAlongChain(const World& world, int32_t start, int32_t handle) {
    for (const Entity* link = world.find(start); link; link = world.find(link->attachedTo))
        if (link->handle == handle) return true;
    return false;
}

// The entity follows the target at the offset; an attachment to itself or into a loop is refused.
void attach(NativeContext& c) {
    Entity* entity = gameEntityArg(c, 0);
    Entity* target = gameEntityArg(c, 1);
    // If A is attached to B, attaching B to A walks A, then B, finds the entity and is refused.
    // Attaching A to itself is caught at the first link.
    if (!entity || !target || attachedAlongChain(c.world, target->handle, entity->handle)) return;
    // A new attachment replaces an earlier one. The offset starts at slot 3 and the rotation at
    // slot 6; slot 2 is not read.
    entity->attachedTo = target->handle;
    entity->attachOffset = c.vector(3);
    entity->attachRotation = c.vector(6);
}

const std::array natives = {
    NativeEffect{0x7239B21A38F536BA, [](NativeContext& c) { c.returnBool(gameEntityArg(c, 0) != nullptr); }},
    NativeEffect{0x1899F328B0E12848, offsetPosition},
    NativeEffect{0x06843DA7060A026B, setPositionOfFeet},
    NativeEffect{0x239A3351AC1DA385, setPosition},
    NativeEffect{0xE83D4F9BA2A38914, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) c.returnFloat(e->heading); }},
    NativeEffect{0x8E2530AA8ADA980E, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) World::setHeading(*e, c.f32(1)); }},
    NativeEffect{0x7B3703D2D32DFA18, quaternionOutputs},
    NativeEffect{0x77B21BE7AC540F07, setQuaternion},
    NativeEffect{0x8524A8B0171D5E07, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) World::setRotation(*e, c.vector(1)); }},
    NativeEffect{0xD5037BA82E12416F, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) c.returnFloat(length(e->velocity)); }},
    NativeEffect{0x4805D2B1D8CF94A9, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) c.returnVector(e->velocity); }},
    NativeEffect{0x1C99BB7B6E96D16F, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->velocity = c.vector(1); }},
    NativeEffect{0x9F47B058362C84B5,
                 [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) c.returnInt(static_cast<int32_t>(e->model)); }},
    NativeEffect{0x428CA6DBD1094446, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->frozen = c.flag(1); }},
    NativeEffect{0xEEF059FAD016D209, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) c.returnInt(e->health); }},
    NativeEffect{0x6B76DC1F3AE6E6A3, setHealth},
    NativeEffect{0xAE3CBE5BF394C9C9, [](NativeContext& c) { removeThroughAddress(c, 0, isGameEntity); }},
    NativeEffect{0x3882114BDE571AD4, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->invincible = c.flag(1); }},
    NativeEffect{0xEA1C610A04DB6BBB, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->visible = c.flag(1); }},
    NativeEffect{0x44A0870B7E92D7C0, [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->alpha = c.i32(1); }},
    NativeEffect{0x5927F96A78577363,
                 [](NativeContext& c) { if (Entity* e = entityArg(c, 0)) e->lodDistance = static_cast<float>(c.i32(1)); }},
    NativeEffect{0x6B9BBD38AB0796DF, attach},
};

}  // namespace

// The array lives as long as the program, so the returned span stays valid.
std::span<const NativeEffect> entityNatives() { return natives; }

}  // namespace gamehost
