// The seventeen callbacks: what the gamemode receives, what it answers and what is traced.

#include <functional>

#include "script/callbacks.h"
#include "script_fixture.h"

namespace {

// One call with fixed arguments and what it must lead to on both sides, in the gamemode and in the
// log.
struct CallbackCase {
    const char* name;
    std::function<int32_t()> invoke;
    const char* received;  // the gamemode function's arguments as Lua text
    const char* trace;     // empty: no trace line
};

std::vector<CallbackCase> AllCallbacks() {
    lua_State* const L = nullptr;  // the callbacks act on the one script state whatever they are given
    // Most of the traces repeat the arguments in their order, but the checkpoint callbacks pass
    // 3,7 and trace 7 - 3. The vehicle callbacks trace the first two of their three arguments, and
    // OnPlayerUpdate leaves no trace.
    return {
        {"OnGameModeInit", [=] { return OnGameModeInit(L); }, "", "OnGameModeInit() was called."},
        {"OnGameModeExit", [=] { return OnGameModeExit(L); }, "", "OnGameModeExit() was called."},
        {"OnPlayerConnect", [=] { return OnPlayerConnect(L, 4); }, "4", "OnPlayerConnect() was called on player 4"},
        {"OnPlayerDisconnect", [=] { return OnPlayerDisconnect(L, 4, 2); }, "4,2",
         "OnPlayerDisconnect() was called on player 4 for reason 2"},
        {"OnPlayerSpawn", [=] { return OnPlayerSpawn(L, 5); }, "5", "OnPlayerSpawn() was called with 5"},
        {"OnPlayerDeath", [=] { return OnPlayerDeath(L, 6); }, "6", "OnPlayerDeath() was called with 6"},
        {"OnPlayerUpdate", [=] { return OnPlayerUpdate(L, 7); }, "7", ""},
        {"OnPlayerMessage", [=] { return OnPlayerMessage(L, 8, "hello there"); }, "8,hello there",
         "OnPlayerMessage() was called with 8"},
        {"OnPlayerCommand", [=] { return OnPlayerCommand(L, 9, "/kill me"); }, "9,/kill me",
         "OnPlayerCommand() was called with 9"},
        {"OnPlayerEnterVehicle", [=] { return OnPlayerEnterVehicle(L, 1, 20, -1); }, "1,20,-1",
         "OnPlayerEnterVehicle() was called with 1 | 20"},
        {"OnPlayerExitVehicle", [=] { return OnPlayerExitVehicle(L, 2, 21, 0); }, "2,21,0",
         "OnPlayerExitVehicle() was called with 2 | 21"},
        {"OnPlayerPickUpPickup", [=] { return OnPlayerPickUpPickup(L, 3, 30); }, "3,30",
         "OnPlayerPickUpPickup() was called with 3 - 30"},
        {"OnPlayerEnterCheckpoint", [=] { return OnPlayerEnterCheckpoint(L, 3, 7); }, "3,7",
         "OnPlayerEnterCheckpoint() was called with 7 - 3"},
        {"OnPlayerExitCheckpoint", [=] { return OnPlayerExitCheckpoint(L, 3, 7); }, "3,7",
         "OnPlayerExitCheckpoint() was called with 7 - 3"},
        {"OnPlayerEnteringVehicle", [=] { return OnPlayerEnteringVehicle(L, 11, 40, 1); }, "11,40,1",
         "OnPlayerEnteringVehicle() was called with 11 - 40"},
        {"OnPlayerExitingVehicle", [=] { return OnPlayerExitingVehicle(L, 12, 41, 2); }, "12,41,2",
         "OnPlayerExitingVehicle() was called with 12 - 41"},
        {"OnVehicleRespawn", [=] { return OnVehicleRespawn(L, 99); }, "99", "OnVehicleRespawn() was called with 99"},
    };
}

// Holds a C++ text while its check raises, so the unwinding must free it.
int CheckedProbe(lua_State* L) {
    const int n = BeginScriptCall(L, "CheckedProbe");
    // 200 characters are too many for the string's inner buffer, so the text sits on the heap and
    // would leak if the error skipped its destructor.
    const std::string held(200, 'x');
    CheckIntegerArgument(L);
    return ReturnText(L, n, held);
}

class CallbacksTest : public ScriptTest {
protected:
    // Defines every callback to record its arguments (with their Lua types) and return `result`.
    void DefineRecordingCallbacks(const std::string& result) {
        std::string source = "received = {}\n";
        for (const CallbackCase& c : AllCallbacks()) {
            // Taking "..." instead of named parameters shows how many arguments really came, nil
            // ones included. The extra parentheses around select cut its results to the first, the
            // argument at i.
            source += std::string("function ") + c.name +
                      "(...)\n"
                      "  local texts = {}\n"
                      "  for i = 1, select('#', ...) do texts[i] = tostring((select(i, ...))) end\n"
                      "  received[#received + 1] = table.concat(texts, ',')\n"
                      "  return " +
                      result + "\nend\n";
        }
        // RunLua gives back the error text, so an empty one means that the definitions were taken.
        ASSERT_EQ(RunLua(source), "");
    }
};

TEST_F(CallbacksTest, EachCallbackPassesItsArgumentsAndTraces) {
    DefineRecordingCallbacks("1");
    // Raised before it is used, because Lua tables count from 1: the third case, OnPlayerConnect,
    // is found in received[3].
    int index = 0;
    for (const CallbackCase& c : AllCallbacks()) {
        SCOPED_TRACE(c.name);
        // Leaves just this callback's lines for the comparison below.
        ClearLog();
        EXPECT_EQ(c.invoke(), 1);
        ++index;
        EXPECT_EQ(EvalLua("received[" + std::to_string(index) + "]"), c.received);
        // An empty trace means that the log must stay empty; otherwise exactly one line with the
        // debug prefix is expected.
        const std::vector<std::string> expected =
            *c.trace == '\0' ? std::vector<std::string>{} : std::vector<std::string>{std::string("[Debug] ") + c.trace};
        EXPECT_EQ(LogLines(), expected);
    }
}

TEST_F(CallbacksTest, NothingIsTracedWithoutDebug) {
    DefineRecordingCallbacks("0");
    SetDebug(false);
    for (const CallbackCase& c : AllCallbacks()) c.invoke();
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

TEST_F(CallbacksTest, ResultsThatAreNoIntegerCountAsZero) {
    struct Case {
        const char* body;
        int32_t result;
    };
    // What counts is whether the first result can be turned into an integer without loss: 2.0 and
    // '1' can, 1.5, 'yes' and true cannot. A second result is ignored, and no result at all gives
    // 0.
    const Case cases[] = {
        {"return 1", 1},
        {"return true", 0},
        {"return nil", 0},
        {"", 0},
        {"return 1.5", 0},
        {"return 2.0", 2},
        {"return '1'", 1},
        {"return 'yes'", 0},
        {"return -3", -3},
        {"return 1, 2", 1},
        {"return {}", 0},
        {"return 4294967297", 0},  // outside 32 bits: no wrap onto 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(RunLua(std::string("function OnPlayerCommand(playerid, text) ") + c.body + " end"), "");
        EXPECT_EQ(OnPlayerCommand(scriptState, 0, "/x"), c.result);
        // A callback must clean up after itself, or each call would leave the Lua stack a little
        // fuller.
        EXPECT_EQ(lua_gettop(scriptState), 0);
    }
}

TEST_F(CallbacksTest, MissingTextReachesTheGamemodeAsNil) {
    // The type is kept in a global because the callback's own result can carry just an integer.
    ASSERT_EQ(RunLua("function OnPlayerMessage(playerid, text) got = type(text) return 1 end"), "");
    EXPECT_EQ(OnPlayerMessage(scriptState, 0, nullptr), 1);
    EXPECT_EQ(EvalLua("got"), "nil");
}

TEST_F(CallbacksTest, UndefinedOrFailingCallbacksGiveZeroAndTheStateGoesOn) {
    SetDebug(false);
    // A callback that the gamemode does not define is no error: it gives 0 and writes nothing,
    // where a failing one gives 0 and is logged.
    EXPECT_EQ(OnPlayerSpawn(scriptState, 1), 0);
    EXPECT_EQ(LogText(), "");

    ASSERT_EQ(RunLua("function OnPlayerSpawn(playerid) error('spawn broke for ' .. playerid) end"), "");
    EXPECT_EQ(OnPlayerSpawn(scriptState, 1), 0);
    const std::string log = LogText();
    // The message names the callback, the chunk with its line and the raised text; the next check
    // wants the stack trace too.
    EXPECT_NE(log.find("[ERROR] Gamemode error in OnPlayerSpawn: test:1: spawn broke for 1"), std::string::npos) << log;
    EXPECT_NE(log.find("in function 'OnPlayerSpawn'"), std::string::npos) << log;

    // The integer check's error unwinds through the script function and ends only the callback.
    lua_register(scriptState, "CheckedProbe", CheckedProbe);
    // The check refuses 1.0 although its value is whole, unlike a callback's result, where 2.0
    // counts as 2. The global is set after the call, so it stays nil if the error ended the
    // callback there.
    ASSERT_EQ(RunLua("function OnPlayerDeath(playerid) CheckedProbe(1.0) reached = true end"), "");
    ClearLog();
    EXPECT_EQ(OnPlayerDeath(scriptState, 1), 0);
    EXPECT_EQ(EvalLua("reached"), "nil");
    EXPECT_NE(LogText().find("Gamemode error in OnPlayerDeath: Incorrect argument to 'playerid'"), std::string::npos);
    // The definition from before still runs and fails with the new player's number, so the earlier
    // errors have not harmed the state.
    EXPECT_EQ(OnPlayerSpawn(scriptState, 2), 0);
    EXPECT_NE(LogText().find("spawn broke for 2"), std::string::npos);
}

TEST_F(CallbacksTest, FailingFinalizerDoesNotEndTheServer) {
    SetDebug(false);
    // The collector runs a step at nearly every allocation, so the finalizer runs inside a callback.
    ASSERT_EQ(RunLua("collectgarbage('setpause', 0)\n"
                     "collectgarbage('setstepmul', 1000)\n"
                     "setmetatable({}, {__gc = function() error('finalizer broke') end})\n"
                     "function OnPlayerMessage(playerid, text) return 1 end"),
              "");
    // Each call hands Lua a fresh text of 100 characters, and these allocations drive the
    // collector until it reaches the table, which nothing refers to.
    for (int i = 0; i < 200; ++i) OnPlayerMessage(scriptState, 0, std::string(100, 'm').c_str());
    // The finalizer's error must end up in the log and must not escape from the callback it
    // happened to run in.
    EXPECT_NE(LogText().find("finalizer broke"), std::string::npos);
    EXPECT_EQ(lua_gettop(scriptState), 0);
}

// A script function that drops a player runs a callback while the gamemode is inside it.
int DropProbe(lua_State* L) {
    const int n = BeginScriptCall(L, "DropProbe");
    const int32_t playerId = ReadInteger(L, 1);
    // Runs while OnPlayerConnect is still on the Lua stack. Its result is ignored, so a failure
    // inside it does not stop this function.
    OnPlayerDisconnect(L, playerId, 2);
    return ReturnNothing(L, n);
}

TEST_F(CallbacksTest, CallbacksNestInsideScriptFunctions) {
    lua_register(scriptState, "DropProbe", DropProbe);
    // OnPlayerConnect(5) writes "in;" and calls DropProbe, which runs OnPlayerDisconnect(5, 2).
    // That writes "left 5/2;" and raises, but the error ends at the inner callback, so the outer
    // one goes on to "after;" and returns 1.
    ASSERT_EQ(RunLua("log = ''\n"
                     "function OnPlayerDisconnect(playerid, reason) log = log .. 'left ' .. playerid .. '/' .. reason .. ';' "
                     "if reason == 2 then error('inner') end end\n"
                     "function OnPlayerConnect(playerid) log = log .. 'in;' DropProbe(playerid) "
                     "log = log .. 'after;' return 1 end"),
              "");
    EXPECT_EQ(OnPlayerConnect(scriptState, 5), 1);
    EXPECT_EQ(EvalLua("log"), "in;left 5/2;after;");
    EXPECT_NE(LogText().find("Gamemode error in OnPlayerDisconnect"), std::string::npos);
}

}  // namespace
