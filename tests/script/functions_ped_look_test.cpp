// The ped look: setters store it and send it to every client, getters give back tables indexed
// from 0, element numbers outside their lists are refused, and the join gives a newcomer what
// was set.

#include "join.h"
#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

// These tests set parts of a ped's look from Lua and compare the calls broadcast to the clients,
// the tables the getters build, and the batch that SendPedLooksToPlayer gives a newcomer. Player 3
// is the one whose look changes, while player 4 shows what is refused before the join. RunCases
// receives Players as its setup step; the other tests call it themselves before running any Lua.
class PedLookTest : public ScriptTest {
protected:
    // Player 3 has joined; player 4 has a slot but has not joined yet.
    static void Players() {
        AddJoinedPlayer(3, "Ann");
        AddJoinedPlayer(4, "Bob").joined = false;
    }
};

// The third mix of 1.1 reads back as 1.1000000238419 because the record holds a float, and Lua
// prints the widened double with 14 significant digits. Component numbers run from 0 to 10,
// overlays from 0 to 11, face features from 0 to 19 and props from 0 to 2; the refused cases use
// the first number past each list. Cut to 32 bits, 2^32 + 1 would become the valid component 1, so
// the range has to be tested before narrowing.
TEST_F(PedLookTest, SettersStoreAndTellEveryClient) {
    // A case holds the Lua text, the exact calls it must send and, where given, an expression to
    // evaluate afterwards with its expected text. An empty call list means that nothing may go
    // out.
    RunCases(
        {
            {"SetPlayerComponentVariation(3, 4, 10, 2, 1)", {ToAll(rpc::SetPedComponentVariation{3, 4, 10, 2, 1})},
             "GetPlayerComponentVariations(3)[4].drawableid", "10"},
            {"SetPlayerComponentVariation('3', 0, 1, 0, 0)", {ToAll(rpc::SetPedComponentVariation{3, 0, 1, 0, 0})}},
            {"SetPlayerHeadBlend(3, 1, 2, 3, 4, 5, 6, 0.5, 0.25, 1.1)",
             {ToAll(rpc::SetPedHeadBlend{3, 1, 2, 3, 4, 5, 6, 0.5f, 0.25f, 1.1f})},
             "GetPlayerHeadBlend(3).thirdMix", "1.1000000238419"},
            {"SetPlayerEyeColor(3, 7)", {ToAll(rpc::SetPedEyeColor{3, 7})}, "GetPlayerEyeColor(3)", "7"},
            {"SetPlayerHeadOverlay(3, 11, 5, 0.5)", {ToAll(rpc::SetPedHeadOverlay{3, 11, 5, 0.5f})}},
            {"SetPlayerHeadOverlayColor(3, 0, 1, 10, 20)", {ToAll(rpc::SetPedHeadOverlayColor{3, 0, 1, 10, 20})}},
            {"SetPlayerHairColor(3, 4, 9)", {ToAll(rpc::SetPedHairColor{3, 4, 9})}, "select(2, GetPlayerHairColor(3))",
             "9"},
            {"SetPlayerFaceFeature(3, 19, -0.75)", {ToAll(rpc::SetPedFaceFeature{3, 19, -0.75f})}},
            {"SetPedProp(3, 2, 8, 1)", {ToAll(rpc::SetPedProp{3, 2, 8, 1})}, "GetPedProps(3)[2].textureid", "1"},
            // Element numbers outside their lists, and players who have not joined.
            {"SetPlayerComponentVariation(3, 11, 1, 0, 0) SetPlayerComponentVariation(3, -1, 1, 0, 0)", {}},
            {"SetPlayerComponentVariation(3, 2^32 + 1, 1, 0, 0)", {}},
            {"SetPlayerHeadOverlay(3, 12, 1, 1) SetPlayerHeadOverlayColor(3, 12, 1, 1, 1)", {}},
            {"SetPlayerFaceFeature(3, 20, 1) SetPedProp(3, 3, 1, 0)", {}},
            {"SetPlayerComponentVariation(4, 0, 1, 0, 0) SetPlayerHeadBlend(4, 1, 1, 1, 1, 1, 1, 1, 1, 1)"
             "SetPlayerEyeColor(4, 1) SetPlayerHeadOverlay(4, 0, 1, 1) SetPlayerHeadOverlayColor(4, 0, 1, 1, 1)"
             "SetPlayerHairColor(4, 1, 1) SetPlayerFaceFeature(4, 0, 1) SetPedProp(100, 0, 1, 1)",
             {}},
        },
        Players);
}

TEST_F(PedLookTest, TheTwoOverlaySettersKeepEachOthersFields) {
    // One overlay record is filled by two setters: the first owns index and opacity, the other the
    // colour type and both colours. Running both orders shows that neither one resets the other's
    // half.
    for (const char* lua : {"SetPlayerHeadOverlayColor(3, 2, 1, 10, 20) SetPlayerHeadOverlay(3, 2, 5, 0.5)",
                            "SetPlayerHeadOverlay(3, 2, 5, 0.5) SetPlayerHeadOverlayColor(3, 2, 1, 10, 20)"}) {
        // Without a new world, the second order would find the values of the first and could pass
        // even if a setter wiped them.
        ResetServerWorld();
        Players();
        // o is a Lua global on purpose, so that the next EvalLua can still read it.
        ASSERT_EQ(RunLua(std::string(lua) + " o = GetPlayerHeadOverlays(3)[2]"), "");
        EXPECT_EQ(EvalLua("o.index .. ' ' .. o.opacity .. ' ' .. o.colortype .. ' ' .. o.color .. ' ' .. o.secondcolor"),
                  "5 0.5 1 10 20")
            << lua;
    }
}

TEST_F(PedLookTest, GettersGiveTablesFromZeroOrTheirAbsentValue) {
    Players();
    ASSERT_EQ(RunLua("SetPlayerFaceFeature(3, 3, 0.25)"), "");
    // Unset components report drawable -1, but unset props report 0. The index just past a list
    // gives nil, which fixes the list's length. select('#') counts results and so tells no value
    // at all from a returned nil: for a player who has not joined, the table getters return
    // nothing, the eye colour is -1 and the hair colour is a pair of -1.
    const std::pair<const char*, const char*> cases[] = {
        // A look never set.
        {"GetPlayerComponentVariations(3)[0].drawableid", "-1"},
        {"GetPlayerComponentVariations(3)[10].paletteid", "0"},
        {"GetPlayerComponentVariations(3)[11]", "nil"},
        {"GetPedProps(3)[0].drawableid", "0"},
        {"GetPedProps(3)[3]", "nil"},
        {"GetPlayerHeadOverlays(3)[11].opacity", "0.0"},
        {"GetPlayerFaceFeatures(3)[3].scale", "0.25"},
        {"GetPlayerFaceFeatures(3)[19].scale", "0.0"},
        {"GetPlayerHeadBlend(3).shapeFirst", "0"},
        {"math.type(GetPlayerHeadBlend(3).skinMix)", "float"},
        {"math.type(GetPlayerComponentVariations(3)[0].textureid)", "integer"},
        // Exactly one result, also with extra arguments.
        {"select('#', GetPlayerFaceFeatures(3, 'x', 'y'))", "1"},
        {"select('#', GetPlayerComponentVariations(3, 1))", "1"},
        {"select('#', GetPlayerHairColor(3))", "2"},
        // Absent values.
        {"select('#', GetPlayerComponentVariations(4))", "0"},
        {"select('#', GetPlayerHeadBlend(4))", "0"},
        {"select('#', GetPlayerHeadOverlays(-1))", "0"},
        {"select('#', GetPlayerFaceFeatures(4))", "0"},
        {"select('#', GetPedProps(4))", "0"},
        {"GetPlayerEyeColor(4)", "-1"},
        {"table.concat({GetPlayerHairColor(4)}, ',')", "-1,-1"},
    };
    for (const auto& [expression, value] : cases) EXPECT_EQ(EvalLua(expression), value) << expression;
}

TEST_F(PedLookTest, IdCheckedFunctionsRefuseIdsThatAreNoLuaIntegers) {
    Players();
    // 3.0 is a Lua float and '3' a string; both could be converted to 3, yet these functions
    // accept only a true integer. A nil or missing id ends in the same error.
    const char* checked[] = {"SetPlayerHeadBlend(3.0, 1, 1, 1, 1, 1, 1, 1, 1, 1)",
                             "SetPlayerHeadBlend('3', 1, 1, 1, 1, 1, 1, 1, 1, 1)",
                             "SetPlayerEyeColor('3', 1)",
                             "GetPlayerEyeColor(3.0)",
                             "SetPlayerHeadOverlay(3.0, 0, 1, 1)",
                             "SetPlayerHeadOverlayColor(nil, 0, 1, 1, 1)",
                             "SetPlayerHairColor('3', 1, 1)",
                             "GetPlayerHairColor('3')",
                             "SetPlayerFaceFeature(3.0, 0, 1)",
                             "GetPlayerFaceFeatures('3')",
                             "SetPedProp(3.0, 0, 1, 1)",
                             "GetPedProps()"};
    for (const char* lua : checked) EXPECT_EQ(RunLua(lua), "Incorrect argument to 'playerid'") << lua;
    // Player 3 has joined, so a setter that converted the id would have sent a call here.
    EXPECT_TRUE(Sent().empty());
    // The unchecked ones read a numeric text as the id.
    for (const char* lua : {"SetPlayerComponentVariation('3', 0, 1, 0, 0)", "x = GetPlayerComponentVariations('3')",
                            "x = GetPlayerHeadBlend(3.0)", "x = GetPlayerHeadOverlays('3')"}) {
        EXPECT_EQ(RunLua(lua), "") << lua;
    }
    // Of the four unchecked calls just one is a setter, hence one call sent.
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(PedLookTest, ALookSetByTheGamemodeReachesANewcomer) {
    Players();
    AddJoinedPlayer(7, "Newcomer");
    ASSERT_EQ(RunLua("SetPlayerComponentVariation(3, 4, 10, 2, 1) SetPlayerHeadBlend(3, 1, 2, 3, 4, 5, 6, 0.5, 0.25, 1)"
                     "SetPlayerEyeColor(3, 7) SetPlayerHeadOverlay(3, 2, 5, 0.5)"
                     "SetPlayerHeadOverlayColor(3, 2, 1, 10, 20) SetPlayerHairColor(3, 4, 9)"
                     "SetPlayerFaceFeature(3, 3, 0.25) SetPedProp(3, 1, 8, 1) SetPlayerVisible(3, false)"),
              "");
    // Player 7 was already there during the setters, so their broadcasts have to be dropped before
    // the batch is looked at.
    ClearSent();
    SendPedLooksToPlayer(7);
    std::vector<SentCall> ofPlayer3;
    for (const SentCall& call : Sent()) {
        // The player id comes first in these payloads, with its low byte at index 3. The size test
        // keeps that read inside shorter payloads.
        if (call.payload.size() >= 4 && call.payload[3] == 3) ofPlayer3.push_back(call);
    }
    // The batch carries every element, set or not: 11 components, 12 overlays, 12 overlay colours,
    // 20 face features and 3 props make 58, and head blend, eye colour, hair colour and visibility
    // bring it to 62. A longer list changes this number.
    ASSERT_EQ(ofPlayer3.size(), 62u);
    // Compares payload bytes alone, so the order within the batch is left open.
    const auto find = [&](const std::vector<uint8_t>& payload) {
        for (const SentCall& call : ofPlayer3) {
            if (call.payload == payload) return true;
        }
        return false;
    };
    EXPECT_TRUE(find(PayloadBytes(rpc::SetPedComponentVariation{3, 4, 10, 2, 1})));
    EXPECT_TRUE(find(PayloadBytes(rpc::SetPedHeadBlend{3, 1, 2, 3, 4, 5, 6, 0.5f, 0.25f, 1.0f})));
    EXPECT_TRUE(find(PayloadBytes(rpc::SetPedEyeColor{3, 7})));
    EXPECT_TRUE(find(PayloadBytes(rpc::SetPedHeadOverlay{3, 2, 5, 0.5f})));
    EXPECT_TRUE(find(PayloadBytes(rpc::SetPedHeadOverlayColor{3, 2, 1, 10, 20})));
    EXPECT_TRUE(find(PayloadBytes(rpc::SetPedHairColor{3, 4, 9})));
    EXPECT_TRUE(find(PayloadBytes(rpc::SetPedFaceFeature{3, 3, 0.25f})));
    EXPECT_TRUE(find(PayloadBytes(rpc::SetPedProp{3, 1, 8, 1})));
    EXPECT_TRUE(find(PayloadBytes(rpc::SetPlayerVisible{3, false})));
}

}  // namespace
