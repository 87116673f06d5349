/*
 * Gives and takes the local ped's weapons and ammunition by turning a weapon name into the game's
 * hash. The table of names and hashes is built and sorted during compilation, so a lookup is a
 * binary search over constant data. Handlers that receive a name pass it through BoundedText and
 * WeaponOrWarning, and call the game only when a hash comes back. Removing all weapons needs no
 * name and goes straight to RemovePedWeapons.
 */
#include "weapons.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <limits>
#include <string>

#include "handler_context.h"
#include "local_player.h"
#include "natives.h"

namespace {

// Must stay at or above the longest name in the table, grenadelaunchersmoke with 20 characters, or
// that weapon could no longer be found.
constexpr size_t kWeaponNameKeep = 23;

// The game's text hash: Jenkins' one-at-a-time hash.
constexpr uint32_t GameTextHash(std::string_view text) {
    uint32_t hash = 0;
    for (const char c : text) {
        // The cast keeps bytes above 127 from being sign-extended into the hash. The additions
        // rely on unsigned arithmetic wrapping at 32 bits.
        hash += static_cast<unsigned char>(c);
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

struct WeaponName {
    std::string_view name;
    std::string_view identifier;  // what the game hashes, when it is not "weapon_" and the name
};

struct Weapon {
    std::string_view name;
    uint32_t hash;
};

// The order is free because BuildWeaponTable sorts the result. Names must be unique and in lower
// case: the search is exact, and OnGivePlayerWeapon lower-cases what it receives.
constexpr WeaponName kWeaponNames[] = {
    {"knife", ""}, {"nightstick", ""}, {"hammer", ""}, {"bat", ""}, {"golfclub", ""}, {"crowbar", ""},
    {"pistol", ""}, {"combatpistol", ""}, {"appistol", ""}, {"pistol50", ""}, {"microsmg", ""}, {"smg", ""},
    {"assaultsmg", ""}, {"combatpdw", ""}, {"assaultrifle", ""}, {"carbinerifle", ""}, {"advancedrifle", ""},
    {"mg", ""}, {"combatmg", ""}, {"pumpshotgun", ""}, {"sawnoffshotgun", ""}, {"assaultshotgun", ""},
    {"bullpupshotgun", ""}, {"stungun", ""}, {"sniperrifle", ""}, {"heavysniper", ""}, {"grenadelauncher", ""},
    {"grenadelaunchersmoke", "weapon_grenadelauncher_smoke"}, {"rpg", ""}, {"minigun", ""}, {"grenade", ""},
    {"stickybomb", ""}, {"smokegrenade", ""}, {"bzgas", ""}, {"molotov", ""}, {"fireextinguisher", ""},
    {"petrolcan", ""}, {"snspistol", ""}, {"specialcarbine", ""}, {"heavypistol", ""}, {"bullpuprifle", ""},
    {"hominglauncher", ""}, {"proximitymine", "weapon_proxmine"}, {"snowball", ""}, {"vintagepistol", ""},
    {"dagger", ""}, {"firework", ""}, {"musket", ""}, {"marksmanrifle", ""}, {"heavyshotgun", ""},
    {"gusenberg", ""}, {"hatchet", ""}, {"railgun", ""}, {"unarmed", ""}, {"bottle", ""}, {"flaregun", ""},
    {"garbagebag", ""}, {"handcuffs", ""}, {"marksmanpistol", ""}, {"knuckle", ""}, {"flashlight", ""},
    {"switchblade", ""}, {"machete", ""}, {"heavyrevolver", ""}, {"ball", ""}, {"flare", ""},
    {"parachute", "gadget_parachute"}, {"nightvision", "gadget_nightvision"},
};
// A new weapon needs kWeaponCount raised with it, since the count sizes the table and bounds the
// loop that fills it.
static_assert(std::size(kWeaponNames) == kWeaponCount);

// An entry with its own identifier is hashed from that text, so proximitymine uses
// weapon_proxmine. The others get the prefix, so knife is hashed as weapon_knife.
constexpr uint32_t WeaponHash(const WeaponName& weapon) {
    if (!weapon.identifier.empty()) return GameTextHash(weapon.identifier);
    // "weapon_" and the name, hashed as one text.
    char text[64] = {'w', 'e', 'a', 'p', 'o', 'n', '_'};
    // Writing starts behind the 7 characters of the prefix, which leaves room for 57. A longer
    // name would run past the array, and constant evaluation turns that into a compile error.
    size_t length = 7;
    for (const char c : weapon.name) text[length++] = c;
    return GameTextHash(std::string_view(text, length));
}

// Sorted by name, for the lookup.
constexpr std::array<Weapon, kWeaponCount> BuildWeaponTable() {
    std::array<Weapon, kWeaponCount> table{};
    for (size_t i = 0; i < kWeaponCount; ++i) table[i] = {kWeaponNames[i].name, WeaponHash(kWeaponNames[i])};
    // This order must match the comparison in FindWeaponHash; a binary search over a table sorted
    // differently would miss names that are present.
    std::sort(table.begin(), table.end(), [](const Weapon& a, const Weapon& b) { return a.name < b.name; });
    return table;
}

constexpr std::array<Weapon, kWeaponCount> kWeaponTable = BuildWeaponTable();

// Serves the compile-time checks below. A missing name gives 0, which makes its check fail.
constexpr uint32_t HashOf(std::string_view name) {
    for (const Weapon& weapon : kWeaponTable) {
        if (weapon.name == name) return weapon.hash;
    }
    return 0;
}
// These checks pin the hashing to known values. The first two lines cover names hashed with the
// prefix, the last two cover the four entries with their own identifier.
static_assert(HashOf("knife") == 0x99B507EA && HashOf("pistol") == 0x1B06D571 && HashOf("unarmed") == 0xA2719263);
static_assert(HashOf("combatpdw") == 0x0A3D4D34 && HashOf("sniperrifle") == 0x05FC3C11);
static_assert(HashOf("grenadelaunchersmoke") == 0x4DD2DC56 && HashOf("proximitymine") == 0xAB564B93);
static_assert(HashOf("parachute") == 0xFBAB5776 && HashOf("nightvision") == 0xA720365C);

// The lookup of every applier: a name the table lacks is told on the console.
std::optional<uint32_t> WeaponOrWarning(std::string_view name) {
    const std::optional<uint32_t> hash = FindWeaponHash(name);
    if (!hash) {
        std::fputs("Warning: Invalid Weapon was attempted to be given to you.", stdout);
        std::fflush(stdout);
    }
    return hash;
}

std::string LowerCase(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so each character is made
    // unsigned before the call.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Ammunition never goes below none, nor past what 32 bits hold.
int32_t RemainingAmmo(int32_t count, int32_t removed) {
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    // The subtraction is done in 64 bits so it cannot overflow before the clamp. With 30 rounds,
    // removing 12 leaves 18 and removing 50 leaves 0; a negative amount adds rounds, up to the
    // 32-bit maximum.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{count} - removed, 0, kLargest));
}

}  // namespace

std::optional<uint32_t> FindWeaponHash(std::string_view name) {
    const auto found = std::lower_bound(kWeaponTable.begin(), kWeaponTable.end(), name,
                                        [](const Weapon& weapon, std::string_view key) { return weapon.name < key; });
    // lower_bound returns the first name not less than the key, which need not be equal: pistol5
    // stops at pistol50 and is rejected here. The end test comes first because the end must not be
    // dereferenced.
    if (found == kWeaponTable.end() || found->name != name) return std::nullopt;
    return found->hash;
}

void OnGivePlayerWeapon(const rpc::GivePlayerWeapon& call) {
    // Lower-casing lets Pistol find the entry pistol.
    const std::string name = LowerCase(BoundedText(call.weaponName, kWeaponNameKeep));
    if (const std::optional<uint32_t> weapon = WeaponOrWarning(name)) {
        CallNative(0xBF0FD6E56C964FCB, HandlerPlayer().pedHandle, *weapon, call.ammo, 0, 0);
    }
}

void OnRemovePlayerWeapon(const rpc::RemovePlayerWeapon& call) {
    if (const std::optional<uint32_t> weapon = WeaponOrWarning(BoundedText(call.weaponName, kWeaponNameKeep))) {
        CallNative(0x4899CB088EDF59B8, HandlerPlayer().pedHandle, *weapon);
    }
}

void OnGivePlayerAmmo(const rpc::GivePlayerAmmo& call) {
    if (const std::optional<uint32_t> weapon = WeaponOrWarning(BoundedText(call.weaponName, kWeaponNameKeep))) {
        CallNative(0x78F0424C34306220, HandlerPlayer().pedHandle, *weapon, call.ammo);
    }
}

void OnRemovePlayerAmmo(const rpc::RemovePlayerAmmo& call) {
    const std::optional<uint32_t> weapon = WeaponOrWarning(BoundedText(call.weaponName, kWeaponNameKeep));
    if (!weapon) return;
    const int32_t ped = HandlerPlayer().pedHandle;
    // The game's present count is read and the reduced total written back. The ped handle is taken
    // once, so both calls concern the same ped.
    const int32_t count = CallNativeInt(0x015A522136D7F951, ped, *weapon);
    CallNative(0x14E56BC5B5DB6A19, ped, *weapon, RemainingAmmo(count, call.ammo));
}

void OnRemovePlayerWeapons(const rpc::RemovePlayerWeapons&) { RemovePedWeapons(HandlerPlayer().pedHandle, true); }
