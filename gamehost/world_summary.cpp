/*
 * Turns a World into lines of text by reading it and changing nothing. worldSummary writes the
 * line for the world itself, then asks entitySummary for one line per entity. entitySummary puts
 * the part common to all kinds first, lets details choose the text for the entity's kind and ends
 * with state words such as frozen. What details returns is either empty or starts with a space, so
 * the pieces join without separators.
 */
#include "world_summary.h"

#include <cstdio>

namespace gamehost {

namespace {

// The values pass through to snprintf unchanged, so each must match its conversion in the pattern.
// A result longer than 255 characters is cut; text of free length, such as names and plates, is
// joined on through quoted instead and stays whole.
std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string point(Vector3 v) {
    return format("%.2f %.2f %.2f", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}

std::string pedDetails(const World& world, const Entity& ped) {
    std::string line = format(" health %d armour %d weapon 0x%08X", ped.health, ped.armour, ped.weapon);
    if (ped.handle == world.localPed()) line += " local";
    if (ped.vehicle != 0) line += format(" in %d seat %d", ped.vehicle, ped.seat);
    if (ped.enteringVehicle != 0) line += format(" entering %d seat %d", ped.enteringVehicle, ped.enteringSeat);
    // The clip decides: a dictionary without a clip is not shown.
    if (!ped.animationClip.empty()) line += " animation " + quoted(ped.animationDictionary) + " " + quoted(ped.animationClip);
    if (ped.aimTarget) line += " aiming at " + point(*ped.aimTarget);
    return line;
}

std::string vehicleDetails(const World& world, const Entity& car) {
    std::string line = format(" health %d engine %.1f fuel %.1f engine %s colours %d %d lock %d", car.health,
                              static_cast<double>(car.engineHealth), static_cast<double>(car.fuelTankHealth),
                              car.engineOn ? "on" : "off", car.colour1, car.colour2, car.doorLock);
    // A seatCount of 4 gives the seats -1, 0, 1 and 2. Handle 0 means nobody sits there, and the
    // seat is left out.
    for (int32_t seat = DRIVER_SEAT; seat <= car.seatCount - 2; ++seat)
        if (int32_t ped = world.occupant(car.handle, seat)) line += format(" seat %d %d", seat, ped);
    for (int32_t door : car.openDoors) line += format(" door %d open", door);
    if (!car.numberPlate.empty()) line += " plate " + quoted(car.numberPlate);
    return line;
}

std::string blipDetails(const World& world, const Entity& blip) {
    std::string line = blip.attachedTo != 0 ? format(" on %d", blip.attachedTo) : "";
    if (world.orphanBlip(blip)) line += " orphan";
    line += format(" sprite %d colour %d scale %.2f", blip.sprite, blip.colour, static_cast<double>(blip.scale));
    return line + " name " + quoted(blip.name);
}

std::string details(const World& world, const Entity& entity) {
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind added without a case here.
    switch (entity.kind) {
        case EntityKind::Ped: return pedDetails(world, entity);
        case EntityKind::Vehicle: return vehicleDetails(world, entity);
        case EntityKind::Object: return entity.attachedTo != 0 ? format(" attached to %d", entity.attachedTo) : "";
        case EntityKind::Blip: return blipDetails(world, entity);
        case EntityKind::Pickup: return format(" type %d", entity.pickupType) + (entity.collected ? " collected" : "");
        case EntityKind::Checkpoint:
            return format(" type %d radius %.2f heights %.2f %.2f target ", entity.checkpointType,
                          static_cast<double>(entity.radius), static_cast<double>(entity.heightA),
                          static_cast<double>(entity.heightB)) +
                   point(entity.target);
    }
    return "";
}

}  // namespace

std::string entitySummary(const World& world, const Entity& entity) {
    // The place comes from positionOf, not from the position field, so a ped in a vehicle is shown
    // where the vehicle is. The heading is the entity's own.
    std::string line = format("%s %d model 0x%08X at ", kindName(entity.kind), entity.handle, entity.model) +
                       point(world.positionOf(entity)) + format(" heading %.1f", static_cast<double>(entity.heading)) +
                       details(world, entity);
    if (entity.frozen) line += " frozen";
    if (!entity.visible) line += " invisible";
    if (entity.invincible) line += " invincible";
    return line;
}

std::vector<std::string> worldSummary(const World& world) {
    std::vector<std::string> lines;
    // Clock parts are padded to two digits and date parts are not: 9 o'clock on 1 June 2016 gives
    // 09:00:00 and 1/6/2016.
    lines.push_back(format("world clock %02d:%02d:%02d date %d/%d/%d weather ", world.clockHour, world.clockMinute,
                           world.clockSecond, world.day, world.month, world.year) +
                    quoted(world.weather) + format(" paused %d blackout %d", world.clockPaused ? 1 : 0,
                                                   world.blackout ? 1 : 0));
    // The map is ordered by its key, which puts the lines in rising handle order.
    for (const auto& [handle, entity] : world.entities()) lines.push_back(entitySummary(world, entity));
    return lines;
}

}  // namespace gamehost
