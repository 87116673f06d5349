// The world's clock, date, weather and blackout.

#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

// Setters are run from Lua and checked by the call sent to all clients, by the matching getter and
// by the fields of serverConfig.
class WorldTest : public ScriptTest {};

TEST_F(WorldTest, ChangesAreKeptAndToldToEveryClient) {
    // Values are not checked against a calendar or clock: 25:75 and 31 February are stored and
    // sent as given. A weather that is not text becomes an empty string. For the blackout, 0 is
    // true as in Lua and a missing argument is false.
    RunCases(
        {
            {"SetTime(25, 75)", {ToAll(rpc::SetTime{25, 75, 0}, net::RELIABLE_ORDERED, net::LOW_PRIORITY)},
             "table.concat({GetTime()}, ',')", "25,75"},
            {"SetDate(31, 2, 2017)", {ToAll(rpc::SetDate{31, 2, 2017})}, "table.concat({GetDate()}, ',')",
             "31,2,2017"},
            {"SetWeather('THUNDER', 10)", {ToAll(rpc::SetWeather{"THUNDER", 10})}},
            {"SetWeather({}, 2)", {ToAll(rpc::SetWeather{"", 2})}},
            {"SetBlackout(0)", {ToAll(rpc::SetBlackout{true})}},
            {"SetBlackout(false) SetBlackout()", {ToAll(rpc::SetBlackout{false}), ToAll(rpc::SetBlackout{false})}},
        },
        [] {});
}

TEST_F(WorldTest, TheConfigurationHoldsWhatTheJoinReplyGivesNewcomers) {
    ASSERT_EQ(RunLua("SetTime(7, 30) SetDate(1, 12, 2020) SetWeather('RAIN', 3)"), "");
    EXPECT_EQ(serverConfig->hour, 7);
    EXPECT_EQ(serverConfig->minute, 30);
    EXPECT_EQ(serverConfig->day, 1);
    EXPECT_EQ(serverConfig->month, 12);
    EXPECT_EQ(serverConfig->year, 2020);
    EXPECT_EQ(serverConfig->weather, "RAIN");
    EXPECT_EQ(EvalLua("select('#', GetTime(1, 2, 3))"), "2");
    EXPECT_EQ(EvalLua("select('#', GetDate())"), "3");
    // GetTime passes both its values on, and math.type looks at the first, the hour.
    EXPECT_EQ(EvalLua("math.type(GetTime())"), "integer");
}

}  // namespace
