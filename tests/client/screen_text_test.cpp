// The text drawers, the notification and the name tags against the stand-in game.
#include "screen_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_game.h"
#include "local_player.h"

namespace {

constexpr int32_t kLocalPed = 1;
constexpr int32_t kRemotePed = 300;
constexpr uint64_t kWorldToScreen = 0x34E82F05DF2974F5;

// Gives the float's bit pattern in the low half of a 64-bit argument with the high half zero, the
// form in which the recorded calls hold it.
uint64_t F(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(ScreenText, AChatTextIsStyledThenDisplayedAtItsPlaceInThatOrder) {
    fake_game::Reset();
    DrawChatText(0.1f, 0.2f, "hi", 0x80402010u);
    std::vector<std::pair<uint64_t, std::vector<uint64_t>>> calls;
    for (const fake_game::NativeCall& call : fake_game::Calls()) {
        // The arguments of these two calls are blanked before the comparison; the text itself is
        // checked through the recorded texts further down.
        calls.emplace_back(call.hash, call.hash == 0x25FBB336DF1804CB || call.hash == 0x5F68520888E69014
                                          ? std::vector<uint64_t>{}
                                          : call.arguments);
    }
    // The colour is passed on from its lowest byte upwards: 0x80402010 becomes 0x10, 0x20, 0x40,
    // 0x80. The styling calls have to come before the display call, so the whole sequence is
    // compared in order.
    const std::vector<std::pair<uint64_t, std::vector<uint64_t>>> expected = {
        {0x66E0276CC5F6B9DA, {0}},
        {0x07C837F9A01C34C9, {F(0.30f), F(0.30f)}},
        {0xBE6B23FFA53FB442, {0x10, 0x20, 0x40, 0x80}},
        {0xC02F4DBFB51D988B, {0}},
        {0x465C84BC39F1C351, {2, 0, 0, 0, 255}},
        {0x441603240D202FA6, {0, 0, 0, 0, 255}},
        {0x2513DFB0FB8400FE, {}},
        {0x25FBB336DF1804CB, {}},
        {0x5F68520888E69014, {}},
        {0xCD015E5BB0D96A57, {F(0.1f), F(0.2f)}},
    };
    EXPECT_EQ(calls, expected);
    // Index 8 is the ninth call of the sequence above, the one that carries the text.
    EXPECT_EQ(fake_game::Calls()[8].texts.at(0), "hi");

    fake_game::Reset();
    DrawOverlayText(0.5f, 0.5f, "big", 0xFFFFFFFFu);
    ASSERT_EQ(fake_game::DrawnTexts().size(), 1u);
    // The overlay text is drawn larger than the chat text, 0.35 against 0.30.
    EXPECT_FLOAT_EQ(fake_game::DrawnTexts()[0].scale, 0.35f);
    EXPECT_EQ(fake_game::DrawnTexts()[0].colour, 0xFFFFFFFFu);
}

TEST(ScreenText, ANotificationShowsAndPrintsItsTextVerbatim) {
    fake_game::Reset();
    testing::internal::CaptureStdout();
    // The percent sign is deliberate: used as a format string, "%s" would read an argument that
    // isn't there.
    ShowNotification("100%s done");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100%s done\n");
    ASSERT_EQ(fake_game::CallsOf(0x5F68520888E69014).size(), 1u);
    EXPECT_EQ(fake_game::CallsOf(0x5F68520888E69014)[0].texts.at(0), "100%s done");
    EXPECT_EQ(fake_game::CountOf(0x2ED7843F8F801023), 1u);
}

TEST(ScreenText, FormattedTextsAreCutTo127Bytes) {
    // The name alone is longer than the limit, so the cut also drops the "(4)" and leaves 127
    // letters.
    EXPECT_EQ(FormatScreenText("%s(%d)", std::string(200, 'n').c_str(), 4), std::string(127, 'n'));
    EXPECT_EQ(FormatScreenText("Poolsize | player %d", 1), "Poolsize | player 1");
}

// A remote player 3 whose ped stands at the synced distance from the local ped at the origin.
class NameTags : public ::testing::Test {
protected:
    void SetUp() override {
        fake_game::Reset();
        for (ClientPlayer& record : ClientPlayers) record = ClientPlayer{};
        ClientPlayer& record = ClientPlayers[3];
        record.active = true;
        record.pedHandle = kRemotePed;
        record.id = 3;
        record.name = "Bob";
        // Answers 1 just for the remote ped, and only while the test lets it exist.
        fake_game::OnNative(0x7239B21A38F536BA, [this](const std::vector<uint64_t>& arguments, uint64_t* result) {
            result[0] = exists_ && arguments[0] == kRemotePed ? 1 : 0;
        });
        fake_game::OnNative(0x1899F328B0E12848, [](const std::vector<uint64_t>& arguments, uint64_t* result) {
            const float point[3] = {10.0f, 20.0f, 30.0f};
            if (arguments[0] != kRemotePed) return;
            // Each coordinate goes into a 64-bit slot of its own, so the target advances by eight
            // bytes while four are written.
            for (int n = 0; n < 3; ++n) std::memcpy(result + n, &point[n], sizeof(float));
        });
        // Arguments 3 and 4 are the addresses that receive the screen position. They are filled in
        // even when the projection is set to fail, so the result alone tells the caller to draw
        // nothing.
        fake_game::OnNative(kWorldToScreen, [this](const std::vector<uint64_t>& arguments, uint64_t* result) {
            *reinterpret_cast<float*>(static_cast<uintptr_t>(arguments[3])) = 0.25f;
            *reinterpret_cast<float*>(static_cast<uintptr_t>(arguments[4])) = 0.75f;
            result[0] = onScreen_ ? 1 : 0;
        });
        player_.pedHandle = kLocalPed;
        // One past id 3, so that the loop over the players reaches him.
        bounds_.playerBound = 4;
    }
    // The table outlives the test, so the record is emptied for whatever runs next.
    void TearDown() override { ClientPlayers[3] = ClientPlayer{}; }

    // 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, so the offset has exactly
    // the wanted length: 50 gives (0, 30, 40).
    void PlaceAt(float distance) {
        ClientPlayers[3].position[0] = 0.0f;
        ClientPlayers[3].position[1] = distance * 0.6f;
        ClientPlayers[3].position[2] = distance * 0.8f;
    }

    std::vector<fake_game::DrawnText> Tags() {
        // Drops the calls of earlier draws, so the texts and projections that follow belong to
        // this one.
        fake_game::ClearCalls();
        DrawNameTags(bounds_, player_);
        return fake_game::DrawnTexts();
    }

    bool exists_ = true;
    bool onScreen_ = true;
    // Declared before the player, who is constructed from it; members are built in the order of
    // declaration.
    TableBounds bounds_;
    LocalPlayer player_{bounds_};
};

TEST_F(NameTags, APedNearerThanTheDrawDistanceGetsItsTagAboveItsPoint) {
    PlaceAt(49.9f);
    const std::vector<fake_game::DrawnText> tags = Tags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].text, "Bob(3)");
    EXPECT_FLOAT_EQ(tags[0].x, 0.25f);
    EXPECT_FLOAT_EQ(tags[0].y, 0.75f);
    EXPECT_FLOAT_EQ(tags[0].scale, 0.30f);
    const auto projected = fake_game::CallsOf(kWorldToScreen);
    ASSERT_EQ(projected.size(), 1u);
    // Compares just the first three arguments, as the next two are addresses. The tag's point lies
    // 2 above the ped's: 30 + 2 = 32.
    EXPECT_EQ(std::vector<uint64_t>(projected[0].arguments.begin(), projected[0].arguments.begin() + 3),
              (std::vector<uint64_t>{F(10.0f), F(20.0f), F(32.0f)}));
    EXPECT_FLOAT_EQ(ClientPlayers[3].screenX, 0.25f);
}

// Breaks one condition at a time and puts it back before the next, so each empty result has a
// single cause.
TEST_F(NameTags, NoTagAtOrBeyondTheDistanceOffScreenOrForPedsThatFailTheirChecks) {
    PlaceAt(50.0f);
    EXPECT_TRUE(Tags().empty()) << "exactly at the draw distance";
    // The distance is tested before the projection, so a ped too far away costs no projection
    // call.
    EXPECT_TRUE(fake_game::CallsOf(kWorldToScreen).empty());
    // Well within the distance, so that from here on only the changed condition can hold back the
    // tag.
    PlaceAt(10.0f);
    player_.nickDrawDistance = 0.0f;
    EXPECT_TRUE(Tags().empty()) << "draw distance 0";
    player_.nickDrawDistance = 50.0f;
    onScreen_ = false;
    EXPECT_TRUE(Tags().empty()) << "the projection failed";
    onScreen_ = true;
    fake_game::ReturnInt(0xE31C2C72B8692B64, 1);
    EXPECT_TRUE(Tags().empty()) << "the second check";
    fake_game::ReturnInt(0xE31C2C72B8692B64, 0);
    exists_ = false;
    EXPECT_TRUE(Tags().empty()) << "no such ped";
    exists_ = true;
    // With a bound of 3 the loop ends at id 2, and the active record 3 is not visited.
    bounds_.playerBound = 3;
    EXPECT_TRUE(Tags().empty()) << "beyond the bound";
    bounds_.playerBound = 4;
    // The name fills the tag beyond its limit, so the text is cut to 127 bytes and the "(3)" is
    // lost.
    ClientPlayers[3].name = std::string(200, 'n');
    ASSERT_EQ(Tags().size(), 1u);
    EXPECT_EQ(Tags()[0].text, std::string(127, 'n'));
}

}  // namespace
