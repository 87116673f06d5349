// The reference's list of weapon names is the client's weapon table: every name it lists is one
// the client knows, and it lists them all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "handlers/weapons.h"

namespace {

TEST(ReferenceWeapons, ListsEveryWeaponTheClientKnowsAndNoOther) {
    std::ifstream file(std::filesystem::path(DROVAK_DOCS_DIR) / "gamemodes.md");
    std::set<std::string> listed;
    bool inList = false;
    static const std::regex name("`([a-z0-9]+)`");
    for (std::string line; std::getline(file, line);) {
        if (line == "### Weapons") {
            inList = true;
            continue;
        }
        if (inList && line.starts_with("#")) break;
        // The list is the paragraph whose lines are names only.
        if (!inList || !line.starts_with("`")) continue;
        for (std::sregex_iterator match(line.begin(), line.end(), name), end; match != end; ++match) {
            listed.insert((*match)[1]);
        }
    }
    EXPECT_EQ(listed.size(), kWeaponCount);
    for (const std::string& weapon : listed) EXPECT_TRUE(FindWeaponHash(weapon).has_value()) << weapon;
}

}  // namespace
