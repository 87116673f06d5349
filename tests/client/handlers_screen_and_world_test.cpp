// Messages, fades, screen effects, and the game's clock, date, weather and blackout.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "chat_box.h"
#include "handler_host.h"

namespace {

// The tests deliver messages, fades, effects and world settings and compare what reaches the game,
// the chat box and the console. Texts are cut to a length that depends on the call: 127 bytes for
// a notification, 255 for chat, 31 for an effect name. Numbers pass through without a range check.
// Notifications, running effects and world settings build up within a test, while the list of
// natives shows the latest delivery.
class ScreenAndWorldHandlers : public HandlerHost {};

TEST_F(ScreenAndWorldHandlers, AMessageIsANotificationOfAtMost127Bytes) {
    const std::string refusal = "~r~Require version ~g~0.1b RC3-1";
    EXPECT_EQ(Printed(rpc::ShowMessageToPlayer{refusal}), refusal + "\n");
    ASSERT_EQ(World().notifications.size(), 1u);
    EXPECT_EQ(World().notifications[0].text, refusal);

    ASSERT_TRUE(Deliver(rpc::ShowMessageToPlayer{std::string(200, 'm')}));
    EXPECT_EQ(World().notifications.back().text, std::string(127, 'm'));
}

TEST_F(ScreenAndWorldHandlers, AChatMessageIsALineOfAtMost255BytesAndAConsoleLine) {
    // The percent signs must come out as they went in, which proves that the text is never used as
    // a format string.
    EXPECT_EQ(Printed(rpc::SendMessageToPlayer{"100% ~b~sure %s"}), "100% ~b~sure %s\n");
    ASSERT_EQ(ChatBox::Lines().size(), 1u);
    EXPECT_EQ(ChatBox::Lines()[0].text, "100% ~b~sure %s");
    EXPECT_EQ(ChatBox::Lines()[0].colour, kDefaultChatColour);

    // The chat box wraps what it is given; all of it is the first 255 bytes.
    ChatBox::Clear();
    EXPECT_EQ(Printed(rpc::SendMessageToPlayer{std::string(300, 'c')}), std::string(255, 'c') + "\n");
    size_t kept = 0;
    for (const ChatLine& line : ChatBox::Lines()) kept += std::count(line.text.begin(), line.text.end(), 'c');
    EXPECT_EQ(kept, 255u);
}

TEST_F(ScreenAndWorldHandlers, FadesAndEffectsPassTheirValues) {
    ASSERT_TRUE(Deliver(rpc::DoScreenFadeOut{750}));
    EXPECT_EQ(CallsTo(0x891B5B39AC6302AF).at(0).intArg(0), 750);
    EXPECT_TRUE(World().screenFadedOut);
    ASSERT_TRUE(Deliver(rpc::DoScreenFadeIn{250}));
    EXPECT_EQ(CallsTo(0xD4E8E24955024033).at(0).intArg(0), 250);
    EXPECT_FALSE(World().screenFadedOut);

    // The name has 42 characters, 12 and 30, of which 31 are kept.
    const std::string name = "DeathFailOut" + std::string(30, 'x');
    EXPECT_EQ(Printed(rpc::StartScreenEffect{name, 4000, true}), "Effect: " + name.substr(0, 31) + "\n");
    const auto started = CallsTo(0x2206BF9A37B7F724);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].text(0), name.substr(0, 31));
    EXPECT_EQ(started[0].intArg(1), 4000);
    EXPECT_EQ(started[0].intArg(2), 1);
    // A name that the game may not know is passed on and printed like any other; the handler has
    // no list of effects.
    EXPECT_EQ(Printed(rpc::StartScreenEffect{"NoSuchEffect", 1, false}), "Effect: NoSuchEffect\n");
    EXPECT_EQ(World().screenEffects, (std::set<std::string>{name.substr(0, 31), "NoSuchEffect"}));

    // The stop call gets the full name and has to cut it to the same 31 bytes as the start did.
    // Otherwise it would ask for an effect that was never started, and the running one would stay.
    ASSERT_TRUE(Deliver(rpc::StopScreenEffect{name}));
    EXPECT_EQ(World().screenEffects, std::set<std::string>{"NoSuchEffect"});
    ASSERT_TRUE(Deliver(rpc::StopScreenEffects{}));
    EXPECT_EQ(Hashes(), std::vector<uint64_t>{0xB4EDDC19532BFB85});
    EXPECT_TRUE(World().screenEffects.empty());
}

TEST_F(ScreenAndWorldHandlers, ClockDateWeatherAndBlackoutReachTheGameUnchanged) {
    // Hour 25 and minute 61 do not exist on a clock, so equal values afterwards show that the
    // handler neither limits nor wraps them.
    ASSERT_TRUE(Deliver(rpc::SetTime{25, 61, 0}));
    EXPECT_EQ(World().clockHour, 25);
    EXPECT_EQ(World().clockMinute, 61);
    ASSERT_TRUE(Deliver(rpc::SetDate{24, 12, 2031}));
    EXPECT_EQ(World().day, 24);
    EXPECT_EQ(World().month, 12);
    EXPECT_EQ(World().year, 2031);
    ASSERT_TRUE(Deliver(rpc::SetWeather{"THUNDER", 30}));
    EXPECT_EQ(World().weather, "THUNDER");
    // The wire carries a whole number, the native takes a float: 30 becomes 30.0.
    EXPECT_FLOAT_EQ(CallsTo(0xFB5045B7C42B75BF).at(0).floatArg(1), 30.0f);
    ASSERT_TRUE(Deliver(rpc::SetBlackout{true}));
    EXPECT_TRUE(World().blackout);
    ASSERT_TRUE(Deliver(rpc::SetBlackout{false}));
    EXPECT_FALSE(World().blackout);
}

}  // namespace
