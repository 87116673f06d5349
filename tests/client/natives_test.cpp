/*
 * Checks how native calls are packed into and read back from 64-bit slots. CallNative turns each
 * argument into one slot, the fake game records the slots with the hash, and the typed variants
 * read their result from the slots a handler filled in. The result tests put junk in the unused
 * halves, so a reader that takes too many bits fails. The last test covers the conversion from
 * float to int32, which needs no native.
 */
#include "natives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "fake_game.h"

namespace {

// These call natives with made-up hashes and shapes to see the slots themselves.
class NativeLayer : public ::testing::Test {
protected:
    void SetUp() override {
        fake_game::Reset();
        fake_game::AllowAnyNative();
    }
};

// The game reads a slot by the type it expects, so a value must sit in the low half with the upper
// half zero. A float goes in as its bits; converting 1.0 to the integer 1 would reach the game as
// a tiny number.
TEST_F(NativeLayer, EachArgumentFillsItsOwnSlotByType) {
    const char* text = "STRING";
    float output = 0;
    CallNative(0x22AC59A870E6A669, -1, 1.0f, true, 0xA2719263u, text, &output);

    ASSERT_EQ(fake_game::Calls().size(), 1u);
    const fake_game::NativeCall& call = fake_game::Calls()[0];
    EXPECT_EQ(call.hash, 0x22AC59A870E6A669u);
    const std::vector<uint64_t> expected = {
        0x00000000FFFFFFFFull,  // -1 zero-extended, not sign-extended
        0x000000003F800000ull,  // 1.0 as its bit pattern in the low half
        1,
        0x00000000A2719263ull,
        reinterpret_cast<uintptr_t>(text),
        reinterpret_cast<uintptr_t>(&output),
    };
    EXPECT_EQ(call.arguments, expected);
}

TEST_F(NativeLayer, ACallWithoutArgumentsPushesNothing) {
    CallNative(0xD80958FC74E988A6);
    ASSERT_EQ(fake_game::Calls().size(), 1u);
    EXPECT_TRUE(fake_game::Calls()[0].arguments.empty());
}

TEST_F(NativeLayer, IntegerAndBoolResultsAreTheLowHalfOfTheFirstSlot) {
    fake_game::OnNative(0x1, [](const std::vector<uint64_t>&, uint64_t* result) {
        // The low half 0xFFFFFFFE is -2 as an int32; the upper half is junk that has to be cut
        // off.
        result[0] = 0xDEADBEEFFFFFFFFEull;
    });
    fake_game::OnNative(0x2, [](const std::vector<uint64_t>&, uint64_t* result) {
        // Testing the whole slot against zero would give true here.
        result[0] = 0xFFFFFFFF00000000ull;
    });
    EXPECT_EQ(CallNativeInt(0x1), -2);
    EXPECT_TRUE(CallNativeBool(0x1));
    EXPECT_FALSE(CallNativeBool(0x2));  // only the low 32 bits count
}

TEST_F(NativeLayer, FloatResultIsTheBitPatternOfTheLow32Bits) {
    fake_game::OnNative(0x3, [](const std::vector<uint64_t>&, uint64_t* result) {
        // 0x40490FDB is the float nearest to pi. The upper half is set to show that it is ignored.
        result[0] = 0xFFFFFFFF00000000ull | 0x40490FDBu;
    });
    EXPECT_FLOAT_EQ(CallNativeFloat(0x3), 3.14159274f);
}

TEST_F(NativeLayer, VectorResultIsReadFromBytesZeroEightAndSixteen) {
    fake_game::OnNative(0x4, [](const std::vector<uint64_t>&, uint64_t* result) {
        auto* bytes = reinterpret_cast<unsigned char*>(result);
        // The values lie at bytes 0, 4, 8, 12 and 16, so x is 1.5, y is 2.25 and z is 3.75. A
        // tightly packed reader would take -7 for y.
        const float values[] = {1.5f, -7.0f, 2.25f, 99.0f, 3.75f};
        // Decoys at bytes 4 and 12 catch a reader that packs the floats tightly.
        std::memcpy(bytes + 0, &values[0], 4);
        std::memcpy(bytes + 4, &values[1], 4);
        std::memcpy(bytes + 8, &values[2], 4);
        std::memcpy(bytes + 12, &values[3], 4);
        std::memcpy(bytes + 16, &values[4], 4);
    });
    const GameVector vector = CallNativeVector(0x4);
    EXPECT_FLOAT_EQ(vector.x, 1.5f);
    EXPECT_FLOAT_EQ(vector.y, 2.25f);
    EXPECT_FLOAT_EQ(vector.z, 3.75f);
}

TEST_F(NativeLayer, FixedFunctionsCallTheirNativeWithTheirArguments) {
    SetEntityFrozen(42, false);
    GetEntityOffsetPosition(42, 0.0f, 0.0f, -1.0f);
    IsGameControlPressed(0, 25);
    InvokeNativeIII(0x47C3B5848C3E45D8, 12, 30, 0);

    const auto& calls = fake_game::Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].hash, 0x428CA6DBD1094446u);
    EXPECT_EQ(calls[0].arguments, (std::vector<uint64_t>{42, 0}));
    EXPECT_EQ(calls[1].hash, 0x1899F328B0E12848u);
    // 0.0 has all bits zero, and -1.0 is 0xBF800000 with nothing in the upper half.
    EXPECT_EQ(calls[1].arguments, (std::vector<uint64_t>{42, 0, 0, 0xBF800000u}));
    EXPECT_EQ(calls[2].hash, 0xF3A21BCD95725A4Au);
    EXPECT_EQ(calls[2].arguments, (std::vector<uint64_t>{0, 25}));
    EXPECT_EQ(calls[3].arguments, (std::vector<uint64_t>{12, 30, 0}));
}

// Converting a float outside the int32 range is undefined in C++, so the range has to be checked
// before the cast. Fractions are cut towards zero. The float 2^31 is one more than the largest
// int32 and is held to it, while -2^31 fits exactly. NaN compares false with everything and needs
// a case of its own.
TEST(WholeNumbers, AFloatBecomesAnInt32WithinItsRangeAndNaNBecomesZero) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct {
        float value;
        int32_t whole;
    } cases[] = {
        {999.9f, 999},
        {-0.5f, 0},
        {-1000.75f, -1000},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {2147483648.0f, kMax},
        {1e30f, kMax},
        {std::numeric_limits<float>::infinity(), kMax},
        {-2147483648.0f, kMin},
        {-1e30f, kMin},
        {-std::numeric_limits<float>::infinity(), kMin},
        {std::nanf(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TruncateToInt32(c.value), c.whole) << c.value;
}

}  // namespace
