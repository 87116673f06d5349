// The chat box: wrapping, the kept and shown lines, scrolling, the display modes and the input
// line driven by keyboard messages, against the stand-in game.
#include "chat_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_game.h"

namespace {

constexpr uint32_t kBackspace = 0x08;
constexpr uint32_t kEnter = 0x0D;
constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kPageUp = 0x21;
constexpr uint32_t kPageDown = 0x22;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDelete = 0x2E;
constexpr uint32_t kF6 = 0x75;
constexpr uint32_t kF7 = 0x76;
constexpr uint32_t kShift = 0x10;
constexpr uint64_t kSwitchPlayerControl = 0x8D32347D6D4C40A2;
constexpr uint64_t kControlLock = 0xDF47FC56C71569CF;
constexpr uint64_t kRectangle = 0x3A618A217E5154F0;
constexpr int32_t kPlayerIndex = 7;

std::vector<std::string> LineTexts() {
    std::vector<std::string> texts;
    for (const ChatLine& line : ChatBox::Lines()) texts.push_back(line.text);
    return texts;
}

// Only queues the message; nothing changes until ApplyQueuedKeyboardMessages runs. The two flags
// tell the three kinds apart: false, false is a first press, true, false a repeat, true, true a
// release.
void Message(uint32_t key, bool wasDownBefore, bool isUpNow) {
    ChatBox::OnKeyboard(key, 1, 0, false, false, wasDownBefore, isUpNow);
}

// One release is enough to work a chat key, because the chat box ignores first presses and acts on
// repeats and releases.
void Release(uint32_t key) {
    Message(key, true, true);
    ChatBox::ApplyQueuedKeyboardMessages();
}

// Letters, digits, "%", space and "/" as a US keyboard gives them; shift from the key state.
int UsKeys(uint32_t key, const uint8_t* state, char16_t* buffer, int size) {
    if (size < 1) return 0;
    // Bit 7 of a key's state byte means that the key is down.
    const bool shift = (state[kShift] & 0x80) != 0;
    if (key >= 'A' && key <= 'Z') {
        buffer[0] = static_cast<char16_t>(shift ? key : key - 'A' + 'a');
    } else if (key >= '0' && key <= '9') {
        // Of the shifted digits only 5 has its symbol here; the others still give the digit.
        buffer[0] = shift && key == '5' ? u'%' : static_cast<char16_t>(key);
    } else if (key == 0x20) {
        buffer[0] = u' ';
    } else if (key == 0xBF) {
        buffer[0] = u'/';
    } else {
        // 0 means that the key yields no character, as for Backspace or the arrows.
        return 0;
    }
    return 1;
}

// ChatBox keeps its state in static members that outlive a test, so the fixture brings it back to
// a known state through its public calls and the keyboard alone.
class ChatBoxTest : public ::testing::Test {
protected:
    // The order matters: messages left in the queue are applied first, so that they cannot act on
    // the state being prepared, and the game is reset again last, so that no call made by this
    // clean-up is counted by a test.
    void SetUp() override {
        fake_game::Reset();
        fake_game::ReturnInt(0x4F8644AF03D0E0D6, kPlayerIndex);
        // Back to a fresh chat box: no lines, chat mode, an empty closed input.
        ChatBox::ApplyQueuedKeyboardMessages();
        ChatBox::Clear();
        while (ChatBox::GetMode() != ChatBox::kModeChat) Release(kF7);
        // The arrows and Backspace edit only an open input, and closing keeps the text, so
        // emptying it has to happen between opening and closing.
        ChatBox::OpenInput();
        // Backspace removes only what stands before the cursor, so the cursor goes to the end
        // first. 300 presses are more than the 255 bytes an input can hold, whatever the last test
        // left.
        for (int n = 0; n < 300; ++n) Release(kRight);
        for (int n = 0; n < 300; ++n) Release(kBackspace);
        ChatBox::CloseInput();
        ChatBox::SetCommandCallback(nullptr);
        ChatBox::SetNetwork(nullptr);
        ResetGame();
    }

    // A reset drops every answer set before, so the player index and the keyboard layout have to
    // be given again. A test that needs another layout replaces it afterwards.
    void ResetGame() {
        fake_game::Reset();
        fake_game::ReturnInt(0x4F8644AF03D0E0D6, kPlayerIndex);
        fake_game::OnTranslate(UsKeys);
    }

    // Sends each character as a first press and a release, of which only the release types. The
    // input must be open already.
    void Type(const std::string& text) {
        for (char c : text) {
            const bool shift = (c >= 'A' && c <= 'Z') || c == '%';
            // A letter key carries the code of its capital, so 'a' is sent as 'A' without shift
            // and 'A' as the same key with shift. Digits and capitals pass as their own codes.
            const uint32_t key = c >= 'a' && c <= 'z' ? static_cast<uint32_t>(c - 'a' + 'A')
                                 : c == ' '           ? 0x20u
                                 : c == '/'           ? 0xBFu
                                 : c == '%'           ? static_cast<uint32_t>('5')
                                                      : static_cast<uint32_t>(c);
            fake_game::SetKeyDown(kShift, shift);
            Message(key, false, false);
            Message(key, true, true);
            // Shift is up again before the queue is applied, so a capital comes out right only if
            // the key state is taken when the message arrives, not when it is applied.
            fake_game::SetKeyDown(kShift, false);
            ChatBox::ApplyQueuedKeyboardMessages();
        }
    }

    // What Render draws now.
    std::vector<fake_game::DrawnText> Rendered() {
        // Clearing first leaves only the draws of this one Render, but it also forgets the calls
        // made before, so a test has to read those before it renders.
        fake_game::ClearCalls();
        ChatBox::Render();
        return fake_game::DrawnTexts();
    }

    // Finds the input by its "> " prefix and returns the first match, so a test that uses this
    // must not add a chat line beginning the same way. The "_" in the result marks the cursor.
    std::string InputLine() {
        for (const fake_game::DrawnText& text : Rendered()) {
            if (text.text.rfind("> ", 0) == 0) return text.text;
        }
        return "<closed>";
    }
};

TEST_F(ChatBoxTest, ALongTextIsWrappedOnceAtItsLastSpaceOrAtByte92WithTheLastColourCarried) {
    const std::string letters(200, 'a');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Up to 96 bytes stay on one line. A longer text is cut at the last space from position 1 to
    // 91, which is dropped, or else at 92. With spaces at 50 and 92 the second comes too late, so
    // the cut is at 50. The second line starts with the last colour code before the cut, or ~w~ if
    // there is none: 3 + 117 bytes are cut at 92, leaving "~r~" and 89 letters, then "~r~" and the
    // other 28.
    const Case cases[] = {
        {letters.substr(0, 96), {letters.substr(0, 96)}},
        {letters.substr(0, 97), {letters.substr(0, 92), "~w~" + letters.substr(0, 5)}},
        {"~r~" + letters.substr(0, 117), {"~r~" + letters.substr(0, 89), "~r~" + letters.substr(0, 28)}},
        // A space after position 91 is no cut point.
        {letters.substr(0, 95) + " " + letters.substr(0, 4), {letters.substr(0, 92), "~w~aaa aaaa"}},
        {letters.substr(0, 91) + " " + letters.substr(0, 9), {letters.substr(0, 91), "~w~" + letters.substr(0, 9)}},
        {letters.substr(0, 50) + " " + letters.substr(0, 41) + " " + letters.substr(0, 10),
         {letters.substr(0, 50), "~w~" + letters.substr(0, 41) + " " + letters.substr(0, 10)}},
        {"~b~Alice:~w~ " + std::string(60, 'x') + " " + std::string(40, 'y'),
         {"~b~Alice:~w~ " + std::string(60, 'x'), "~w~" + std::string(40, 'y')}},
        {"~r~red " + std::string(30, 'r') + " ~b~blue " + std::string(60, 'b'),
         {"~r~red " + std::string(30, 'r') + " ~b~blue", "~b~" + std::string(60, 'b')}},
        // Never at position 0: a text whose only space leads it is cut at 92.
        {" " + letters.substr(0, 99), {" " + letters.substr(0, 91), "~w~" + letters.substr(0, 8)}},
        // Never inside a colour code: the cut moves before a code at bytes 90 or 91.
        {letters.substr(0, 90) + "~g~" + letters.substr(0, 10), {letters.substr(0, 90), "~w~~g~" + letters.substr(0, 10)}},
        {letters.substr(0, 91) + "~g~" + letters.substr(0, 10), {letters.substr(0, 91), "~w~~g~" + letters.substr(0, 10)}},
        // Codes that overlap: moving before the one at byte 91 would split the one at 89.
        {letters.substr(0, 89) + "~~~x~" + letters.substr(0, 10), {letters.substr(0, 89), "~w~~~~x~" + letters.substr(0, 10)}},
        // A space between two tildes belongs to a code too.
        {letters.substr(0, 50) + "~ ~" + letters.substr(0, 60),
         {letters.substr(0, 50) + "~ ~" + letters.substr(0, 39), "~ ~" + letters.substr(0, 21)}},
        // Nor inside a character of several bytes: "\xC3\xA9" straddling byte 92 goes to the second line.
        {letters.substr(0, 91) + "\xC3\xA9" + letters.substr(0, 10), {letters.substr(0, 91), "~w~\xC3\xA9" + letters.substr(0, 10)}},
    };
    for (const Case& c : cases) {
        // Lines pile up over calls, so each case needs an empty box for LineTexts to show its own
        // lines alone.
        ChatBox::Clear();
        ChatBox::AddLine(c.text);
        EXPECT_EQ(LineTexts(), c.lines) << c.text;
    }
    ChatBox::Clear();
    ChatBox::AddLine(letters.substr(0, 97), 0xFF0000FFu);
    ASSERT_EQ(ChatBox::Lines().size(), 2u);
    EXPECT_EQ(ChatBox::Lines()[1].colour, 0xFF0000FFu) << "both lines keep the colour";
}

TEST_F(ChatBoxTest, KeepsTheLast100LinesAndClearEmptiesItAndScrollsBack) {
    for (int n = 0; n < 101; ++n) ChatBox::AddLine("line " + std::to_string(n));
    ASSERT_EQ(ChatBox::Lines().size(), 100u);
    EXPECT_EQ(ChatBox::Lines().front().text, "line 1");
    EXPECT_EQ(ChatBox::Lines().back().text, "line 100");

    ChatBox::OpenInput();
    Release(kPageUp);
    EXPECT_EQ(Rendered().front().text, "line 65");
    ChatBox::Clear();
    EXPECT_TRUE(ChatBox::Lines().empty());
    // With 20 lines the newest 18 start at "again 2". Had the old scroll of 18 survived the clear,
    // the view would start at "again 0".
    for (int n = 0; n < 20; ++n) ChatBox::AddLine("again " + std::to_string(n));
    EXPECT_EQ(Rendered().front().text, "again 2") << "the newest lines are shown after a clear";
}

TEST_F(ChatBoxTest, DrawsTheNewest18LinesFromTheTopAndPagesBackAndForth) {
    for (int n = 0; n < 30; ++n) ChatBox::AddLine("line " + std::to_string(n));
    auto firstShown = [&] {
        std::vector<fake_game::DrawnText> drawn = Rendered();
        // The input line is drawn as one more text after the chat lines, so it counts here while
        // the input is open.
        EXPECT_EQ(drawn.size(), 18u + (ChatBox::IsInputOpen() ? 1 : 0));
        return drawn.front().text;
    };
    const std::vector<fake_game::DrawnText> drawn = Rendered();
    ASSERT_EQ(drawn.size(), 18u);
    for (size_t n = 0; n < drawn.size(); ++n) {
        // Of 30 lines the newest 18 are 12 to 29, drawn with the oldest of them on top.
        EXPECT_EQ(drawn[n].text, "line " + std::to_string(12 + n));
        EXPECT_FLOAT_EQ(drawn[n].x, 0.004f);
        EXPECT_NEAR(drawn[n].y, 0.004f + 0.02f * static_cast<float>(n), 1e-5);
        EXPECT_FLOAT_EQ(drawn[n].scale, 0.30f);
        EXPECT_EQ(drawn[n].colour, 0xFFFFFFFFu);
    }

    Release(kPageUp);
    EXPECT_EQ(firstShown(), "line 12") << "Page Up scrolls only while typing";
    ChatBox::OpenInput();
    Release(kPageUp);
    EXPECT_EQ(firstShown(), "line 0");
    // 36 back is held at 30, the number of lines.
    Release(kPageUp);
    EXPECT_EQ(firstShown(), "line 0") << "capped at the number of lines";
    // 30 back becomes 12 back, and 30 - 18 - 12 = 0 is still the first line.
    Release(kPageDown);
    EXPECT_EQ(firstShown(), "line 0") << "30 - 18 = 12 back still starts at the oldest";
    // 12 - 18 is held at 0 back, which shows the newest lines again.
    Release(kPageDown);
    EXPECT_EQ(firstShown(), "line 12");
    Release(kPageDown);
    EXPECT_EQ(firstShown(), "line 12");
}

TEST_F(ChatBoxTest, F7CyclesTheModesAndModeZeroDrawsNothing) {
    ChatBox::AddLine("hello");
    ChatBox::OpenInput();
    std::vector<int32_t> modes;
    // Starting from the chat mode, three presses go once round the cycle and end where they began,
    // so the chat mode is the 2 at the end. F7 keeps working while the input is open.
    for (int n = 0; n < 3; ++n) {
        Release(kF7);
        modes.push_back(ChatBox::GetMode());
        if (ChatBox::GetMode() == ChatBox::kModeHidden) {
            EXPECT_TRUE(Rendered().empty());
            EXPECT_TRUE(fake_game::CallsOf(kRectangle).empty());
        } else {
            // The chat line and the input line.
            EXPECT_EQ(Rendered().size(), 2u);
        }
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ChatBoxTest, TheInputTakesTheControlsAwayAndLocksThemEveryFrameUntilItCloses) {
    Release('T');
    ASSERT_TRUE(ChatBox::IsInputOpen());
    const auto opened = fake_game::CallsOf(kSwitchPlayerControl);
    ASSERT_EQ(opened.size(), 1u);
    // The middle argument is the switch: 0 takes the control from the player, 1 gives it back on
    // closing.
    EXPECT_EQ(opened[0].arguments, (std::vector<uint64_t>{kPlayerIndex, 0, 0}));

    // Two calls stand for two frames. The lock has to be renewed in each frame, so each call must
    // make one of its own.
    ChatBox::UpdateControlLock();
    ChatBox::UpdateControlLock();
    const auto locks = fake_game::CallsOf(kControlLock);
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[0].arguments, std::vector<uint64_t>{0});

    const std::vector<fake_game::DrawnText> drawn = Rendered();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "> _");
    EXPECT_NEAR(drawn[0].y, 0.459f, 1e-5);
    const auto bar = fake_game::CallsOf(kRectangle);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_FLOAT_EQ(fake_game::FloatArgument(bar[0], 0), 0.004f);
    EXPECT_NEAR(fake_game::FloatArgument(bar[0], 1), 0.475f, 1e-5);
    EXPECT_FLOAT_EQ(fake_game::FloatArgument(bar[0], 2), 0.8f);
    EXPECT_FLOAT_EQ(fake_game::FloatArgument(bar[0], 3), 0.03f);
    // The last four arguments are red, green, blue and opacity, a see-through black. Comparing the
    // whole rest also proves that no further argument follows.
    EXPECT_EQ(std::vector<uint64_t>(bar[0].arguments.begin() + 4, bar[0].arguments.end()),
              (std::vector<uint64_t>{0, 0, 0, 150}));

    Release(kF6);
    EXPECT_FALSE(ChatBox::IsInputOpen());
    const auto closed = fake_game::CallsOf(kSwitchPlayerControl);
    // Rendering above cleared the recorded calls, so the one switch found here is that of the
    // closing, not of the opening.
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].arguments, (std::vector<uint64_t>{kPlayerIndex, 1, 0}));
    fake_game::ClearCalls();
    ChatBox::UpdateControlLock();
    EXPECT_TRUE(fake_game::CallsOf(kControlLock).empty());
    Release(kF6);
    EXPECT_TRUE(ChatBox::IsInputOpen()) << "F6 opens as well";
}

TEST_F(ChatBoxTest, KeysTypeOnRepeatsAndReleasesNeverOnAFirstPress) {
    Message('T', false, false);
    Message(kF7, false, false);
    ChatBox::ApplyQueuedKeyboardMessages();
    EXPECT_FALSE(ChatBox::IsInputOpen()) << "chat keys act on repeats and releases only";
    EXPECT_EQ(ChatBox::GetMode(), ChatBox::kModeChat);
    Release('T');
    Message('A', false, false);
    ChatBox::ApplyQueuedKeyboardMessages();
    EXPECT_EQ(InputLine(), "> _") << "a first key-down types nothing";
    // Three messages wait in the queue together, and each must add its own letter when they are
    // applied in one go.
    Message('A', true, false);
    Message('A', true, false);
    Message('A', true, true);
    ChatBox::ApplyQueuedKeyboardMessages();
    EXPECT_EQ(InputLine(), "> aaa_") << "two repeats and the release";
    Release('T');
    EXPECT_EQ(InputLine(), "> aaat_") << "T types while the input is open";
    // Closing keeps the text and the cursor, which is how the check after reopening can tell that
    // B added nothing.
    ChatBox::CloseInput();
    Release('B');
    ChatBox::OpenInput();
    EXPECT_EQ(InputLine(), "> aaat_") << "nothing is typed while closed";
}

TEST_F(ChatBoxTest, TheCursorMovesAndDeletesAndEscapeKeepsTheText) {
    Release('T');
    Type("Hello");
    // Two steps left from the end of "Hello" put the cursor at 3. Backspace then takes the l
    // before it and Delete the l after it, leaving "He" and "o" around the cursor.
    Release(kLeft);
    Release(kLeft);
    EXPECT_EQ(InputLine(), "> Hel_lo");
    Release(kBackspace);
    Release(kDelete);
    EXPECT_EQ(InputLine(), "> He_o");
    Type("y");
    EXPECT_EQ(InputLine(), "> Hey_o");
    Release(kEscape);
    EXPECT_FALSE(ChatBox::IsInputOpen());
    EXPECT_EQ(InputLine(), "<closed>");
    Release('T');
    EXPECT_EQ(InputLine(), "> Hey_o") << "reopened where it was";
    // The end is one step away, so eight of the nine presses must do nothing, and Delete has
    // nothing after the cursor to remove.
    for (int n = 0; n < 9; ++n) Release(kRight);
    Release(kDelete);
    EXPECT_EQ(InputLine(), "> Heyo_") << "the cursor stops at the end";
    for (int n = 0; n < 9; ++n) Release(kLeft);
    Release(kBackspace);
    EXPECT_EQ(InputLine(), "> _Heyo") << "and at the start";
}

TEST_F(ChatBoxTest, OnlyTranslationsThatYieldTextAreInsertedAndInTheirOrder) {
    // The keys of a layout with a dead key and a character outside the 16-bit range.
    fake_game::OnTranslate([](uint32_t key, const uint8_t*, char16_t* buffer, int size) {
        if (size < 4) return 0;
        switch (key) {
            case 0xDE:  // dead: nothing yet
                buffer[0] = u'\'';
                // A negative result marks a dead key. The buffer holds a character all the same,
                // and it must not be inserted.
                return -1;
            case 'Q':  // a letter the dead key does not combine with: both, in order
                buffer[0] = u'\'';
                buffer[1] = u'q';
                return 2;
            case 'E':  // U+1F600 as a surrogate pair
                // The two 16-bit units form one character, which becomes the four bytes F0 9F 98
                // 80 in the UTF-8 input.
                buffer[0] = 0xD83D;
                buffer[1] = 0xDE00;
                return 2;
            case 'H':  // a lone surrogate is no character
                buffer[0] = 0xD83D;
                return 1;
            default:
                return 0;
        }
    });
    Release('T');
    Release(0xDE);
    EXPECT_EQ(InputLine(), "> _");
    Release('Q');
    Release('E');
    Release('H');
    Release('Z');  // no character
    EXPECT_EQ(InputLine(), "> 'q\xF0\x9F\x98\x80_");
    // One step left has to pass all four bytes of the pair; Backspace then removes the q, not a
    // part of the pair.
    Release(kLeft);
    Release(kBackspace);
    EXPECT_EQ(InputLine(), "> '_\xF0\x9F\x98\x80") << "the pair is one character";
}

TEST_F(ChatBoxTest, TheInputStopsGrowingAt255BytesOfUtf8) {
    Release('T');
    Type(std::string(300, 'a'));
    EXPECT_EQ(InputLine(), "> " + std::string(255, 'a') + "_");

    for (int n = 0; n < 300; ++n) Release(kBackspace);
    // Every key now gives U+00E9, which takes two bytes in UTF-8, so the limit of 255 cannot be
    // met exactly.
    fake_game::OnTranslate([](uint32_t, const uint8_t*, char16_t* buffer, int) {
        buffer[0] = u'\u00E9';
        return 1;
    });
    for (int n = 0; n < 200; ++n) Release('E');
    std::string expected;
    // 127 characters take 254 bytes; one more would make 256, and half a character must not be
    // stored.
    for (int n = 0; n < 127; ++n) expected += "\xC3\xA9";
    EXPECT_EQ(InputLine(), "> " + expected + "_") << "a character that would pass 255 bytes is refused whole";
}

TEST_F(ChatBoxTest, AMessageWhoseKeyStateCannotBeReadIsDroppedWhileTyping) {
    for (int n = 0; n < 30; ++n) ChatBox::AddLine("line " + std::to_string(n));
    Release('T');
    fake_game::SetKeyboardStateReadable(false);
    Release('A');
    Release(kPageUp);
    fake_game::SetKeyboardStateReadable(true);
    const std::vector<fake_game::DrawnText> drawn = Rendered();
    EXPECT_EQ(drawn.front().text, "line 12") << "no scrolling either";
    EXPECT_EQ(drawn.back().text, "> _");
    Type("ab");
    fake_game::SetKeyboardStateReadable(false);
    Release(kBackspace);
    EXPECT_EQ(InputLine(), "> a_") << "editing keys need no key state";
    Release(kEscape);
    EXPECT_FALSE(ChatBox::IsInputOpen());
    Release('T');
    EXPECT_TRUE(ChatBox::IsInputOpen()) << "a closed input does not read the state";
}

TEST_F(ChatBoxTest, EnterHandsSlashTextsToTheCommandsAndClosesOnEveryRoad) {
    std::vector<std::string> commands;
    // The callback's answer decides what follows: 1 means the command was handled, and with 0 the
    // text is treated like any sent text and echoed. The callback holds this variable by
    // reference, so changing it later is enough.
    int32_t answer = 1;
    ChatBox::SetCommandCallback([&](std::string text) {
        commands.push_back(text);
        return answer;
    });

    Release('T');
    Release(kEnter);
    EXPECT_FALSE(ChatBox::IsInputOpen()) << "an empty input closes";
    EXPECT_TRUE(commands.empty());

    testing::internal::CaptureStdout();
    Release('T');
    Type("/cmd x");
    Release(kEnter);
    EXPECT_EQ(commands, std::vector<std::string>{"/cmd x"});
    EXPECT_FALSE(ChatBox::IsInputOpen());
    Release('T');
    EXPECT_EQ(InputLine(), "> _") << "a command empties the input";
    // Reading the captured output also ends the capture, which is why the next part starts a new
    // one.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a command is not echoed";

    answer = 0;
    testing::internal::CaptureStdout();
    // The input is still open from the check above. The "%s" would be damaged if the text were
    // ever used as a format string.
    Type("/other 100%s");
    Release(kEnter);
    Release('T');
    Type("plain");
    Release(kEnter);
    EXPECT_EQ(commands, (std::vector<std::string>{"/cmd x", "/other 100%s"})) << "plain text is no command";
    // The echo adds no line break, so the refused command and the plain text run together.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "/other 100%splain") << "sent texts are echoed as they are";
    EXPECT_FALSE(ChatBox::IsInputOpen());
}

}  // namespace
