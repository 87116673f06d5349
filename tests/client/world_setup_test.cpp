// The door rows of the world set-up and its running once.
#include "world_setup.h"

#include <gtest/gtest.h>

#include "chat_box.h"
#include "fake_game.h"
#include "local_player.h"

namespace {

// Stubbed to return 0x1234, so a row with that model hash got it from a name through this native,
// while a row with another hash holds the number itself.
constexpr uint64_t kHashName = 0xD24D37CC275948CC;
constexpr uint64_t kDoorKey = 0x933D6A9EEC1BACD0;

class WorldSetUp : public ::testing::Test {
protected:
    void SetUp() override {
        fake_game::Reset();
        fake_game::ReturnInt(kHashName, 0x1234);
        // The native writes through the address it gets; what it finds there is recorded.
        fake_game::OnNative(kDoorKey, [this](const std::vector<uint64_t>& arguments, uint64_t*) {
            // The argument slot carries the address as an integer, and the test writes through it
            // as the game would.
            auto* word = reinterpret_cast<int32_t*>(static_cast<uintptr_t>(arguments[0]));
            // The value is noted before 0x7777 replaces it. A word used again without being zeroed
            // would then turn up in found_ as 0x7777.
            found_.push_back(*word);
            addresses_.push_back(reinterpret_cast<uintptr_t>(word));
            *word = 0x7777;
        });
    }

    std::vector<int32_t> found_;
    std::vector<uintptr_t> addresses_;
};

TEST_F(WorldSetUp, EachDoorRowGivesItsModelKeyAndPositionAndItsKeyCallAZeroedWordOfItsOwn) {
    struct Case {
        int32_t index;
        uint32_t modelHash;
        uint32_t doorKey;
        float x, y, z;
        size_t nameHashes;
        std::vector<uint64_t> keyValues;
    };
    // An empty keyValues means that no key call is made at all, while {0} means one call whose
    // second argument is 0. Rows 0 and 38 show the difference.
    const Case cases[] = {
        {0, 0x1234, 0x6B918EA1, 133.0f, -1711.0f, 29.0f, 1, {}},
        {33, 0xB7B3D4C7, 0xB36A7A60, 1859.89f, 3749.79f, 33.18f, 0, {}},
        {38, 0x1234, 0x8301B653, -817.0f, 179.0f, 73.0f, 1, {0}},
        {84, 0x1234, 0x4B88A611, 974.0f, -1839.0f, 36.0f, 1, {3}},
        {135, 0xB965B659, 0x636D4AE0, -1051.402f, -474.6847f, 36.6199f, 0, {1}},
        {145, 0x9817FF83, 0x74523DE8, 231.62f, 216.23f, 106.4f, 0, {2}},
        {224, 0x1234, 0x9C748513, 962.9084f, -2105.814f, 34.6432f, 1, {}},
    };
    for (const Case& c : cases) {
        fake_game::ClearCalls();
        found_.clear();
        addresses_.clear();
        DoorEntry row;
        GetDoorEntry(row, c.index);
        EXPECT_EQ(row.modelHash, c.modelHash) << c.index;
        EXPECT_EQ(row.doorKey, c.doorKey) << c.index;
        EXPECT_FLOAT_EQ(row.position.x, c.x) << c.index;
        EXPECT_FLOAT_EQ(row.position.y, c.y) << c.index;
        EXPECT_FLOAT_EQ(row.position.z, c.z) << c.index;
        EXPECT_EQ(fake_game::CountOf(kHashName), c.nameHashes) << c.index;
        std::vector<uint64_t> values;
        for (const auto& call : fake_game::CallsOf(kDoorKey)) values.push_back(call.arguments[1]);
        EXPECT_EQ(values, c.keyValues) << c.index;
        for (size_t n = 0; n < found_.size(); ++n) {
            EXPECT_EQ(found_[n], 0) << c.index;
            // The half-open range from start to start + sizeof row covers the whole row, so an
            // address inside it would mean that the native writes over one of its fields.
            const auto start = reinterpret_cast<uintptr_t>(&row);
            EXPECT_FALSE(addresses_[n] >= start && addresses_[n] < start + sizeof row) << "a field of the row";
        }
    }
    DoorEntry row;
    // A mark to show that an index just outside 0 to 224 leaves the key as it was.
    row.doorKey = 99;
    for (int32_t outside : {-1, 225}) GetDoorEntry(row, outside);
    EXPECT_EQ(row.doorKey, 99u);
}

TEST_F(WorldSetUp, RunsOnceForAPlayer) {
    // The lines are static and outlive a test, so the count of seven below needs an empty box.
    ChatBox::Clear();
    TableBounds bounds;
    LocalPlayer player(bounds);
    // Capturing keeps what the set-up prints out of the test output; the text itself is not
    // checked.
    testing::internal::CaptureStdout();
    InitialiseWorld(player);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(player.setUpDone);
    // One call for each door row, 0 to 224. Only 81 key calls are made among them.
    EXPECT_EQ(fake_game::CountOf(0xF82D8F1926A02C3D), 225u);
    EXPECT_EQ(found_.size(), 81u);
    for (int32_t value : found_) EXPECT_EQ(value, 0);
    EXPECT_EQ(ChatBox::Lines().size(), 7u);

    // With the record emptied, a single native called by the second run would show.
    fake_game::ClearCalls();
    InitialiseWorld(player);
    EXPECT_TRUE(fake_game::Calls().empty());
    EXPECT_EQ(ChatBox::Lines().size(), 7u);
}

}  // namespace
