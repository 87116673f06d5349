// The pattern searches and the guarded code write of the patches, over a module image of the
// test's own.
#include "patches.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_game.h"

namespace {

class Patches : public ::testing::Test {
protected:
    void SetUp() override {
        fake_game::Reset();
        // The filler byte 0xCC is in none of the patterns searched for, so a match can come only
        // from bytes a test has put there.
        image_.assign(64, 0xCC);
        fake_game::SetMainModule(image_.data(), static_cast<uint32_t>(image_.size()));
    }
    // Overwrites bytes in place and does not grow the image, so offset plus length must stay
    // within its 64 bytes.
    void Put(size_t offset, std::vector<uint8_t> bytes) { std::copy(bytes.begin(), bytes.end(), image_.begin() + offset); }
    size_t OffsetOf(const CodeMatch& match) const { return static_cast<size_t>(match.address - image_.data()); }

    std::vector<uint8_t> image_;
};

// A text without a leading hex digit gives 0, the same as "00", so a caller must check the text
// itself. "1FF" keeps 0xFF, the low byte of 0x1FF.
TEST(ParseHexByte, ReadsAHexNumberAndKeepsItsLowestByte) {
    struct Case {
        const char* text;
        uint8_t value;
    };
    for (const Case& c : {Case{"8B", 0x8B}, Case{"8b", 0x8B}, Case{"0D", 0x0D}, Case{"1FF", 0xFF}, Case{"G1", 0},
                          Case{"", 0}, Case{"?", 0}}) {
        EXPECT_EQ(ParseHexByte(c.text), c.value) << c.text;
    }
}

TEST_F(Patches, AHexPatternMatchesTheFirstPlaceWithWildcardsAndNoneWhenMalformed) {
    // The two copies differ in the four bytes under the wildcards. The full pattern therefore
    // finds the first at 10, and spelling out the 05 picks the one at 30.
    Put(10, {0x72, 0x1F, 0xE8, 0x01, 0x02, 0x03, 0x04, 0x8B, 0x0D});
    Put(30, {0x72, 0x1F, 0xE8, 0x05, 0x06, 0x07, 0x08, 0x8B, 0x0D});
    struct Case {
        const char* pattern;
        long offset;  // -1: no match
    };
    // Each token must be a wildcard or exactly two hex digits. "1G", "1" and "1F0" make the whole
    // pattern fail, even though the bytes before them would match.
    for (const Case& c : {Case{"72 1F E8 ? ? ? ? 8B 0D", 10}, Case{"72 1F E8 ?? ?? ?? ?? 8B 0D", 10},
                          Case{"72 1f e8 05", 30}, Case{"72 1F E8 ? ? ? ? 8B 0E", -1}, Case{"72 1G", -1},
                          Case{"72 1F E8 1", -1}, Case{"72 1F0 E8", -1}, Case{"", -1}}) {
        const CodeMatch match = ScanHexPattern(image_.data(), image_.size(), c.pattern);
        if (c.offset < 0) {
            EXPECT_FALSE(match) << c.pattern;
        } else {
            ASSERT_TRUE(match) << c.pattern;
            EXPECT_EQ(OffsetOf(match), static_cast<size_t>(c.offset)) << c.pattern;
        }
    }
    // Wildcards count towards the length: 3 + 4 + 2 bytes.
    EXPECT_EQ(ScanHexPattern(image_.data(), image_.size(), "72 1F E8 ? ? ? ? 8B 0D").length, 9u);
}

TEST_F(Patches, ASearchNeverMatchesAPatternThatRunsPastTheEnd) {
    Put(60, {0x40, 0x8A, 0x35, 0x00});
    // The rest of the pattern does follow in memory, so a search that reads past byte 63 would
    // report a match.
    image_.insert(image_.end(), {0x84, 0xC0});  // beyond the size the module reports
    // The insertion can move the vector's storage, so the module needs the new address; its size
    // stays 64.
    fake_game::SetMainModule(image_.data(), 64);
    EXPECT_FALSE(ScanHexPattern(image_.data(), 64, "40 8A 35 ? 84 C0"));
    EXPECT_FALSE(ScanPattern("\x40\x8A\x35\x00\x84\xC0", "xxx?xx"));
    // Bytes 60 to 63 end exactly at the limit and must still be found.
    EXPECT_TRUE(ScanPattern("\x40\x8A\x35\x00", "xxx?"));
    EXPECT_FALSE(ScanPattern("\x40\x8A\x36\x00", "xxx?")) << "one byte off";
    fake_game::SetMainModule(nullptr, 0);
    EXPECT_FALSE(ScanPattern("\x40", "x")) << "no module information";
}

TEST_F(Patches, CodeIsWrittenOnlyInsideItsMatchWithTheProtectionLiftedAndGivenBack) {
    Put(20, {0x48, 0x85, 0xC0, 0x0F});
    const CodeMatch match = ScanPattern("\x48\x85\xC0\x0F", "xxxx");
    ASSERT_TRUE(match);
    const uint8_t nops[] = {0x90, 0x90, 0x90, 0x90, 0x90};
    EXPECT_FALSE(WriteCode(match, 0, nops, 5)) << "one byte past the match";
    // Offset and length count together: 3 + 2 is 5, one more than the four matched bytes.
    EXPECT_FALSE(WriteCode(match, 3, nops, 2));
    // A refused write must be turned down before the page protection is touched.
    EXPECT_TRUE(fake_game::Protections().empty());
    EXPECT_EQ(image_[24], 0xCC);

    // 1 + 3 just fits, so the 0x48 before and the 0xCC after stay as they are.
    ASSERT_TRUE(WriteCode(match, 1, nops, 3));
    EXPECT_EQ(std::vector<uint8_t>(image_.begin() + 20, image_.begin() + 25),
              (std::vector<uint8_t>{0x48, 0x90, 0x90, 0x90, 0xCC}));
    EXPECT_EQ(fake_game::Protections(),
              (std::vector<uint32_t>{PAGE_PROTECTION_EXECUTE_READ_WRITE, PAGE_PROTECTION_EXECUTE_READ}));

    // A match that the module no longer holds is not written.
    std::vector<uint8_t> elsewhere(8, 0xCC);
    // The length is right here; the write is refused because the address lies outside the module.
    EXPECT_FALSE(WriteCode({elsewhere.data(), elsewhere.size()}, 0, nops, 1));
    EXPECT_EQ(elsewhere[0], 0xCC);
}

}  // namespace
