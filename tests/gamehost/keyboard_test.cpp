// Keys by name, their text under a US layout, key state and the messages handlers receive.

#include <vector>

#include "host_fixture.h"
#include "keyboard.h"
#include "platform.h"

namespace gamehost_test {
namespace {

struct Message {
    uint32_t key;
    uint8_t scanCode;
    bool wasDownBefore;
    bool isUpNow;
    bool operator==(const Message&) const = default;
};

std::vector<Message> received;

void recordMessage(uint32_t key, uint16_t, uint8_t scanCode, bool, bool, bool wasDownBefore, bool isUpNow) {
    received.push_back({key, scanCode, wasDownBefore, isUpNow});
}

class KeyboardTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        received.clear();
        keyboardHandlerRegister(recordMessage);
    }
};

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

TEST_F(KeyboardTest, KeyTextFollowsShift) {
    struct Case {
        uint32_t key;
        bool shift;
        const char* text;
    };
    for (const Case& c : {Case{'A', false, "a"}, Case{'A', true, "A"}, Case{'1', true, "!"}, Case{0xBF, true, "?"},
                          Case{0x20, false, " "}, Case{0x77, false, ""}, Case{0x25, true, ""}}) {
        char buffer[4] = {'z', 'z', 'z', 'z'};
        int count = platformKeyToText(c.key, gamehost::scanCodeOf(c.key), c.shift, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), c.text) << c.key;
    }
    char tiny[1];
    EXPECT_EQ(platformKeyToText('A', 0x1E, false, tiny, 1), 1) << "room for the character without its zero";
    EXPECT_EQ(platformKeyToText('A', 0x1E, false, nullptr, 4), 0);
}

TEST_F(KeyboardTest, AsyncKeyStateHasBitFifteenWhileHeld) {
    EXPECT_EQ(platformGetAsyncKeyState(0x10), 0);
    host().keyDown(0x10);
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
    for (const Case& c : {Case{0x10, 0x10, true}, Case{0x10, 0xA0, true}, Case{0x10, 0xA1, false},
                          Case{0xA1, 0x10, true}, Case{0xA1, 0xA0, false}, Case{0xA4, 0x12, true},
                          Case{0x11, 0xA2, true}, Case{'A', 0x10, false}}) {
        host().keyDown(c.pressed);
        EXPECT_EQ((platformGetAsyncKeyState(static_cast<int>(c.asked)) & 0x8000) != 0, c.held)
            << std::hex << c.pressed << " asked as " << c.asked;
        host().keyUp(c.pressed);
        EXPECT_EQ(platformGetAsyncKeyState(static_cast<int>(c.asked)), 0);
    }
}

TEST_F(KeyboardTest, PressRepeatAndReleaseCarryTheirFlagsAndScanCode) {
    host().keyDown('T');
    host().keyDown('T');  // held down: the second message says it was down before
    host().keyUp('T');
    EXPECT_EQ(received, (std::vector<Message>{{'T', 0x14, false, false}, {'T', 0x14, true, false}, {'T', 0x14, true, true}}));
}

TEST_F(KeyboardTest, TypedTextPressesShiftForCapitalsAndSymbols) {
    host().typeText("Hi!");
    std::vector<Message> expected{{0x10, 0x2A, false, false}, {'H', 0x23, false, false}, {'H', 0x23, true, true},
                                  {0x10, 0x2A, true, true},   {'I', 0x17, false, false}, {'I', 0x17, true, true},
                                  {0x10, 0x2A, false, false}, {'1', 0x02, false, false}, {'1', 0x02, true, true},
                                  {0x10, 0x2A, true, true}};
    EXPECT_EQ(received, expected);
}

TEST_F(KeyboardTest, UnregisteredHandlerHearsNothingMore) {
    host().keyDown('A');
    keyboardHandlerUnregister(recordMessage);
    host().keyUp('A');
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(host().keyboardHandlerCount(), 0u);
}

TEST_F(KeyboardTest, PressHoldsTheKeyForItsFrames) {
    host().pressKey('G', 2);
    EXPECT_EQ(host().frame(), 2u);
    EXPECT_EQ(received, (std::vector<Message>{{'G', 0x22, false, false}, {'G', 0x22, true, true}}));
}

}  // namespace
}  // namespace gamehost_test
