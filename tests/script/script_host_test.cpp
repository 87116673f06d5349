// The conventions every script function shares: readings, tests, trace lines, results, sends,
// and the protected calls into the gamemode.

#include <cmath>
#include <fstream>

#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

// The starting -1 and "unread" differ from the 0 and empty text a missing argument gives, so a
// probe that did not run is noticed.
struct Readings {
    int32_t integer = -1;
    float number = -1.0f;
    std::string text = "unread";
    bool boolean = false;
};

// The probes are plain C functions that Lua calls, with no access to the fixture, so they leave
// their findings in these two variables. SetUp resets both.
Readings lastReadings;
bool probeActed = false;

// Reads the same argument in four ways within one call and returns no values to Lua.
int ReadProbe(lua_State* L) {
    const int n = BeginScriptCall(L, "ReadProbe");
    lastReadings.integer = ReadInteger(L, 1);
    lastReadings.number = ReadNumber(L, 1);
    lastReadings.text = ReadText(L, 1);
    lastReadings.boolean = ReadBoolean(L, 1);
    return ReturnNothing(L, n);
}

// The three tests on the id in argument 1: joined, slot, vehicle in use.
int TestProbe(lua_State* L) {
    const int n = BeginScriptCall(L, "TestProbe");
    // The id is kept in 64 bits so that a value such as 2^32 reaches the tests whole. It has to be
    // read before the arguments are removed.
    const int64_t id = ReadId(L, 1);
    RemoveArguments(L, n);
    lua_pushboolean(L, IsPlayerJoined(id));
    lua_pushboolean(L, IsPlayerSlotUsed(id));
    lua_pushboolean(L, IsInUse(vehiclePool, id));
    return 3;
}

int CheckProbe(lua_State* L) {
    const int n = BeginScriptCall(L, "CheckProbe");
    // On a bad argument this raises a Lua error and does not return, so probeActed stays false.
    // That is how the test sees that the function stopped.
    CheckIntegerArgument(L);
    probeActed = true;
    return ReturnNothing(L, n);
}

// Gives back argument 1 as text after the arguments are gone and a full collection ran.
int TextProbe(lua_State* L) {
    const int n = BeginScriptCall(L, "TextProbe");
    // The std::string owns its characters, so they survive the removal and the collection. The
    // arguments are already gone when ReturnText is called, hence its count of 0.
    const std::string text = ReadText(L, 1);
    RemoveArguments(L, n);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return ReturnText(L, 0, text);
}

int NumberProbe(lua_State* L) {
    const int n = BeginScriptCall(L, "NumberProbe");
    // The argument is read while the call is being prepared, before ReturnNumber takes the n
    // arguments off the stack. The two probes below rely on the same order.
    return ReturnNumber(L, n, ReadNumber(L, 1));
}

int IntegerProbe(lua_State* L) {
    const int n = BeginScriptCall(L, "IntegerProbe");
    return ReturnInteger(L, n, ReadInteger(L, 1));
}

int BooleanProbe(lua_State* L) {
    const int n = BeginScriptCall(L, "BooleanProbe");
    return ReturnBoolean(L, n, ReadBoolean(L, 1));
}

class ScriptHostTest : public ScriptTest {
protected:
    void SetUp() override {
        // The base class creates scriptState, so it has to run before the probes can be
        // registered.
        ScriptTest::SetUp();
        lua_register(scriptState, "ReadProbe", ReadProbe);
        lua_register(scriptState, "TestProbe", TestProbe);
        lua_register(scriptState, "CheckProbe", CheckProbe);
        lua_register(scriptState, "TextProbe", TextProbe);
        lua_register(scriptState, "NumberProbe", NumberProbe);
        lua_register(scriptState, "IntegerProbe", IntegerProbe);
        lua_register(scriptState, "BooleanProbe", BooleanProbe);
        lastReadings = {};
        probeActed = false;
    }
};

TEST_F(ScriptHostTest, FourReadingsOfAnArgument) {
    struct Case {
        const char* argument;
        int32_t integer;
        float number;
        const char* text;
        bool boolean;
    };
    // 3.0 has an exact integer value and converts, while 50.5 has none and gives 0. Booleans and
    // tables have no text or number form here and read as empty and 0. Hexadecimal text converts
    // to 16, yet its text reading stays "0x10". As booleans, only nil, false and a missing
    // argument are false.
    const Case cases[] = {
        {"50.5", 0, 50.5f, "50.5", true},   // a fraction read as an integer gives 0
        {"'5'", 5, 5.0f, "5", true},        // numeric text converts
        {"", 0, 0.0f, "", false},           // a missing argument reads as nil
        {"nil", 0, 0.0f, "", false},
        {"3.0", 3, 3.0f, "3.0", true},
        {"7", 7, 7.0f, "7", true},
        {"'abc'", 0, 0.0f, "abc", true},
        {"true", 0, 0.0f, "", true},
        {"false", 0, 0.0f, "", false},
        {"0", 0, 0.0f, "0", true},          // 0 is true as a boolean
        {"'0x10'", 16, 16.0f, "0x10", true},
        {"0.1", 0, 0.1f, "0.1", true},
        {"{}", 0, 0.0f, "", true},
        {"1e300", 0, HUGE_VALF, "1e+300", true},  // beyond the float range saturates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ASSERT_EQ(RunLua(std::string("ReadProbe(") + c.argument + ")"), "");
        EXPECT_EQ(lastReadings.integer, c.integer);
        EXPECT_EQ(lastReadings.number, c.number);
        EXPECT_EQ(lastReadings.text, c.text);
        EXPECT_EQ(lastReadings.boolean, c.boolean);
    }
}

TEST_F(ScriptHostTest, TestsFailForFreeSlotsAndIdsOutsideThePools) {
    // Player 0 passes both player tests and player 1 only the slot test. Vehicle 0 is in use, so
    // id 0 is the one id for which all three results are true.
    playerPool[0].used = playerPool[0].joined = true;
    playerPool[1].used = true;  // has a slot, has not sent "PlayerConnect" yet
    vehiclePool[0].used = true;
    vehiclePool[120].used = true;  // a record that is never handed out
    struct Case {
        const char* id;
        const char* joinedSlotVehicle;
    };
    // The large ids are picked so that a cut to 32 bits would hit a used record: 4294967296 would
    // become 0, and 4294967297 would become 1, which has a slot. 1e20 is beyond the 64-bit limit
    // of about 9.2e18 and must fail instead of falling back to 0. 0.5 does read as 0 and so names
    // player 0.
    const Case cases[] = {
        {"0", "true true true"},
        {"1", "false true false"},
        {"2", "false false false"},
        {"120", "false false false"},
        {"-1", "false false false"},
        {"100", "false false false"},
        {"4294967296", "false false false"},  // 2^32 must not wrap onto 0
        {"4294967297", "false false false"},
        {"-4294967296", "false false false"},
        {"4294967296.0", "false false false"},
        {"1e20", "false false false"},  // beyond even a Lua integer: no read as 0
        {"-1e20", "false false false"},
        {"'1e20'", "false false false"},
        {"'0'", "true true true"},
        {"0.5", "true true true"},  // reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // EvalLua gives back one value, so the three results are joined into one text. The extra
        // parentheses cut the first call to its first result. select gives everything from the
        // second or third result on, of which tostring uses the first.
        EXPECT_EQ(EvalLua(std::string("table.concat({tostring((TestProbe(") + c.id + "))), tostring(select(2, TestProbe(" +
                          c.id + "))), tostring(select(3, TestProbe(" + c.id + ")))}, ' ')"),
                  c.joinedSlotVehicle);
    }
}

TEST_F(ScriptHostTest, IntegerCheckRaisesItsErrorAndStops) {
    struct Case {
        const char* argument;
        const char* outcome;
    };
    // The check wants an actual Lua integer. The float 1.0 and the text '1' are refused, although
    // ReadInteger would convert both. On success CheckProbe returns nothing, so the second value
    // from pcall is nil.
    const Case cases[] = {
        {"1", "true nil"},
        {"-7", "true nil"},
        {"1.0", "false Incorrect argument to 'playerid'"},
        {"'1'", "false Incorrect argument to 'playerid'"},
        {"nil", "false Incorrect argument to 'playerid'"},
        {"", "false Incorrect argument to 'playerid'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        probeActed = false;
        // An empty case leaves out the comma as well, giving pcall(CheckProbe) with no argument at
        // all, which differs from passing nil. The function wrapper turns the two statements into
        // the single expression EvalLua needs. The expected message is compared whole, so it must
        // carry no "test:1:" position.
        const std::string outcome =
            EvalLua(std::string("(function() local ok, e = pcall(CheckProbe") + (*c.argument ? ", " : "") +
                    c.argument + ") return tostring(ok) .. ' ' .. tostring(e) end)()");
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(probeActed, std::string(c.outcome).starts_with("true"));
    }
}

TEST_F(ScriptHostTest, TraceLinesFollowTheDebugSetting) {
    struct Case {
        const char* scriptName;
        int argumentCount;
        const char* line;  // empty: no line at all
    };
    // Three kinds of function are covered: those that log a name and a count, sometimes under
    // another name than the script's; the three that log no count, even when given arguments; and
    // those that log nothing.
    const Case cases[] = {
        {"SetPlayerHealth", 2, "[Debug] SetPlayerHealth() was called with 2 arguments "},
        {"SetPlayerHealth", 0, "[Debug] SetPlayerHealth() was called with 0 arguments "},
        {"SetPlayerName", 1, "[Debug] SetPlayerUsername() was called with 1 arguments "},
        {"SetPlayerModel", 2, "[Debug] SetPlayerModelID() was called with 2 arguments "},
        {"SetPlayerModelID", 2, "[Debug] SetPlayerModelID() was called with 2 arguments "},
        {"SetPlayerControllable", 2, "[Debug] SetPlayerControlable() was called with 2 arguments "},
        {"GetPlayerHeadOverlays", 1, "[Debug] GetPedHeadOverlay() was called with 1 arguments "},
        {"GetVehicleHeading", 1, "[Debug] GetVehiclePos() was called with 1 arguments "},
        {"SetObjectLod", 2, "[Debug] SetObjectLodDistance() was called with 2 arguments "},
        {"AttachEntityToEntity", 12, "[Debug] AttachToEntity() was called with 12 arguments "},
        {"GetPlayerPoolSize", 0, "[Debug] GetPlayerPoolSize() was called"},
        {"GetMaxPlayers", 3, "[Debug] GetMaxPlayers() was called"},
        {"GetPlayerCount", 0, "[Debug] GetPlayerCount() was called"},
        {"print", 2, ""},
        {"CreateBlip", 5, ""},
        {"SetBlipName", 2, ""},
        {"IsDefaultBlipRemovedFromPlayer", 1, ""},
        {"ShowCheckpointForPlayer", 2, ""},
        {"HideCheckpointForPlayer", 2, ""},
    };
    for (bool debug : {true, false}) {
        SetDebug(debug);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.scriptName) + (debug ? " with debug" : " without debug"));
            ClearLog();
            // BeginScriptCall is called directly and not from Lua, so these nils stand in for the
            // arguments on an otherwise empty stack. It must return their count whether or not a
            // line is written, and lua_settop clears them again for the next case.
            for (int i = 0; i < c.argumentCount; ++i) lua_pushnil(scriptState);
            EXPECT_EQ(BeginScriptCall(scriptState, c.scriptName), c.argumentCount);
            lua_settop(scriptState, 0);
            const std::vector<std::string> expected =
                debug && *c.line != '\0' ? std::vector<std::string>{c.line} : std::vector<std::string>{};
            EXPECT_EQ(LogLines(), expected);
        }
    }
}

TEST_F(ScriptHostTest, ResultsAreWhatIsPushedAfterTheArgumentsGo) {
    // Arguments left under the result would be handed back to the script as extra values, so the
    // number of results is checked as well as the value.
    EXPECT_EQ(EvalLua("select('#', IntegerProbe(5, 6, 7))"), "1");
    EXPECT_EQ(EvalLua("math.type(IntegerProbe(5, 6, 7))"), "integer");
    EXPECT_EQ(EvalLua("IntegerProbe(5, 6, 7)"), "5");
    EXPECT_EQ(EvalLua("select('#', ReadProbe(1, 2))"), "0");
    // A float result carries the float's exact value.
    EXPECT_EQ(EvalLua("string.format('%.25g', NumberProbe(1.1))"), "1.10000002384185791015625");
    EXPECT_EQ(EvalLua("math.type(NumberProbe(2))"), "float");
    EXPECT_EQ(EvalLua("BooleanProbe(0)"), "true");
    EXPECT_EQ(EvalLua("BooleanProbe()"), "false");
    // The text outlives the arguments and a collection; a number comes back in Lua's text form.
    EXPECT_EQ(EvalLua("TextProbe(string.rep('ab', 300) .. os.time()) == string.rep('ab', 300) .. os.time()"), "true");
    EXPECT_EQ(EvalLua("TextProbe(3.5, 'x')"), "3.5");
    // The zero byte in the middle must not end the text, so its length has to travel with it. A
    // plain C string would give 1.
    EXPECT_EQ(EvalLua("#TextProbe('a\\0b')"), "3");
}

// The lookup goes by the id stored in the record, not by its index: id 7 is found in record 1.
// Records 1 and 5 both carry 7, and the lower index wins with guid 70. An id that no record
// carries gives the unassigned guid.
TEST_F(ScriptHostTest, GuidByIdTakesTheFirstRecordCarryingTheId) {
    playerPool[3].id = 3;
    playerPool[3].guid = net::Guid{42};
    playerPool[1].id = 7;
    playerPool[1].guid = net::Guid{70};
    playerPool[5].id = 7;
    playerPool[5].guid = net::Guid{75};
    struct Case {
        int32_t id;
        net::Guid guid;
    };
    const Case cases[] = {{3, net::Guid{42}}, {7, net::Guid{70}}, {4, net::UNASSIGNED_GUID}, {-5, net::UNASSIGNED_GUID}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetPlayerGuidById(c.id), c.guid);
    }
}

TEST_F(ScriptHostTest, SendsGoThroughTheInstalledSender) {
    playerPool[3].id = 3;
    playerPool[3].guid = net::Guid{42};
    BitStream money3;
    WriteRpcPayload(money3, rpc::SetPlayerMoney{.player = 3, .money = 250});
    SendRpc("SetPlayerMoney", money3, rpc::SetPlayerMoney::info.priority, rpc::SetPlayerMoney::info.reliability,
            ToPlayer(3));
    // A player without a record has no guid to send to, so the call is dropped. That is why only
    // two of the three sends are recorded below.
    SendRpc("SetPlayerMoney", money3, net::HIGH_PRIORITY, net::RELIABLE, ToPlayer(4));  // no record carries 4
    BitStream payload;
    payload.WriteInt32(9);
    SendRpc("SetWeather", payload, net::LOW_PRIORITY, net::RELIABLE_ORDERED, ToAllClients());

    ASSERT_EQ(Sent().size(), 2u);
    const SentCall& money = Sent()[0];
    EXPECT_EQ(money.name, "SetPlayerMoney");
    EXPECT_EQ(money.priority, rpc::SetPlayerMoney::info.priority);
    EXPECT_EQ(money.reliability, rpc::SetPlayerMoney::info.reliability);
    EXPECT_EQ(money.target.recipient.guid, net::Guid{42});
    // The recipient is named by its guid alone and the address is left unassigned.
    EXPECT_FALSE(money.target.recipient.address.IsAssigned());
    EXPECT_FALSE(money.target.broadcast);
    BitStream reader(money.payload.data(), money.payload.size());
    rpc::SetPlayerMoney decoded;
    ASSERT_TRUE(ReadRpcPayload(reader, decoded));
    EXPECT_EQ(decoded.player, 3);
    EXPECT_EQ(decoded.money, 250);

    const SentCall& weather = Sent()[1];
    EXPECT_EQ(weather.name, "SetWeather");
    EXPECT_EQ(weather.priority, net::LOW_PRIORITY);
    EXPECT_TRUE(weather.target.broadcast);
    EXPECT_TRUE(weather.target.recipient.IsUndefined());
    // WriteInt32 puts the highest byte first, so 9 becomes 0, 0, 0, 9. The payload passes through
    // SendRpc unchanged.
    EXPECT_EQ(weather.payload, (std::vector<uint8_t>{0, 0, 0, 9}));
}

TEST_F(ScriptHostTest, GamemodeFailuresAreLoggedAndCountAsZero) {
    // Boom raises text, which Lua prefixes with chunk and line as "test:1:". Table raises a value
    // with no text form, so the log has to describe its type instead.
    ASSERT_EQ(RunLua("function Boom() error('kaboom') end\n"
                     "function Table() error({}) end\n"
                     "NotAFunction = 5\n"
                     "function Fine(a, b) return a + b end"),
              "");
    // With trace lines off, the cases that expect no log can compare the whole text with an empty
    // string.
    SetDebug(false);
    lua_pushinteger(scriptState, 77);  // whatever the caller had on the stack stays
    struct Case {
        const char* name;
        int32_t result;
        const char* logged;  // empty: nothing is logged
    };
    // A handler that is not defined gives 0 without a word, since a gamemode need not have them
    // all. A global of that name that is not a function is logged as an error. Fine returns 2 + 3,
    // so its 5 shows that the arguments arrive and the result comes back.
    const Case cases[] = {
        {"Boom", 0, "[ERROR] Gamemode error in Boom: test:1: kaboom"},
        {"Table", 0, "[ERROR] Gamemode error in Table: (error object is a table value)"},
        {"NotAFunction", 0, "attempt to call a number value"},
        {"Undefined", 0, ""},
        {"Fine", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        EXPECT_EQ(CallGamemode(c.name, {int32_t{2}, int32_t{3}}), c.result);
        const std::string log = LogText();
        if (*c.logged == '\0') {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            EXPECT_NE(log.find("stack traceback:"), std::string::npos) << log;
        }
        // Only the 77 may remain, after failed calls too. Anything left behind would pile up on
        // the stack with each event.
        EXPECT_EQ(lua_gettop(scriptState), 1);
    }
    EXPECT_EQ(lua_tointeger(scriptState, 1), 77);
}

TEST_F(ScriptHostTest, StrictGlobalsDoNotEndTheServer) {
    // With this metatable the mere lookup of a missing handler raises an error. The lookup must
    // therefore happen inside the protected call, because an error raised outside one makes Lua
    // end the process.
    ASSERT_EQ(RunLua("setmetatable(_G, {__index = function(_, name) error('undefined global ' .. name) end})"), "");
    EXPECT_EQ(CallGamemode("OnPlayerConnect", {int32_t{1}}), 0);
    EXPECT_NE(LogText().find("undefined global OnPlayerConnect"), std::string::npos);
}

TEST_F(ScriptHostTest, NoStateNoCall) {
    // TearDown calls CloseScriptState again after this, so closing has to work when there is no
    // state.
    CloseScriptState();
    EXPECT_EQ(CallGamemode("Anything", {}), 0);
}

class GamemodeLoadTest : public ScriptTest {
protected:
    // The relative path ends up in the test's temporary folder, which SetUp made the working
    // folder. The stream is a temporary and closes at the end of its statement, so the file is
    // complete before LoadGamemode reads it.
    void WriteGamemode(const std::string& name, const std::string& source) {
        std::filesystem::create_directories("gamemodes");
        std::ofstream("gamemodes/" + name + ".lua") << source;
    }
};

TEST_F(GamemodeLoadTest, FailuresAreLoggedWithLuasMessage) {
    WriteGamemode("syntax", "function OnGameModeInit(\n");
    WriteGamemode("raises", "x = 1\nerror('no start')\n");
    struct Case {
        const char* path;
        const char* logged;
    };
    // The syntax error is reported on the second line because the parser reaches the end of the
    // file after the line break. The double slash of the given path is repeated in the messages as
    // it stands.
    const Case cases[] = {
        {"gamemodes//missing.lua", "[ERROR] The gamemode could not be loaded: cannot open gamemodes//missing.lua"},
        {"gamemodes//syntax.lua", "[ERROR] The gamemode could not be loaded: gamemodes//syntax.lua:2:"},
        {"gamemodes//raises.lua", "[ERROR] The gamemode failed while starting: gamemodes//raises.lua:2: no start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ClearLog();
        EXPECT_FALSE(LoadGamemode(c.path));
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << LogText();
        // A failed load must take its error message off the stack again.
        EXPECT_EQ(lua_gettop(scriptState), 0);
    }
    // What ran before the error stays.
    EXPECT_EQ(EvalLua("x"), "1");
}

TEST_F(GamemodeLoadTest, MainChunkSeesEveryScriptFunction) {
    WriteGamemode("good", "print('loading')\n"
                          "started = CreateTimer('Tick', 100, '')\n"
                          "function OnGameModeInit() return 1 end\n"
                          "return 1, 2, 3\n");
    // The chunk calls print and CreateTimer while it is being loaded, which works only because
    // registration came first. Its three return values are dropped, as the empty stack shows.
    EXPECT_TRUE(LoadGamemode("gamemodes//good.lua"));
    EXPECT_EQ(lua_gettop(scriptState), 0);
    // The first timer gets id 0, and the same number is its index in timerPool.
    EXPECT_EQ(EvalLua("started"), "0");
    EXPECT_TRUE(timerPool[0].used);
    EXPECT_NE(LogText().find("[INFO] loading"), std::string::npos);
}

}  // namespace
