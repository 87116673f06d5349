// Natives whose game effect the host does not play: a remote ped's set-up, the relationship
// between two peds, the jump, the revive steps, a vehicle's preparation, the parachute object's
// set-up, the waypoint's reset and setting, the per-frame and session settings. The world keeps
// what each call passed, so that a test reads a wrong flag, a swapped pair or a wrong native of
// the same shape from the world as it reads a wrong position.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "native_helpers.h"
#include "native_signatures.h"

namespace gamehost {

namespace {

constexpr int32_t REVIVE_STEPS = 3;

void keep(KeptSettings& settings, uint64_t hash, std::span<const uint64_t> arguments) {
    const std::string_view role = findNativeSignature(hash)->role;
    auto kept = settings.find(role);
    if (kept == settings.end()) kept = settings.emplace(std::string(role), KeptSetting{}).first;
    KeptSetting& setting = kept->second;
    setting.arguments.assign(arguments.begin(), arguments.end());
    ++setting.calls;
}

// On the entity of the first argument, the slots after its handle; nothing for a handle that
// names nothing.
template <uint64_t Hash>
void keepOnEntity(NativeContext& c) {
    if (Entity* entity = entityArg(c, 0)) keep(entity->settings, Hash, c.args.subspan(1));
}

template <uint64_t Hash>
void keepInWorld(NativeContext& c) {
    keep(c.world.settings, Hash, c.args);
}

// The three steps bring a dead ped back only in their order; a step out of order starts again.
template <int32_t Step, uint64_t Hash>
void reviveStep(NativeContext& c) {
    Entity* ped = entityArg(c, 0, EntityKind::Ped);
    if (!ped) return;
    keep(ped->settings, Hash, c.args.subspan(1));
    ped->reviveSteps = ped->reviveSteps == Step - 1 ? Step : (Step == 1 ? 1 : 0);
    if (ped->reviveSteps == REVIVE_STEPS) {
        ped->dead = false;
        ped->reviveSteps = 0;
    }
}

void setRelationship(NativeContext& c) {
    Entity* ped = entityArg(c, 0, EntityKind::Ped);
    const Entity* other = entityArg(c, 1, EntityKind::Ped);
    if (ped && other) ped->relationships[other->handle] = c.i32(2);
}

template <uint64_t... Hashes>
constexpr auto onEntity() {
    return std::array{NativeEffect{Hashes, keepOnEntity<Hashes>}...};
}

template <uint64_t... Hashes>
constexpr auto inWorld() {
    return std::array{NativeEffect{Hashes, keepInWorld<Hashes>}...};
}

template <size_t... Sizes>
constexpr auto joined(const std::array<NativeEffect, Sizes>&... parts) {
    std::array<NativeEffect, (Sizes + ...)> all{};
    size_t next = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + next), next += parts.size()), ...);
    return all;
}

constexpr auto natives = joined(
    onEntity<0x9F8AA94D6D97DBF4, 0x70A2D1137C8ED7C9, 0x9F7794730795E019, 0xB128377056A54E2A, 0x96B1361D9B24C2FF,
             0x45EEE61580806D63, 0x90D2156198831D69,  // a remote ped's set-up
             0x20AE33F3AC9C0033, 0x62D2916F56B9CD2D,  // the jump
             0xB69317BF5E782347, 0x2D03E13C460760D6,  // the local revive's steps on the ped
             0xB5485E4907B53019, 0x919BE13EED931959, 0x1F2AA07F00B3217A, 0x1A9205C1B9EE827F>(),
    inWorld<0x2AFD795EEAC8D30D, 0x84436EC293B1415F, 0x80D9F74197EA47D9, 0x26324F33423F3CC3, 0xF796359A959DF65D,
            0x736A718577F39C7D, 0xB3B3359379FE77D3, 0xCAA15F13EBD417FF, 0x608207E7A8FB787C, 0x245A6883D966D537,
            0x46A1E1A299EC4BBA, 0x8A4986851C4EF6E7, 0x102E68B2024D536D, 0x444CB7D7DBE6973D, 0x95E3D6257B166CF2,
            0x7A556143A1C03898, 0x2F9A292AD0A3BD89, 0x5F3B7749C112D552, 0x1D408577D440E81E, 0xBE31FD6CE464AC59,
            0x01C7B9B38428AEB6, 0x2C2B3493FBF51C71, 0x21FFB63D8C615361, 0x4A18E01DF2C87B86, 0xAA5F02DB48D704B9,
            0x3BC861DF703E5097, 0xCB9E1EB3BE2AF4E9, 0x8C95333CFC3340F3, 0xFE99B66D079CF6BC, 0x5F4B6931816E599B,
            0x170F541E1CADD1DE, 0x0B4DF1FA60C0E664, 0x96DEC8D5430208B7,  // the per-frame settings
            0x10D373323E5B9C0D, 0xA5FFE9B05F199DE7, 0xA0EBB943C300E693, 0xA6294919E56FF02A,  // the session's
            0x81FA173F170560D1, 0x58FADDED207897DC,  // the waypoint's reset and setting
            0xEA23C49EAA83ACFB, 0xC0AA53F866B3134D>(),  // the local revive's steps on no ped
    std::array{NativeEffect{0xA53ED5520C07654A, setRelationship},
               NativeEffect{0x71BC8E838B9C6035, reviveStep<1, 0x71BC8E838B9C6035>},
               NativeEffect{0x8FE22675A5A45817, reviveStep<2, 0x8FE22675A5A45817>},
               NativeEffect{0xAAA34F8A7CB32098, reviveStep<3, 0xAAA34F8A7CB32098>}});

}  // namespace

std::span<const NativeEffect> keptNatives() { return natives; }

}  // namespace gamehost
