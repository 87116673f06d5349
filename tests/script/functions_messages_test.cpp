// Chat lines, notifications, fades and screen effects: what each sends, to whom, and how long
// chat lines are cut.

#include "script/functions_messages.h"
#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

using rpc::SendMessageToPlayer;
using rpc::ShowMessageToPlayer;

class MessagesTest : public ScriptTest {
protected:
    // Player 2 has joined; player 5 has a slot but has not joined yet.
    static void TwoPlayers() {
        // Static, so that it can also be handed to RunCases as its set-up function.
        AddJoinedPlayer(2, "Ann");
        // AddJoinedPlayer returns the player it filled in, so everything but the joined flag stays
        // as for a real player.
        AddJoinedPlayer(5, "Bob").joined = false;
    }

    // The text of the single chat line sent by the Lua source.
    std::string SentChatLine(const std::string& lua) {
        ClearSent();
        EXPECT_EQ(RunLua(lua), "");
        // With no call or several, the count is returned as text. It cannot match an expected
        // line, so the caller's comparison fails with a readable message and Sent()[0] is never
        // read from an empty list.
        if (Sent().size() != 1) return "(" + std::to_string(Sent().size()) + " calls)";
        return Sent()[0].As<SendMessageToPlayer>().text;
    }
};

std::string Repeat(const std::string& unit, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += unit;
    return text;
}

TEST_F(MessagesTest, EachFunctionSendsItsCallToItsTarget) {
    // Percent signs go out untouched, since the text is not used as a format. Ids may be given as
    // numeric strings, and a missing text becomes an empty one. The last flag follows Lua's truth:
    // 0 counts as true, nil or nothing as false. A duration of 1e300 is held at INT32_MAX.
    RunCases(
        {
            {"SendMessageToPlayer(2, 'hi %s %d')", {ToOne(2, SendMessageToPlayer{"hi %s %d"})}},
            {"SendMessageToPlayer('2', 12)", {ToOne(2, SendMessageToPlayer{"12"})}},
            {"SendMessageToPlayer(2)", {ToOne(2, SendMessageToPlayer{""})}},
            {"SendMessageToAll('to all')", {ToAll(SendMessageToPlayer{"to all"})}},
            {"ShowMessageToPlayer(2, '~r~note')", {ToOne(2, ShowMessageToPlayer{"~r~note"})}},
            {"ShowMessageToAll('~g~everybody')", {ToAll(ShowMessageToPlayer{"~g~everybody"})}},
            {"PlayerScreenFadeOut(2, 1500)", {ToOne(2, rpc::DoScreenFadeOut{1500})}},
            {"PlayerScreenFadeIn(2, 2.0)", {ToOne(2, rpc::DoScreenFadeIn{2})}},
            {"StartPlayerScreenEffect(2, 'DeathFailOut', 3000, 0)",
             {ToOne(2, rpc::StartScreenEffect{"DeathFailOut", 3000, true})}},
            {"StartPlayerScreenEffect(2, 'DeathFailOut', 3000)",
             {ToOne(2, rpc::StartScreenEffect{"DeathFailOut", 3000, false})}},
            {"StartPlayerScreenEffect(2, 'Rampage', 1e300, nil)",
             {ToOne(2, rpc::StartScreenEffect{"Rampage", INT32_MAX, false})}},
            {"StopPlayerScreenEffect(2, 'Rampage')", {ToOne(2, rpc::StopScreenEffect{"Rampage"})}},
            {"StopPlayerScreenEffects(2)", {ToOne(2, rpc::StopScreenEffects{})}},
        },
        TwoPlayers);
    // The empty payload: nothing follows the name.
    ClearSent();
    ASSERT_EQ(RunLua("StopPlayerScreenEffects(2)"), "");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_TRUE(Sent()[0].payload.empty());
}

TEST_F(MessagesTest, PlayersWhoHaveNotJoinedGetNothing) {
    TwoPlayers();
    // Besides player 5, who has a slot but has not joined, the ids cover a free slot, a negative
    // number, 100, 2^40 and the fraction 2.5. All are ignored without an error in the script.
    for (const char* lua : {"SendMessageToPlayer(5, 'x')", "ShowMessageToPlayer(5, 'x')", "PlayerScreenFadeOut(5, 1)",
                            "PlayerScreenFadeIn(-1, 1)", "StartPlayerScreenEffect(100, 'x', 1, true)",
                            "StopPlayerScreenEffect(7, 'x')", "StopPlayerScreenEffects(2^40)",
                            "SendMessageToPlayer(2.5, 'x')"}) {
        ClearLog();
        EXPECT_EQ(RunLua(lua), "") << lua;
        EXPECT_TRUE(Sent().empty()) << lua;
        // The call is still traced.
        EXPECT_EQ(LogLines().size(), 1u) << lua;
    }
}

TEST_F(MessagesTest, ShownAndAllMessagesReachClientsThatHaveNotJoined) {
    // No player at all: the broadcasts still go out.
    ASSERT_EQ(RunLua("ShowMessageToAll('a') SendMessageToAll('b')"), "");
    // The order matters as well: the calls are expected in the order in which the script made
    // them.
    ExpectCalls(Sent(), {ToAll(ShowMessageToPlayer{"a"}), ToAll(SendMessageToPlayer{"b"})}, "no player");
}

TEST_F(MessagesTest, ChatLinesAreCutAtCharacterBoundaries) {
    TwoPlayers();
    const std::string twoByte = "\xC3\xA9";    // é
    const std::string threeByte = "\xE2\x82\xAC";  // €
    const std::string fourByte = "\xF0\x9F\x98\x80";
    struct Case {
        std::string lua;
        std::string sent;
    };
    const Case cases[] = {
        {"SendMessageToPlayer(2, string.rep('a', 200))", Repeat("a", 128)},
        {"SendMessageToPlayer(2, string.rep('a', 128))", Repeat("a", 128)},
        // 129 bytes whose last character would be split at 128: it goes whole.
        {"SendMessageToPlayer(2, string.rep('a', 127) .. '" + twoByte + "')", Repeat("a", 127)},
        {"SendMessageToPlayer(2, string.rep('" + threeByte + "', 50))", Repeat(threeByte, 42)},
        {"SendMessageToPlayer(2, string.rep('a', 126) .. string.rep('" + fourByte + "', 2))", Repeat("a", 126)},
        // Bytes that make no UTF-8 character there (CP1252 text, stray or overlong bytes) are cut at 128.
        {"SendMessageToPlayer(2, string.rep('\xA9', 200))", Repeat("\xA9", 128)},
        {"SendMessageToPlayer(2, 'a' .. string.rep('\x80', 199))", "a" + Repeat("\x80", 127)},
        {"SendMessageToPlayer(2, string.rep('a', 127) .. '\xC0\x80')", Repeat("a", 127) + "\xC0"},
        {"SendMessageToPlayer(2, string.rep('a', 127) .. '\xE2\x82x')", Repeat("a", 127) + "\xE2"},
        {"SendMessageToPlayer(2, string.rep('a', 126) .. '\xED\xA0\x80')", Repeat("a", 126) + "\xED\xA0"},
        // A whole character before the cut stays, whatever stray bytes follow it.
        {"SendMessageToPlayer(2, string.rep('a', 124) .. '" + fourByte + "' .. string.rep('\x80', 9))",
         Repeat("a", 124) + fourByte},
        {"SendMessageToAll(string.rep('a', 200))", Repeat("a", 127)},
        {"SendMessageToAll(string.rep('a', 128))", Repeat("a", 128)},
        {"SendMessageToAll(string.rep('" + twoByte + "', 100))", Repeat(twoByte, 100)},
        {"SendMessageToAll(string.rep('" + threeByte + "', 130))", Repeat(threeByte, 127)},
        // Notifications are never cut.
    };
    for (const Case& c : cases) EXPECT_EQ(SentChatLine(c.lua), c.sent) << c.lua;
    ClearSent();
    ASSERT_EQ(RunLua("ShowMessageToPlayer(2, string.rep('a', 500)) ShowMessageToAll(string.rep('b', 500))"), "");
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0].As<ShowMessageToPlayer>().text, Repeat("a", 500));
    EXPECT_EQ(Sent()[1].As<ShowMessageToPlayer>().text, Repeat("b", 500));
}

TEST(TruncateUtf8StringTest, KeepsTheFirst127Characters) {
    std::string out;
    // 127 characters are kept whatever their size, here 508 bytes, so the result must not be put
    // into a buffer sized by the character count.
    TruncateUtf8String(Repeat("\xF0\x9F\x98\x80", 128), out);  // four-byte characters
    EXPECT_EQ(out, Repeat("\xF0\x9F\x98\x80", 127));
    // The same string is used again on purpose: the earlier, longer contents must be replaced, not
    // added to.
    TruncateUtf8String("short", out);
    EXPECT_EQ(out, "short");
    // Stray continuation bytes belong to the character before them.
    TruncateUtf8String(Repeat("a\x80\x80", 130), out);
    // Each group of three bytes counts as one character, so 127 whole groups remain, including the
    // two stray bytes after the last letter.
    EXPECT_EQ(out, Repeat("a\x80\x80", 127));
}

}  // namespace
