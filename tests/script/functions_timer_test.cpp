// CreateTimer and RemoveTimer fill and free the timer records; CallTimerFunction fires one.

#include "script/functions_timer.h"
#include "script_fixture.h"

namespace {

// Timers are created and removed through Lua, then fired by calling CallTimerFunction with a slot,
// so no test waits for an interval to pass. The Lua function Record appends one line of text per
// firing to the table fired, which shows exactly what a timer handed over.
class TimerTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Each firing is recorded as the types and values the function received.
        ASSERT_EQ(RunLua("fired = {}\n"
                         "function Record(...)\n"
                         "  local parts = {}\n"
                         "  for i = 1, select('#', ...) do\n"
                         "    local v = select(i, ...)\n"
                         "    local kind = math.type(v) or type(v)\n"
                         "    parts[i] = kind .. ':' .. (kind == 'float' and string.format('%.17g', v) or tostring(v))\n"
                         "  end\n"
                         "  fired[#fired + 1] = table.concat(parts, ' ')\n"
                         "end"),
                  "");
    }

    // Gives the newest entry, since Record always appends at the end.
    std::string LastFiring() { return EvalLua("fired[#fired]"); }
};

TEST_F(TimerTest, EveryFormatLetterReachesTheFunction) {
    struct Case {
        const char* call;
        const char* received;
    };
    // The first value received is the timer's id, here 0, followed by one value per format letter.
    // An unknown letter such as x yields an empty string and reads no argument. Values follow
    // Lua's conversions: 12 becomes text, '34' becomes 34, 1.5 has no integer form and gives 0,
    // and 0 counts as true.
    const Case cases[] = {
        {"'Record', 500, 'tib', 'hello', 5, true", "integer:0 string:hello integer:5 boolean:true"},
        {"'Record', 500, 'ix', 7, 8", "integer:0 integer:7 string:"},  // 8 is never read
        {"'Record', 500, 'n', 0.1", "integer:0 float:0.10000000149011612"},
        {"'Record', 500, 'i', 1.5", "integer:0 integer:0"},
        {"'Record', 500, 'tinb'", "integer:0 string: integer:0 float:0 boolean:false"},  // missing read as nil
        {"'Record', 500, 'ti', 12, '34'", "integer:0 string:12 integer:34"},
        {"'Record', 500, 'b', 0", "integer:0 boolean:true"},
        {"'Record', 500, ''", "integer:0"},
        {"'Record', 500, nil, 1, 2", "integer:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Each case expects id 0 again, which holds only because the previous round ended with
        // RemoveTimer(0).
        ASSERT_EQ(EvalLua(std::string("CreateTimer(") + c.call + ")"), "0");
        CallTimerFunction(0);
        EXPECT_EQ(LastFiring(), c.received);
        ASSERT_EQ(RunLua("RemoveTimer(0)"), "");
    }
}

TEST_F(TimerTest, CreateFillsTheRecord) {
    ASSERT_EQ(EvalLua("CreateTimer('Record', 250, 'tn', 'x', 2.5)"), "0");
    const Timer& timer = timerPool[0];
    EXPECT_TRUE(timer.used);
    EXPECT_EQ(timer.functionName, "Record");
    EXPECT_EQ(timer.interval, 250);
    // A new timer starts with its whole interval still to run.
    EXPECT_EQ(timer.remaining, 250);
    ASSERT_EQ(timer.arguments.size(), 2u);
    EXPECT_EQ(timer.arguments[0].kind, TIMER_ARGUMENT_TEXT);
    EXPECT_EQ(timer.arguments[0].stringValue, "x");
    EXPECT_EQ(timer.arguments[1].kind, TIMER_ARGUMENT_NUMBER);
    // 2.5 is exact in single precision, so plain equality works here.
    EXPECT_EQ(timer.arguments[1].floatValue, 2.5f);
    // The trace counts all Lua arguments: name, interval, format and the two values.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"[Debug] CreateTimer() was called with 5 arguments "});
}

// A new timer takes the lowest free slot. With 0 and 2 freed and 1 still running, the next two
// timers get 0 and then 2.
TEST_F(TimerTest, SlotsAreReusedInOrder) {
    EXPECT_EQ(EvalLua("CreateTimer('Record', 10, '')"), "0");
    EXPECT_EQ(EvalLua("CreateTimer('Record', 10, '')"), "1");
    EXPECT_EQ(EvalLua("CreateTimer('Other', 10, 't', 'kept')"), "2");
    ClearLog();
    ASSERT_EQ(RunLua("RemoveTimer(0) RemoveTimer(2)"), "");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[Debug] RemoveTimer() was called with 1 arguments ",
                                                    "[Debug] RemoveTimer() was called with 1 arguments "}));
    EXPECT_FALSE(timerPool[2].used);
    EXPECT_TRUE(timerPool[2].arguments.empty());
    EXPECT_EQ(timerPool[2].functionName, "Other");  // kept until the slot is reused
    EXPECT_EQ(EvalLua("CreateTimer('Record', 10, '')"), "0");
    EXPECT_EQ(EvalLua("CreateTimer('Record', 10, '')"), "2");
}

TEST_F(TimerTest, RemoveIgnoresWhatIsNotARunningTimer) {
    ASSERT_EQ(EvalLua("CreateTimer('Record', 10, '')"), "0");
    ASSERT_EQ(EvalLua("CreateTimer('Record', 10, '')"), "1");
    // Slot 5 is free, and -1 and 100 lie outside the pool. 4294967296 and 4294967297 are 2^32 and
    // 2^32 + 1, which would become 0 and 1 in 32 bits and stop the two running timers.
    for (const char* id : {"-1", "100", "5", "4294967296", "4294967297"}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(RunLua(std::string("RemoveTimer(") + id + ")"), "");
        EXPECT_TRUE(timerPool[0].used);
        EXPECT_TRUE(timerPool[1].used);
    }
}

TEST_F(TimerTest, TheHundredAndFirstTimerGivesNothing) {
    // Fills all the slots. Each timer's interval equals its id, so the loop at the end can tell
    // whether any record was overwritten.
    ASSERT_EQ(RunLua("for i = 0, 99 do assert(CreateTimer('Record', i, 'i', i) == i) end"), "");
    ClearLog();
    // A full pool returns no value at all, not nil or -1, hence the count of 0.
    EXPECT_EQ(EvalLua("select('#', CreateTimer('Late', 1, 'i', 1))"), "0");
    EXPECT_EQ(LogLines(), std::vector<std::string>{"[Debug] CreateTimer() was called with 4 arguments "});
    for (int32_t slot = 0; slot < kMaxTimers; ++slot) {
        EXPECT_EQ(timerPool[slot].functionName, "Record");
        EXPECT_EQ(timerPool[slot].interval, slot);
    }
}

TEST_F(TimerTest, FormatLongerThanTheStackCanPassIsRefused) {
    // Each letter becomes one argument on the Lua stack, which by default holds at most a million
    // slots. The format is refused at creation, before a slot is taken.
    EXPECT_EQ(EvalLua("select('#', CreateTimer('Record', 1, string.rep('i', 2000000)))"), "0");
    EXPECT_FALSE(timerPool[0].used);
    EXPECT_NE(LogText().find("CreateTimer() refused a format of 2000000 letters"), std::string::npos);
    // A long format that fits still works.
    ASSERT_EQ(EvalLua("CreateTimer('Record', 1, string.rep('b', 1000))"), "0");
    CallTimerFunction(0);
    // gsub returns the new text and the number of replacements, and select(2, ...) picks that
    // number. With no arguments given, all 1000 letters b arrive as false.
    EXPECT_EQ(EvalLua("select(2, string.gsub(fired[1], 'boolean:false', ''))"), "1000");
}

TEST_F(TimerTest, MissingOrFailingFunctionsDoNotStopTheTimer) {
    // Trace lines are switched off so that the empty log checked below means that the missing
    // function was passed over silently.
    SetDebug(false);
    ASSERT_EQ(EvalLua("CreateTimer('NoSuchFunction', 10, 'i', 1)"), "0");
    ASSERT_EQ(RunLua("function Broken(id) error('timer ' .. id .. ' broke') end"), "");
    ASSERT_EQ(EvalLua("CreateTimer('Broken', 10, '')"), "1");
    CallTimerFunction(0);
    EXPECT_EQ(LogText(), "");
    CallTimerFunction(1);
    EXPECT_NE(LogText().find("[ERROR] Gamemode error in Broken: test:1: timer 1 broke"), std::string::npos);
    EXPECT_TRUE(timerPool[0].used);
    EXPECT_TRUE(timerPool[1].used);
    CallTimerFunction(7);  // a free slot
    // Record was never named by a timer here, so its table has to stay empty.
    EXPECT_EQ(EvalLua("#fired"), "0");
}

TEST_F(TimerTest, FunctionMayReplaceItsOwnTimerWhileRunning) {
    // The running function frees its own slot and fills it again with a long name and a long text,
    // so the record changes while its call is still in progress. The name and arguments of that
    // call must not depend on the record any more.
    ASSERT_EQ(RunLua("function Once(id, text)\n"
                     "  RemoveTimer(id)\n"
                     "  replaced = CreateTimer(string.rep('Q', 64), 5, 't', string.rep('y', 64))\n"
                     "  collectgarbage()\n"
                     "  error('after ' .. text)\n"
                     "end"),
              "");
    ASSERT_EQ(EvalLua("CreateTimer('Once', 1, 't', 'first')"), "0");
    CallTimerFunction(0);
    EXPECT_EQ(EvalLua("replaced"), "0");
    EXPECT_EQ(timerPool[0].functionName, std::string(64, 'Q'));
    // The error is still reported under the old name Once and with the old text, although slot 0
    // already holds the new timer.
    EXPECT_NE(LogText().find("Gamemode error in Once: test:5: after first"), std::string::npos);
}

}  // namespace
