// Keys by name, their text under a US layout, key state and the messages handlers receive.

#include <vector>

#include "host_fixture.h"
#include "keyboard.h"
#include "platform.h"

namespace gamehost_test {
namespace {

// Tests keyboard input from both sides: what the host does when keys are pressed, typed or
// scheduled, and what a plug-in then sees through key state, key text and handler messages. The
// fixture registers recordMessage with each new host, and the handler adds one of these records
// per message to a shared list that tests compare as a whole. Translation depends on the key state
// and, under the international layout, on a dead key left waiting by an earlier call, so the order
// of calls matters there.
struct Message {
    uint32_t key;
    uint8_t scanCode;
    bool wasDownBefore;
    bool isUpNow;
    bool operator==(const Message&) const = default;
};

// Global because the handler is a plain function with no context argument; it outlives each test
// and is therefore emptied in SetUp.
std::vector<Message> received;

// The unnamed parameters are left out of the record, so these tests say nothing about their
// values.
void recordMessage(uint32_t key, uint16_t, uint8_t scanCode, bool, bool, bool wasDownBefore, bool isUpNow) {
    received.push_back({key, scanCode, wasDownBefore, isUpNow});
}

class KeyboardTest : public HostTest {
protected:
    void SetUp() override {
        // The host must exist before the handler is registered, since the registration goes to the
        // host installed at that moment.
        HostTest::SetUp();
        received.clear();
        keyboardHandlerRegister(recordMessage);
    }
};

// Names are read without regard to case, and a single digit names its key, not a code: "7" is
// 0x37. Codes need the 0x prefix, at least one hex digit and a value that fits a byte, so 0x54 is
// taken and 0x100 refused.
TEST(KeyNames, NamesLettersAndCodes) {
    struct Case {
        const char* name;
        std::optional<uint32_t> key;
    };
    for (const Case& c : {Case{"F8", 0x77}, Case{"f9", 0x78}, Case{"G", 0x47}, Case{"g", 0x47}, Case{"7", 0x37},
                          Case{"ENTER", 0x0D}, Case{"PageUp", 0x21}, Case{"0x54", 0x54}, Case{"0x100", std::nullopt},
                          Case{"0x", std::nullopt}, Case{"0xZZ", std::nullopt}, Case{"", std::nullopt},
                          Case{"F13", std::nullopt}, Case{"@", std::nullopt}}) {
        EXPECT_EQ(gamehost::keyFromName(c.name), c.key) << c.name;
    }
}

// What ToUnicodeEx gives for a key under the state of the moment.
std::u16string translated(uint32_t key) {
    // One byte for each of the 256 key codes, as the translation expects.
    uint8_t state[256];
    if (!platformGetKeyboardState(state)) return u"<no state>";
    // Filled with a visible letter so that a count larger than what was really written shows up as
    // a stray z in the text.
    char16_t buffer[4] = {u'z', u'z', u'z', u'z'};
    int count = platformToUnicodeEx(key, gamehost::scanCodeOf(key), state, buffer, 4, 0, platformGetKeyboardLayout(0));
    // A negative count marks a dead key, which now waits for the next one; otherwise the count is
    // the number of characters written, and 0 gives an empty text.
    if (count < 0) return u"<dead>";
    return std::u16string(buffer, static_cast<size_t>(count));
}

TEST_F(KeyboardTest, KeyTextFollowsShiftInTheKeyStateUnderTheUsLayout) {
    EXPECT_EQ(platformGetKeyboardLayout(0), static_cast<uintptr_t>(gamehost::KeyboardLayout::Us));
    struct Case {
        uint32_t key;
        bool shift;
        const char16_t* text;
    };
    // Shift turns 1 into ! and 0xBF into ?, while F8 (0x77) and the left arrow (0x25) have no
    // character and give an empty text.
    for (const Case& c : {Case{'A', false, u"a"}, Case{'A', true, u"A"}, Case{'1', true, u"!"}, Case{0xBF, true, u"?"},
                          Case{0xDE, false, u"'"}, Case{0xC0, true, u"~"}, Case{0x20, false, u" "}, Case{0x77, false, u""},
                          Case{0x25, true, u""}}) {
        if (c.shift) host().keyDown(gamehost::KEY_SHIFT);
        EXPECT_EQ(translated(c.key), c.text) << c.key;
        // Released within the loop, so the next case starts without Shift.
        if (c.shift) host().keyUp(gamehost::KEY_SHIFT);
    }
    uint8_t state[256];
    char16_t one[1];
    ASSERT_TRUE(platformGetKeyboardState(state));
    // A buffer for one character is enough for "a"; without a buffer nothing is written and the
    // answer is 0, even though the capacity given is 4.
    EXPECT_EQ(platformToUnicodeEx('A', 0x1E, state, one, 1, 0, platformGetKeyboardLayout(0)), 1);
    EXPECT_EQ(platformToUnicodeEx('A', 0x1E, state, nullptr, 4, 0, platformGetKeyboardLayout(0)), 0);
}

// Bit 7 of a key's byte is 0x80. A held left Shift marks its own code and the generic one but not
// the right Shift; 0x51 is the held Q and 0x57 the untouched W.
TEST_F(KeyboardTest, TheKeyStateHasBitSevenOfEveryHeldKeyAndCanBeMadeToFail) {
    host().keyDown(gamehost::KEY_LEFT_SHIFT);
    host().keyDown('Q');
    uint8_t state[256];
    ASSERT_TRUE(platformGetKeyboardState(state));
    EXPECT_EQ(state[0x51], 0x80);
    EXPECT_EQ(state[gamehost::KEY_SHIFT], 0x80) << "the generic code of a held left Shift";
    EXPECT_EQ(state[gamehost::KEY_RIGHT_SHIFT], 0);
    EXPECT_EQ(state[0x57], 0);
    // This switch lets a test play a failed query, which callers have to handle.
    host().keyboardStateFails = true;
    EXPECT_FALSE(platformGetKeyboardState(state));
}

TEST_F(KeyboardTest, InternationalDeadKeysCombineWithTheNextLetterOrComeBeforeIt) {
    host().keyboardLayout = gamehost::KeyboardLayout::UsInternational;
    EXPECT_EQ(platformGetKeyboardLayout(0), static_cast<uintptr_t>(gamehost::KeyboardLayout::UsInternational));
    struct Case {
        uint32_t deadKey;
        bool shift;
        uint32_t next;
        const char16_t* text;
    };
    // A letter with an accented form merges with the dead key: the apostrophe and E give one
    // character. Q has none, so both come out as "'q"; a space gives the apostrophe alone, and the
    // same dead key twice gives two of them.
    for (const Case& c : {Case{0xDE, false, 'E', u"\u00E9"}, Case{0xDE, false, 'Q', u"'q"}, Case{0xDE, false, 0x20, u"'"},
                          Case{0xDE, true, 'U', u"\u00FC"}, Case{0xC0, true, 'N', u"\u00F1"}, Case{0xDE, false, 0xDE, u"''"}}) {
        if (c.shift) host().keyDown(gamehost::KEY_SHIFT);
        EXPECT_EQ(translated(c.deadKey), u"<dead>") << c.deadKey;
        // Shift goes up before the next key, so the letter that follows is translated in lower
        // case.
        if (c.shift) host().keyUp(gamehost::KEY_SHIFT);
        EXPECT_EQ(translated(gamehost::KEY_SHIFT), u"") << "a key without a character leaves the dead key waiting";
        EXPECT_EQ(translated(c.next), c.text) << c.deadKey << " then " << c.next;
    }
    EXPECT_EQ(translated('A'), u"a") << "nothing is left waiting";
}

TEST_F(KeyboardTest, AsyncKeyStateHasBitFifteenWhileHeld) {
    EXPECT_EQ(platformGetAsyncKeyState(0x10), 0);
    host().keyDown(0x10);
    // Only bit 15 is tested while the key is held; after the release the whole value must be 0.
    EXPECT_NE(platformGetAsyncKeyState(0x10) & 0x8000, 0);
    host().keyUp(0x10);
    EXPECT_EQ(platformGetAsyncKeyState(0x10), 0);
}

TEST_F(KeyboardTest, ModifiersCountUnderTheirGenericAndSidedCodes) {
    struct Case {
        uint32_t pressed;
        uint32_t asked;
        bool held;
    };
    // A generic press counts as the left key: 0x10 also answers for 0xA0 but not for 0xA1. A sided
    // press answers for itself and the generic code, never for the other side, as 0xA1 does for
    // 0x10 and not for 0xA0.
    for (const Case& c : {Case{0x10, 0x10, true}, Case{0x10, 0xA0, true}, Case{0x10, 0xA1, false},
                          Case{0xA1, 0x10, true}, Case{0xA1, 0xA0, false}, Case{0xA4, 0x12, true},
                          Case{0x11, 0xA2, true}, Case{'A', 0x10, false}}) {
        host().keyDown(c.pressed);
        EXPECT_EQ((platformGetAsyncKeyState(static_cast<int>(c.asked)) & 0x8000) != 0, c.held)
            << std::hex << c.pressed << " asked as " << c.asked;
        // Ends the case with nothing held, so one row of the table cannot influence the next.
        host().keyUp(c.pressed);
        EXPECT_EQ(platformGetAsyncKeyState(static_cast<int>(c.asked)), 0);
    }
}

TEST_F(KeyboardTest, PressRepeatAndReleaseCarryTheirFlagsAndScanCode) {
    host().keyDown('T');
    host().keyDown('T');  // held down: the second message says it was down before
    // The release also says that the key was down before; the up flag is what tells it from a
    // repeat.
    host().keyUp('T');
    EXPECT_EQ(received, (std::vector<Message>{{'T', 0x14, false, false}, {'T', 0x14, true, false}, {'T', 0x14, true, true}}));
}

// Shift is pressed and released around each character that needs it, so "Hi!" gives ten messages:
// four for H, two for i and four for the exclamation mark, which is Shift with 1.
TEST_F(KeyboardTest, TypedTextPressesShiftForCapitalsAndSymbols) {
    host().typeText("Hi!");
    std::vector<Message> expected{{0x10, 0x2A, false, false}, {'H', 0x23, false, false}, {'H', 0x23, true, true},
                                  {0x10, 0x2A, true, true},   {'I', 0x17, false, false}, {'I', 0x17, true, true},
                                  {0x10, 0x2A, false, false}, {'1', 0x02, false, false}, {'1', 0x02, true, true},
                                  {0x10, 0x2A, true, true}};
    EXPECT_EQ(received, expected);
}

TEST_F(KeyboardTest, AScheduledTextIsTypedACharacterEvery20Ms) {
    host().scheduleText(100, "ab");
    std::vector<uint64_t> typedAt;  // the clock at the frame each key went down
    while (host().clock().milliseconds() < 300) {
        // Read before the frame runs, because the frame moves the clock on; a key that goes down
        // in it belongs to this time.
        const uint64_t now = host().clock().milliseconds();
        const size_t before = received.size();
        host().runFrame();
        for (size_t n = before; n < received.size(); ++n)
            if (!received[n].isUpNow) typedAt.push_back(now);
    }
    // The second letter is due at 120, so it misses the frame at 112 and goes down at 128.
    EXPECT_EQ(typedAt, (std::vector<uint64_t>{112, 128})) << "frames every 16 ms: the first at or after 100 and 120";
    // A press and a release for each of the two letters, with no Shift since both are lower case.
    EXPECT_EQ(received.size(), 4u);
}

TEST_F(KeyboardTest, UnregisteredHandlerHearsNothingMore) {
    host().keyDown('A');
    keyboardHandlerUnregister(recordMessage);
    host().keyUp('A');
    // Only the press from before the unregistering is in the list.
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(host().keyboardHandlerCount(), 0u);
}

TEST_F(KeyboardTest, PressHoldsTheKeyForItsFrames) {
    host().pressKey('G', 2);
    // pressKey runs the frames itself, so the release has already been delivered when it returns.
    EXPECT_EQ(host().frame(), 2u);
    EXPECT_EQ(received, (std::vector<Message>{{'G', 0x22, false, false}, {'G', 0x22, true, true}}));
}

}  // namespace
}  // namespace gamehost_test
