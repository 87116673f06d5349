// Blips: shown player by player, shown again to their viewers on every change, hidden on
// removal once for every showing; and the default blip of each player.

#include "rpc_catalogue.h"
#include "script_fixture.h"
#include "server_network.h"

namespace {

using Names = std::vector<std::string>;

// Follows blip 0 from creation to removal through the calls the clients receive. ShowBlipForPlayer
// adds an entry to the blip's viewers, HideBlipForPlayer takes one away, and each setter stores
// its value and then sends a hide and a show to the remaining viewers. RemoveBlip hides the blip
// on every client and resets the slot. Every test starts with Ann in slot 0, Bob in slot 4 and a
// blip that nobody sees yet.
class BlipTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        AddJoinedPlayer(ann_, "Ann");
        AddJoinedPlayer(bob_, "Bob");
        // The scripts name this blip by the literal id 0. A fatal failure here keeps the test body
        // from running against another id.
        ASSERT_EQ(EvalLua("CreateBlip()"), "0");
    }

    // The scripts spell these slots out as 0 and 4, so changing a constant means changing the Lua
    // strings as well.
    const int32_t ann_ = 0;
    const int32_t bob_ = 4;
};

TEST_F(BlipTest, AChangeReachesTheViewerOnlyAsHideThenShow) {
    // With no viewer the setters only store. The values reach Bob later, inside the first show
    // call.
    Run("SetBlipLocationType(0, 0, 10.5, -20, 30)\nSetBlipImage(0, 56)\nSetBlipName(0, 'Base')");
    EXPECT_TRUE(Sent().empty());  // nobody sees it yet
    Run("ShowBlipForPlayer(0, 4)");
    ASSERT_EQ(SentNamesAndTargets(), Names{"ShowBlipForPlayer 4"});
    EXPECT_EQ(Sent()[0].reliability, net::RELIABLE_ORDERED);
    EXPECT_EQ(Sent()[0].priority, net::HIGH_PRIORITY);
    const auto shown = Sent()[0].As<rpc::ShowBlipForPlayer>();
    EXPECT_EQ(shown.blip, 0);
    EXPECT_EQ(shown.locationType, 0);
    EXPECT_EQ(shown.x, 10.5f);
    EXPECT_EQ(shown.y, -20.0f);
    EXPECT_EQ(shown.z, 30.0f);
    EXPECT_EQ(shown.color, 0);
    EXPECT_EQ(shown.image, 56);
    EXPECT_EQ(shown.name, "Base");

    Run("SetBlipColor(0, 3)");
    ASSERT_EQ(SentNamesAndTargets(1), (Names{"HideBlipForPlayer 4", "ShowBlipForPlayer 4"}));
    // Starts at 1 because entry 0 is the script's own showing, sent RELIABLE_ORDERED; the pair
    // resent after a change goes out RELIABLE_SEQUENCED.
    for (size_t i = 1; i < Sent().size(); ++i) EXPECT_EQ(Sent()[i].reliability, net::RELIABLE_SEQUENCED);
    EXPECT_EQ(Sent()[1].As<rpc::HideBlipForPlayer>().blip, 0);
    EXPECT_EQ(Sent()[2].As<rpc::ShowBlipForPlayer>().color, 3);
    EXPECT_EQ(EvalLua("GetBlipColor(0)"), "3");
}

// The rows run in order on one blip, so each expects what the earlier rows left behind.
TEST_F(BlipTest, EveryChangeIsStoredAndShownAgain) {
    Run("ShowBlipForPlayer(0, 0)");
    struct Case {
        const char* change;
        const char* check;  // a Lua expression that must be true afterwards
        int32_t locationType;
        float x;
        int32_t entityId;
    };
    // Type 0 stores a position; types 3 and 1 store one entity id and leave the position alone.
    // That is why x stays 1 after the first row, while the id goes from 0 to 12 to 7. The extra 99
    // is ignored.
    const Case cases[] = {
        {"SetBlipLocationType(0, 0, 1, 2, 3)", "GetBlipLocationType(0) == 0", 0, 1.0f, 0},
        {"SetBlipLocationType(0, 3, 12)", "GetBlipLocationType(0) == 3", 3, 1.0f, 12},
        {"SetBlipLocationType(0, 1, 7, 99)", "GetBlipLocationType(0) == 1", 1, 1.0f, 7},
        // An unknown type is stored alone; position and entity stay as they were.
        {"SetBlipLocationType(0, 7, 50, 60, 70)", "GetBlipLocationType(0) == 7", 7, 1.0f, 7},
        {"SetBlipImage(0, 162)", "GetBlipImage(0) == 162", 7, 1.0f, 7},
        {"SetBlipName(0, '100% ~r~Red')", "GetBlipName(0) == '100% ~r~Red'", 7, 1.0f, 7},
        {"SetBlipColor(0, 2.5)", "GetBlipColor(0) == 0", 7, 1.0f, 7},  // a fraction reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Taken before the change, so the hide is at this index and the show right after it.
        const size_t from = Sent().size();
        Run(c.change);
        EXPECT_EQ(EvalLua(c.check), "true");
        // Fatal, because the next line reads the second call of the pair.
        ASSERT_EQ(SentNamesAndTargets(from), (Names{"HideBlipForPlayer 0", "ShowBlipForPlayer 0"}));
        const auto shown = Sent()[from + 1].As<rpc::ShowBlipForPlayer>();
        EXPECT_EQ(shown.locationType, c.locationType);
        EXPECT_EQ(shown.x, c.x);
        EXPECT_EQ(shown.entityId, c.entityId);
    }
}

TEST_F(BlipTest, AViewerStaysUntilHiddenAsOftenAsShown) {
    // Two showings make two entries and one hide removes one of them, so the change below is
    // resent once, not twice.
    Run("ShowBlipForPlayer(0, 0)\nShowBlipForPlayer(0, 0)\nHideBlipForPlayer(0, 0)");
    EXPECT_EQ(SentNamesAndTargets(), (Names{"ShowBlipForPlayer 0", "ShowBlipForPlayer 0", "HideBlipForPlayer 0"}));
    const size_t from = Sent().size();
    Run("SetBlipColor(0, 5)");
    EXPECT_EQ(SentNamesAndTargets(from), (Names{"HideBlipForPlayer 0", "ShowBlipForPlayer 0"}));
    Run("HideBlipForPlayer(0, 0)\nHideBlipForPlayer(0, 0)");  // the second finds no entry: sent all the same
    // Both entries are gone by now, so the next change must add nothing to this count.
    const size_t quiet = Sent().size();
    Run("SetBlipColor(0, 6)");
    EXPECT_EQ(Sent().size(), quiet);
}

TEST_F(BlipTest, RemovingHidesOnEveryClientOnceForEachShowing) {
    // Bob is shown the blip three times and Ann once. The broadcast on removal accounts for one
    // showing each, which leaves two more hides for Bob alone.
    Run("ShowBlipForPlayer(0, 4)\nShowBlipForPlayer(0, 0)\nShowBlipForPlayer(0, 4)\nShowBlipForPlayer(0, 4)");
    const size_t from = Sent().size();
    Run("RemoveBlip(0)");
    EXPECT_EQ(SentNamesAndTargets(from),
              (Names{"HideBlipForPlayer all", "HideBlipForPlayer 4", "HideBlipForPlayer 4"}));
    for (size_t i = from; i < Sent().size(); ++i) {
        EXPECT_EQ(Sent()[i].reliability, net::RELIABLE_ORDERED);
        EXPECT_EQ(Sent()[i].As<rpc::HideBlipForPlayer>().blip, 0);
    }

    // The slot starts over: defaults and no viewers.
    EXPECT_EQ(EvalLua("GetBlipColor(0)"), "-1");
    // A free blip answers with an empty name and -1 for its numbers; "No name" and colour 0 appear
    // only once the slot is created again.
    EXPECT_EQ(EvalLua("GetBlipName(0)"), "");
    EXPECT_EQ(EvalLua("CreateBlip()"), "0");
    EXPECT_EQ(EvalLua("GetBlipImage(0)"), "1");
    EXPECT_EQ(EvalLua("GetBlipName(0)"), "No name");
    EXPECT_EQ(EvalLua("GetBlipColor(0)"), "0");
    EXPECT_EQ(EvalLua("GetBlipLocationType(0)"), "0");
    // Blip 0 is in use again. Had the old viewers outlived the removal, the colour change would be
    // sent to them.
    const size_t quiet = Sent().size();
    Run("SetBlipColor(0, 1)");
    EXPECT_EQ(Sent().size(), quiet);

    // A free slot still answers RemoveBlip; an id outside the pool does not.
    Run("RemoveBlip(50)\nRemoveBlip(-1)\nRemoveBlip(100)\nRemoveBlip(2^40)");
    // The one broadcast comes from blip 50. The low 32 bits of 2^40 are 0, so a cut-off id would
    // have removed blip 0, which is in use.
    EXPECT_EQ(SentNamesAndTargets(quiet), Names{"HideBlipForPlayer all"});
}

TEST_F(BlipTest, FreeBlipsAndPlayersWhoHaveNotJoinedAreRefused) {
    // The slot has an id and a guid like a joined player's; what it lacks is the join.
    playerPool[7].used = true;  // a slot that has not joined
    playerPool[7].id = 7;
    playerPool[7].guid = TestGuid(7);
    // Blip 1 was never created, and the other bad ids lie on either side of the pool or beyond 32
    // bits. Shows, hides and setters all drop out before sending.
    Run("ShowBlipForPlayer(0, 7)\nShowBlipForPlayer(1, 0)\nShowBlipForPlayer(0, 100)\nShowBlipForPlayer(-1, 0)\n"
        "HideBlipForPlayer(1, 0)\nHideBlipForPlayer(0, 7)\nSetBlipColor(1, 5)\nSetBlipName(100, 'x')\n"
        "SetBlipLocationType(-1, 0, 1, 2, 3)\nSetBlipImage(2^40, 3)");
    EXPECT_TRUE(Sent().empty());
    struct Case {
        const char* expression;
        const char* value;
    };
    // The failure value must be a Lua integer: a float would make math.type answer "float".
    const Case cases[] = {
        {"GetBlipLocationType(1)", "-1"}, {"GetBlipColor(100)", "-1"}, {"GetBlipImage(-1)", "-1"},
        {"GetBlipName(1)", ""},           {"math.type(GetBlipColor(1))", "integer"},
    };
    for (const Case& c : cases) EXPECT_EQ(EvalLua(c.expression), c.value) << c.expression;
}

TEST_F(BlipTest, ResendsGoToTheViewersConnectionWhateverTheNames) {
    Run("ShowBlipForPlayer(0, 4)");
    // Bob is renamed, and a lower slot bears his new name too: he stays the viewer.
    playerPool[bob_].name = "Robert";
    AddJoinedPlayer(2, "Robert");
    const size_t from = Sent().size();
    Run("SetBlipName(0, 'Home')");
    EXPECT_EQ(SentNamesAndTargets(from), (Names{"HideBlipForPlayer 4", "ShowBlipForPlayer 4"}));
}

TEST_F(BlipTest, APlayerWhoLeavesIsNoViewerAnyMore) {
    Run("ShowBlipForPlayer(0, 4)\nShowBlipForPlayer(0, 0)");
    // Leaving takes Bob's entry out of the viewers, so neither his connection nor his slot is
    // resent to.
    DropPlayer(bob_);
    // A newcomer in his slot, under his name, was never shown the blip.
    AddJoinedPlayer(bob_, "Bob").guid = net::Guid{77};
    const size_t from = Sent().size();
    // The colour change reaches Ann alone. Removal then needs no extra hide, since the broadcast
    // covers her single showing.
    Run("SetBlipColor(0, 9)\nRemoveBlip(0)");
    EXPECT_EQ(SentNamesAndTargets(from),
              (Names{"HideBlipForPlayer 0", "ShowBlipForPlayer 0", "HideBlipForPlayer all"}));
}

TEST_F(BlipTest, TheDefaultBlipIsRemovedForEverybody) {
    EXPECT_EQ(EvalLua("IsDefaultBlipRemovedFromPlayer(4)"), "false");
    // Counts the returned values, which are none. The call inside select() still runs, and the
    // next line sees its effect.
    EXPECT_EQ(EvalLua("select('#', RemoveDefaultBlipFromPlayer(4))"), "0");
    EXPECT_EQ(EvalLua("IsDefaultBlipRemovedFromPlayer(4)"), "true");
    EXPECT_TRUE(playerPool[bob_].defaultBlipRemoved);
    // Sent to all clients although the script names one player; the payload says whose default
    // blip is meant.
    ASSERT_EQ(SentNamesAndTargets(), Names{"RemoveDefaultBlipForPlayer all"});
    EXPECT_EQ(Sent()[0].As<rpc::RemoveDefaultBlipForPlayer>().player, 4);
    EXPECT_EQ(Sent()[0].reliability, net::RELIABLE_ORDERED);

    Run("RemoveDefaultBlipFromPlayer(9)\nRemoveDefaultBlipFromPlayer(-1)");
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(EvalLua("math.type(IsDefaultBlipRemovedFromPlayer(9))"), "integer");
    // An unknown player gives -1 rather than false, so a script can tell it from a player who
    // still has the default blip.
    EXPECT_EQ(EvalLua("IsDefaultBlipRemovedFromPlayer(9)"), "-1");
}

TEST_F(BlipTest, TheHundredAndFirstBlipIsMinusOneAndNothingIsLogged) {
    // SetUp already took id 0, so filling the pool starts at 1.
    for (int expected = 1; expected < kMaxBlips; ++expected) {
        ASSERT_EQ(EvalLua("CreateBlip()"), std::to_string(expected));
    }
    EXPECT_EQ(EvalLua("CreateBlip()"), "-1");
    Run("ShowBlipForPlayer(3, 0)\nSetBlipColor(3, 1)\nHideBlipForPlayer(3, 0)\nGetBlipName(3)\nRemoveBlip(3)\n"
        "RemoveDefaultBlipFromPlayer(0)\nIsDefaultBlipRemovedFromPlayer(0)\nSetBlipLocationType(3, 0, 1, 2, 3)");
    // Covers the whole test: neither creating blips, nor the failed creation, nor the calls on
    // blip 3 leave a line in the log.
    EXPECT_EQ(LogText(), "");
}

}  // namespace
