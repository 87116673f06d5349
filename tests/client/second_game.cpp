// A second game for the tests that need two players: Drovak.so in a headless host of its own
// process, joining the server named in the working folder's Drovak.ini. Its local ped walks
// east at 2 m/s, and ten times a second it prints where it is and every other ped its world
// holds, with the name of the map blip on that ped:
//   self <x> <y> <z>
//   peer <handle> <x> <y> <z> "<blip name>"
// and, at once, each native call its strict host holds against the plug-in:
//   violation <what was wrong>
// It ends by itself after a minute.
#include <cstdio>
#include <string>

#include "game_host.h"

namespace {

constexpr uint32_t kF8 = 0x77;
constexpr uint64_t kRunMs = 60000;
constexpr uint64_t kPrintEveryMs = 100;
constexpr float kStartX = 200.0f;
constexpr float kMetresPerSecond = 2.0f;

}  // namespace

int main() {
    gamehost::HostOptions options;
    options.realTime = true;
    gamehost::GameHost host(options);
    host.world().modelsKnownByDefault = true;
    host.natives().recording = false;
    if (!host.loadPlugin(DROVAK_PLUGIN_PATH)) {
        std::fprintf(stderr, "second_game: %s\n", host.loadError().c_str());
        return 1;
    }
    host.scheduleKeyDown(200, kF8);
    host.scheduleKeyUp(250, kF8);
    uint64_t nextPrintMs = 0;
    while (!host.ended() && host.clock().milliseconds() < kRunMs) {
        gamehost::World& world = host.world();
        gamehost::Entity& self = world.localPedEntity();
        self.position = {kStartX + kMetresPerSecond * static_cast<float>(host.clock().milliseconds()) / 1000.0f,
                         300.0f, 40.0f};
        host.runFrame();
        // The test ends this process by a signal, so the host's own report at its end never comes.
        for (const gamehost::NativeViolation& violation : host.natives().takeViolations())
            std::printf("violation %s\n", gamehost::describeViolation(violation).c_str());
        if (host.clock().milliseconds() < nextPrintMs) continue;
        nextPrintMs = host.clock().milliseconds() + kPrintEveryMs;
        std::printf("self %.2f %.2f %.2f\n", self.position.x, self.position.y, self.position.z);
        for (const gamehost::Entity* ped : world.entitiesOfKind(gamehost::EntityKind::Ped)) {
            if (ped->handle == world.localPed()) continue;
            std::string blipName;
            for (const gamehost::Entity* blip : world.entitiesOfKind(gamehost::EntityKind::Blip)) {
                if (blip->attachedTo == ped->handle) blipName = blip->name;
            }
            std::printf("peer %d %.2f %.2f %.2f \"%s\"\n", ped->handle, ped->position.x, ped->position.y,
                        ped->position.z, blipName.c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}
