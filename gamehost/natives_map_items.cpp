// Natives of what the server puts on the map: blips, objects, pickups and checkpoints, each
// kind with its own existence test and removal.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

// The kind is part of the lookup, so a ped's or vehicle's handle gives null and the blip natives
// leave that entity alone.
Entity* blipArg(const NativeContext& c) { return entityArg(c, 0, EntityKind::Blip); }

void addBlipForEntity(NativeContext& c) {
    Entity* target = gameEntityArg(c, 0);
    if (!target) return;
    // The blip starts at the target's current position and then carries its handle in attachedTo.
    // The handle was created just above, so the lookup is not tested for null.
    int32_t handle = c.world.createEntity(EntityKind::Blip, 0, c.world.positionOf(*target));
    c.world.find(handle)->attachedTo = target->handle;
    c.returnInt(handle);
}

// The member pointer lets sprite and colour share one body; scale is a float and has its own
// entry.
void setBlipValue(NativeContext& c, int32_t Entity::*field) {
    if (Entity* blip = blipArg(c)) blip->*field = c.i32(1);
}

void createObject(NativeContext& c) {
    uint32_t model = c.u32(0);
    // With the model not loaded nothing is created and the caller gets handle 0, so the model must
    // be loaded beforehand.
    if (!c.world.modelLoaded(model)) return;
    c.returnInt(c.world.createEntity(EntityKind::Object, model, c.vector(1)));
}

void createPickup(NativeContext& c) {
    // The model comes from slot 11, behind position and rotation, and is not tested for being
    // loaded as in createObject.
    int32_t handle = c.world.createEntity(EntityKind::Pickup, c.u32(11), c.vector(1));
    Entity& pickup = *c.world.find(handle);
    pickup.pickupType = c.i32(0);
    World::setRotation(pickup, c.vector(4));
    c.returnInt(handle);
}

void removePickup(NativeContext& c) {
    // The handle is passed by value, not by address as for blips, so the caller's variable keeps
    // it. The kind test comes first because remove is given only the number.
    if (entityArg(c, 0, EntityKind::Pickup)) c.world.remove(c.i32(0));
}

void createCheckpoint(NativeContext& c) {
    int32_t handle = c.world.createEntity(EntityKind::Checkpoint, 0, c.vector(1));
    Entity& checkpoint = *c.world.find(handle);
    checkpoint.checkpointType = c.i32(0);
    checkpoint.target = c.vector(4);
    checkpoint.radius = c.f32(7);
    // Slots 8 to 11 hold the channels: 255, 128, 0, 200 become 0xC80080FF.
    checkpoint.checkpointColour = colourArgs(c, 8);
    c.returnInt(handle);
}

void setCheckpointHeights(NativeContext& c) {
    Entity* checkpoint = entityArg(c, 0, EntityKind::Checkpoint);
    if (!checkpoint) return;
    checkpoint->heightA = c.f32(1);
    checkpoint->heightB = c.f32(2);
    // This also replaces the radius given at creation.
    checkpoint->radius = c.f32(3);
}

void deleteCheckpoint(NativeContext& c) {
    if (entityArg(c, 0, EntityKind::Checkpoint)) c.world.remove(c.i32(0));
}

// The creating entries return the new handle. The three existence tests ask for their own kind, so
// a live handle of another kind reports false.
const std::array natives = {
    NativeEffect{0x5CDE92C702A8FCE7, addBlipForEntity},
    NativeEffect{0x5A039BB0BCA604B6, [](NativeContext& c) { c.returnInt(c.world.createEntity(EntityKind::Blip, 0, c.vector(0))); }},
    NativeEffect{0xA6DB27D19ECBB7DA, [](NativeContext& c) { c.returnBool(blipArg(c) != nullptr); }},
    NativeEffect{0x86A652570E5F25DD,
                 [](NativeContext& c) { removeThroughAddress(c, 0, [](EntityKind kind) { return kind == EntityKind::Blip; }); }},
    NativeEffect{0xDF735600A4696DAF, [](NativeContext& c) { setBlipValue(c, &Entity::sprite); }},
    NativeEffect{0x03D7FB09E75D6B7E, [](NativeContext& c) { setBlipValue(c, &Entity::colour); }},
    NativeEffect{0xD38744167B2FA257, [](NativeContext& c) { if (Entity* b = blipArg(c)) b->scale = c.f32(1); }},
    NativeEffect{0xF9113A30DE5C6670, [](NativeContext& c) { c.world.beginText(c.text(0)); }},
    NativeEffect{0xBC38B49BCB83BC9B, [](NativeContext& c) {
                     // The text is ended before the blip is looked up, so this happens even when
                     // the blip is missing. With the order reversed, a missing blip would leave
                     // the begun text open.
                     std::string name = c.world.endText();
                     if (Entity* b = blipArg(c)) b->name = name;
                 }},
    NativeEffect{0x509D5878EB39E842, createObject},
    NativeEffect{0x9A294B2138ABB884, createObject},
    NativeEffect{0x891804727E0A98B7, createPickup},
    NativeEffect{0xAFC1CA75AD4074D1, [](NativeContext& c) { c.returnBool(entityArg(c, 0, EntityKind::Pickup) != nullptr); }},
    NativeEffect{0xD9EFB6DBF7DAAEA3, [](NativeContext& c) {
                     Entity* pickup = entityArg(c, 0, EntityKind::Pickup);
                     // False means either that the pickup is gone or that it was collected; the
                     // existence entry above tells the two apart.
                     c.returnBool(pickup && !pickup->collected);
                 }},
    NativeEffect{0x3288D8ACAECD2AB2, removePickup},
    NativeEffect{0x0134F0835AB6BFCB, createCheckpoint},
    NativeEffect{0x2707AAE9D9297D89, setCheckpointHeights},
    NativeEffect{0xF5ED37F54CD4D52E, deleteCheckpoint},
};

}  // namespace

std::span<const NativeEffect> mapItemNatives() { return natives; }

}  // namespace gamehost
