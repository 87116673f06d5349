/*
 * Checks the ped model table in both directions, from id to name and from name to id. Each id must
 * come back from its own name, so a name entered twice fails, and a few fixed ids catch a table
 * whose entries have shifted. What is not in the table gives -1 or a null name.
 */
#include "ped_model_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PedModelTable, EveryNameFindsItsOwnId) {
    for (int id = 0; id < kPedModelCount; ++id) {
        const char* name = PedModelName(id);
        ASSERT_NE(name, nullptr) << id;
        ASSERT_GT(std::strlen(name), 0u) << id;
        EXPECT_EQ(FindPedModelId(name), id) << name;
    }
}

TEST(PedModelTable, KnownIdsStayInPlace) {
    struct Anchor {
        int id;
        const char* name;
    };
    const Anchor anchors[] = {
        {0, "player_zero"},         {1, "player_one"},      {2, "player_two"},
        {34, "s_m_m_movalien_01"},  {227, "u_m_y_proldriver_01"},
        {572, "u_m_y_zombie_01"},   {689, "u_m_y_prisoner_01"},
    };
    for (const Anchor& anchor : anchors) {
        EXPECT_STREQ(PedModelName(anchor.id), anchor.name);
    }
}

TEST(PedModelTable, LookupIsExactAndCaseSensitive) {
    EXPECT_EQ(FindPedModelId("Player_Zero"), -1);
    EXPECT_EQ(FindPedModelId(" player_zero"), -1);
    EXPECT_EQ(FindPedModelId("player_zero "), -1);
    EXPECT_EQ(FindPedModelId("player_zer"), -1);
    EXPECT_EQ(FindPedModelId(""), -1);
    // The length of 13 takes in the zero byte and the x after the 11 letters, so a lookup that
    // stopped at the zero would wrongly find id 0.
    EXPECT_EQ(FindPedModelId(std::string("player_zero\0x", 13)), -1);
}

TEST(PedModelTable, IdsOutsideTheTableHaveNoName) {
    EXPECT_EQ(PedModelName(-1), nullptr);
    EXPECT_EQ(PedModelName(kPedModelCount), nullptr);
    EXPECT_EQ(PedModelName(1 << 30), nullptr);
}

}  // namespace
