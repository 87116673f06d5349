// The local player's weapons and ammunition, given and taken by weapon name.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "handler_host.h"
#include "handlers/weapons.h"

namespace {

using gamehost::hashText;

// The handlers print this text when a name finds no weapon. The tests compare it with all that was
// printed, so an extra line or a changed letter fails them.
constexpr char kWarning[] = "Warning: Invalid Weapon was attempted to be given to you.";

TEST(WeaponTable, HoldsEveryWeaponUnderTheGamesHashOfItsIdentifier) {
    const char* const names[] = {
        "knife", "nightstick", "hammer", "bat", "golfclub", "crowbar", "pistol", "combatpistol", "appistol",
        "pistol50", "microsmg", "smg", "assaultsmg", "combatpdw", "assaultrifle", "carbinerifle", "advancedrifle",
        "mg", "combatmg", "pumpshotgun", "sawnoffshotgun", "assaultshotgun", "bullpupshotgun", "stungun",
        "sniperrifle", "heavysniper", "grenadelauncher", "rpg", "minigun", "grenade", "stickybomb", "smokegrenade",
        "bzgas", "molotov", "fireextinguisher", "petrolcan", "snspistol", "specialcarbine", "heavypistol",
        "bullpuprifle", "hominglauncher", "snowball", "vintagepistol", "dagger", "firework", "musket",
        "marksmanrifle", "heavyshotgun", "gusenberg", "hatchet", "railgun", "unarmed", "bottle", "flaregun",
        "garbagebag", "handcuffs", "marksmanpistol", "knuckle", "flashlight", "switchblade", "machete",
        "heavyrevolver", "ball", "flare",
    };
    for (const char* name : names) {
        EXPECT_EQ(FindWeaponHash(name), hashText(std::string("weapon_") + name)) << name;
    }
    // The four names checked by literal value below are the rest of the table, so a weapon added
    // to the table without an entry here fails this count.
    EXPECT_EQ(std::size(names) + 4, kWeaponCount);
    EXPECT_EQ(FindWeaponHash("grenadelaunchersmoke"), 0x4DD2DC56u);
    EXPECT_EQ(FindWeaponHash("proximitymine"), 0xAB564B93u);
    EXPECT_EQ(FindWeaponHash("parachute"), 0xFBAB5776u);
    EXPECT_EQ(FindWeaponHash("nightvision"), 0xA720365Cu);
    // The lookup is exact: a capital letter, a trailing blank or an empty name gives nullopt. A
    // caller that accepts "Pistol" has to lower the case before it looks the name up.
    EXPECT_EQ(FindWeaponHash("Pistol"), std::nullopt);
    EXPECT_EQ(FindWeaponHash("pistol "), std::nullopt);
    EXPECT_EQ(FindWeaponHash(""), std::nullopt);
}

class WeaponHandlers : public HandlerHost {
protected:
    // Gives -1 when the ped has no entry for the weapon, which keeps a weapon it does not own
    // apart from one it owns with 0 rounds.
    int32_t Ammo(uint32_t weapon) {
        const auto found = LocalPed().ammo.find(weapon);
        return found == LocalPed().ammo.end() ? -1 : found->second;
    }
};

TEST_F(WeaponHandlers, AGivenWeaponNameIsLowerCasedFirstAndReachesTheLocalPed) {
    // The handler lowers "Pistol" to "pistol" before the lookup, and the rounds land on the local
    // ped although the call names player 99.
    EXPECT_EQ(Printed(rpc::GivePlayerWeapon{99, "Pistol", 120}), "");
    EXPECT_EQ(Ammo(0x1B06D571), 120);
    const auto given = CallsTo(0xBF0FD6E56C964FCB);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].intArg(0), LocalPed().handle);
    EXPECT_EQ(given[0].intArg(3), 0);
    EXPECT_EQ(given[0].intArg(4), 0);

    EXPECT_EQ(Printed(rpc::GivePlayerWeapon{kLocalId, "PARACHUTE", 1}), "");
    EXPECT_EQ(Ammo(0xFBAB5776), 1);
}

TEST_F(WeaponHandlers, TheOtherCallsTakeTheNameAsItCame) {
    LocalPed().ammo[0x1B06D571] = 10;
    EXPECT_EQ(Printed(rpc::GivePlayerAmmo{kLocalId, "Pistol", 5}), kWarning);
    // Checked before a call succeeds, while the record is still empty: a name that misses must
    // reach no native at all.
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Printed(rpc::GivePlayerAmmo{kLocalId, "pistol", 5}), "");
    EXPECT_EQ(Ammo(0x1B06D571), 15);
    EXPECT_EQ(Printed(rpc::RemovePlayerWeapon{kLocalId, ""}), kWarning);
    EXPECT_EQ(Ammo(0x1B06D571), 15);
    EXPECT_EQ(Printed(rpc::RemovePlayerWeapon{kLocalId, "pistol"}), "");
    // Removal erases the entry, hence -1 and not 0.
    EXPECT_EQ(Ammo(0x1B06D571), -1);
}

TEST_F(WeaponHandlers, RemovedAmmunitionNeverGoesBelowNone) {
    LocalPed().ammo[0x99B507EA] = 30;
    ASSERT_TRUE(Deliver(rpc::RemovePlayerAmmo{kLocalId, "knife", 50}));
    // 30 - 50 stops at 0, and the entry stays: the ped still owns the weapon.
    EXPECT_EQ(Ammo(0x99B507EA), 0);
    EXPECT_EQ(CallsTo(0x14E56BC5B5DB6A19).at(0).intArg(2), 0);

    LocalPed().ammo[0x99B507EA] = 30;
    ASSERT_TRUE(Deliver(rpc::RemovePlayerAmmo{kLocalId, "knife", 12}));
    EXPECT_EQ(Ammo(0x99B507EA), 18);
    // Taking away the smallest int32 adds 2147483648 rounds: 18 + 2147483648 is beyond the int32
    // range, so the result stops at its maximum instead of wrapping.
    ASSERT_TRUE(Deliver(rpc::RemovePlayerAmmo{kLocalId, "knife", std::numeric_limits<int32_t>::min()}));
    EXPECT_EQ(Ammo(0x99B507EA), std::numeric_limits<int32_t>::max());
}

TEST_F(WeaponHandlers, ANameLongerThan23BytesOrWithHighBytesIsNoWeapon) {
    EXPECT_EQ(Printed(rpc::GivePlayerWeapon{kLocalId, "pistol" + std::string(30, ' '), 1}), kWarning);
    // L is no hex digit, so the escape ends before it and the name has seven bytes. It passes the
    // length limit and fails because of 0xC9 and 0xFF.
    EXPECT_EQ(Printed(rpc::GivePlayerWeapon{kLocalId, "PIST\xC9\xFFL", 1}), kWarning);
    EXPECT_TRUE(LocalPed().ammo.empty());
}

TEST_F(WeaponHandlers, RemovingAllWeaponsPassesTheFlagOne) {
    LocalPed().ammo[0x1B06D571] = 10;
    // The weapon in hand is set first, so that the change to unarmed can be seen below.
    LocalPed().weapon = 0x1B06D571;
    ASSERT_TRUE(Deliver(rpc::RemovePlayerWeapons{kLocalId}));
    EXPECT_EQ(CallsTo(0xF25DF915FA38C5F3).at(0).intArg(1), 1);
    EXPECT_TRUE(LocalPed().ammo.empty());
    EXPECT_EQ(LocalPed().weapon, gamehost::UNARMED_WEAPON);
}

}  // namespace
