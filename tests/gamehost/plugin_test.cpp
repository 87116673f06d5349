// The host driving the test plug-in: attach, frames and hand-off, keys, waits, models and exits.

#include <gtest/gtest-spi.h>

#include <vector>

#include "host_fixture.h"
#include "test_plugin_protocol.h"

namespace gamehost_test {
namespace {

using namespace test_plugin;

using gamehost::NativeSignature;
using gamehost::ResultKind;

// The test plug-in's own natives, which the strict host learns before it loads the plug-in.
const NativeSignature protocolNatives[] = {
    {SCENARIO, "scenario", "", ResultKind::Integer},       {PASS, "pass", "I", ResultKind::None},
    {KEY, "key", "IIII", ResultKind::None},                {RETURNED_FROM_WAIT, "returned", "I", ResultKind::None},
    {PACKING, "packing", "IFT", ResultKind::None},         {MODEL, "model", "", ResultKind::Integer},
    {MODEL_LOADED, "model_loaded", "I", ResultKind::None}, {MODEL_GIVEN_UP, "model_given_up", "I", ResultKind::None},
    {DETACHED, "detached", "", ResultKind::None},
};

// The scenario is chosen before the library loads, because the plug-in asks for it while
// attaching. A test then runs frames or sends keys and reads back what the host recorded: each
// marker call carries its frame number and arguments.
class PluginTest : public HostTest {
protected:
    // Declaring comes first so that the strict host does not count the markers as unknown natives.
    // The answer must be set before loadPlugin, which runs the attach entry. A failed assertion
    // leaves just this helper; the calling test goes on.
    void load(Scenario scenario) {
        for (const NativeSignature& native : protocolNatives) host().natives().declare(native);
        host().natives().setAnswer(SCENARIO, scenario);
        ASSERT_TRUE(host().loadPlugin(TEST_PLUGIN_PATH)) << host().loadError();
    }

    // A native called twice in one frame puts that frame in the list twice, so comparing the lists
    // checks the number of calls too.
    std::vector<uint64_t> framesOf(uint64_t hash) {
        std::vector<uint64_t> frames;
        for (const auto& call : host().callsTo(hash)) frames.push_back(call.frame);
        return frames;
    }

    // Each marker of the plug-in as (hash, first argument), in call order.
    std::vector<std::pair<uint64_t, int32_t>> markers() {
        std::vector<std::pair<uint64_t, int32_t>> result;
        // The top 16 bits pick out the plug-in's own natives: 0x7E57000000000001 shifted right by
        // 48 is 0x7E57. SCENARIO is left out because it is the question asked at attach, not a
        // mark of what the script did.
        for (const auto& call : host().calls())
            if ((call.hash >> 48) == 0x7E57 && call.hash != SCENARIO) result.emplace_back(call.hash, call.intArg(0));
        return result;
    }
};

TEST_F(PluginTest, AttachRegistersTheScriptWhichRunsOnePassPerFrame) {
    load(PASSES);
    EXPECT_TRUE(host().attachResult());
    EXPECT_TRUE(host().scriptRegistered());
    EXPECT_EQ(host().keyboardHandlerCount(), 2u);
    EXPECT_TRUE(host().consoleOpen);
    EXPECT_EQ(host().consoleTitle, "Test Plugin Console");
    EXPECT_TRUE(host().callsTo(PASS).empty()) << "the script must not run before the first frame";

    // The return value counts the frames that ran to their end: all four here, but 2 of 10 in the
    // exit test below.
    EXPECT_EQ(host().runFrames(4), 4);
    auto passes = host().callsTo(PASS);
    ASSERT_EQ(passes.size(), 4u);
    for (size_t n = 0; n < passes.size(); ++n) {
        // Each pass ends in scriptWait(0), which gives back one frame, so pass n falls in frame n,
        // counted from 1.
        EXPECT_EQ(passes[n].frame, n + 1);
        EXPECT_EQ(passes[n].intArg(0), static_cast<int32_t>(n + 1));
    }
    EXPECT_EQ(host().passMicroseconds().size(), 4u);
}

TEST_F(PluginTest, WaitDeepInsideACallStackGivesTheFrameBackAndResumesThere) {
    load(DEEP_WAIT);
    host().runFrame();
    // waitDeep(5) calls itself down to depth 0 and waits there, so frame 1 ends before any level
    // has marked its return.
    EXPECT_EQ(markers(), (std::vector<std::pair<uint64_t, int32_t>>{{PASS, 1}}));

    host().runFrame();
    // Frame 2 resumes at the bottom and unwinds through depths 1 to 5. The script then starts pass
    // 2 in the same frame and stops in its next deep wait, so PASS 2 closes the list.
    std::vector<std::pair<uint64_t, int32_t>> expected{{PASS, 1}};
    for (int32_t depth = 1; depth <= 5; ++depth) expected.emplace_back(RETURNED_FROM_WAIT, depth);
    expected.emplace_back(PASS, 2);
    EXPECT_EQ(markers(), expected);
    for (const auto& call : host().callsTo(RETURNED_FROM_WAIT)) EXPECT_EQ(call.frame, 2u);
}

TEST_F(PluginTest, KeyMessagesReachEveryHandlerInRegistrationOrderBetweenFrames) {
    load(PASSES);
    host().runFrame();
    host().keyDown(0x77);
    host().keyRepeat(0x77);
    host().keyUp(0x77);

    struct Seen {
        int32_t handler;
        uint32_t key;
        int32_t wasDownBefore;
        int32_t isUpNow;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const auto& call : host().callsTo(KEY)) {
        seen.push_back({call.intArg(0), static_cast<uint32_t>(call.intArg(1)), call.intArg(2), call.intArg(3)});
        // Frame 1 is over and frame 2 has not begun, so calls made by the handlers still carry the
        // number 1.
        EXPECT_EQ(call.frame, 1u);
    }
    // Both handlers hear one message before the next goes out. Press, repeat and release differ in
    // the last two values: 0 0, then 1 0, then 1 1.
    std::vector<Seen> expected{{1, 0x77, 0, 0}, {2, 0x77, 0, 0}, {1, 0x77, 1, 0},
                               {2, 0x77, 1, 0}, {1, 0x77, 1, 1}, {2, 0x77, 1, 1}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(host().keyHeld(0x77));
}

TEST_F(PluginTest, WaitInsideAKeyboardHandlerReturnsAtOnce) {
    load(PASSES);
    host().runFrame();
    host().keyDown('W');
    // The second handler waits before it marks W, so two marks without another frame show that its
    // wait came back by itself.
    EXPECT_EQ(host().callsTo(KEY).size(), 2u);
    host().runFrame();
    EXPECT_EQ(host().callsTo(PASS).size(), 2u) << "the script's own wait is untouched";
}

TEST_F(PluginTest, TimedWaitResumesAtTheFirstFrameAfterItsGameTime) {
    load(TIMED_WAIT);
    // Fifteen frames leave room for a second wait: it runs from 112 to 212 ms, and the first frame
    // past that starts at 14 * 16 = 224 ms, which is frame 15.
    host().runFrames(15);
    // Frames start at 0, 16, 32 ... ms; a wait of 100 ms from 0 ends in the frame at 112 ms.
    EXPECT_EQ(framesOf(PASS), (std::vector<uint64_t>{1, 8, 15}));
    // A time is kept for a frame in which the script ran, not for the twelve it slept through.
    EXPECT_EQ(host().passMicroseconds().size(), 3u);
}

TEST_F(PluginTest, ModelLoadsAfterItsNumberOfFramesWhileTheScriptWaitsEachFrame) {
    constexpr uint32_t model = 0x12345678;
    // The model needs 3 frames after its request. loadModel requests it in frame 1 and polls once
    // a frame, so the poll succeeds in frame 4.
    world().addModel(model, 3);
    host().natives().setAnswer(MODEL, model);
    load(LOAD_MODEL);
    host().runFrames(10);
    EXPECT_EQ(framesOf(MODEL_LOADED), (std::vector<uint64_t>{4}));
    EXPECT_EQ(framesOf(0x98A4EB5D89A0C952), (std::vector<uint64_t>{1, 2, 3, 4}));
    // Pass 1 lasts from frame 1 to frame 4 and the later passes take frames 5 to 10, which makes
    // seven passes in ten frames.
    EXPECT_EQ(framesOf(PASS).size(), 7u) << "passes 2 to 7 follow the load";
}

TEST_F(PluginTest, ModelThatNeverLoadsKeepsTheScriptWaitingInsideItsHandler) {
    constexpr uint32_t model = 0x12345678;
    world().addModel(model, -1);
    host().natives().setAnswer(MODEL, model);
    load(LOAD_MODEL);
    host().runFrames(50);
    EXPECT_TRUE(host().callsTo(MODEL_LOADED).empty());
    // One poll per frame, all from pass 1, which never leaves loadModel.
    EXPECT_EQ(host().callsTo(0x98A4EB5D89A0C952).size(), 50u);
    EXPECT_EQ(host().callsTo(PASS).size(), 1u);
}

TEST_F(PluginTest, UnknownModelIsGivenUpAtOnce) {
    // The model is named in the answer but not added to the world, so loadModel finds it unknown
    // in pass 1.
    host().natives().setAnswer(MODEL, 0x0BADF00D);
    load(LOAD_MODEL);
    host().runFrames(3);
    EXPECT_EQ(framesOf(MODEL_GIVEN_UP), (std::vector<uint64_t>{1}));
    EXPECT_TRUE(host().callsTo(0x963D27A58DF860AC).empty()) << "an unknown model is never requested";
}

TEST_F(PluginTest, ExitInTheScriptEndsTheProcessWithItsMessageBox) {
    load(EXIT_IN_SCRIPT);
    // Frame 3 ends the process midway and is not counted, though its message box and its PASS mark
    // are recorded.
    EXPECT_EQ(host().runFrames(10), 2);
    EXPECT_TRUE(host().ended());
    EXPECT_EQ(host().exitCode(), 7u);
    ASSERT_EQ(host().messageBoxes().size(), 1u);
    EXPECT_EQ(host().messageBoxes()[0].text, "bye");
    EXPECT_EQ(host().messageBoxes()[0].caption, "ERROR");
    EXPECT_EQ(host().messageBoxes()[0].frame, 3u);
    EXPECT_EQ(host().scriptOutcome(), "exited");
    EXPECT_FALSE(host().runFrame());
    EXPECT_EQ(host().callsTo(PASS).size(), 3u);
}

TEST_F(PluginTest, ExitInsideAKeyboardHandlerStopsTheDeliveryAndTheFrames) {
    load(EXIT_ON_KEY_Q);
    host().runFrame();
    // The first handler exits before its mark, and the delivery stops there, so the second handler
    // never gets the key.
    host().keyDown('Q');
    EXPECT_EQ(host().exitCode(), 5u);
    EXPECT_TRUE(host().callsTo(KEY).empty()) << "neither handler marked the key";
    host().keyDown('W');
    EXPECT_TRUE(host().callsTo(KEY).empty()) << "no messages after the process ended";
    EXPECT_FALSE(host().runFrame());
}

TEST_F(PluginTest, ScriptThatThrowsEndsAloneWhileTheProcessGoesOn) {
    load(THROW_IN_SCRIPT);
    EXPECT_EQ(host().runFrames(5), 5);
    EXPECT_EQ(host().scriptOutcome(), "threw: boom");
    EXPECT_FALSE(host().ended());
    // Pass 2 marks itself before it throws, and no third pass follows although three more frames
    // run.
    EXPECT_EQ(host().callsTo(PASS).size(), 2u);
    host().keyDown('A');
    EXPECT_EQ(host().callsTo(KEY).size(), 2u) << "the keyboard handlers still hear keys";
}

TEST_F(PluginTest, PassThatNeverGivesTheFrameBackAbortsWithAMessage) {
    // In this style the child process starts the test program afresh and runs this test from its
    // beginning, instead of going on from a fork of the running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The this-> is needed: inside its own initialiser the plain name options already means the
    // new variable.
    auto options = this->options();
    options.passTimeoutMs = 200;
    // The timeout belongs to the host, so the fixture's host is replaced before the plug-in is
    // loaded into it.
    makeHost(options);
    load(HANG_IN_SCRIPT);
    EXPECT_DEATH(dieLeavingNoFolder([&] { host().runFrame(); }), "kept frame 1 for over 200 ms");
}

struct FailedAttach {
    // This ends up in the name of the generated test, so it holds letters and digits without
    // spaces.
    const char* name;
    // No value makes the plug-in's path request fail, the word default leaves the host's setting
    // alone, and other text is handed over as the path.
    std::optional<std::string> modulePath;
    bool moduleInfoFails;
    Scenario scenario;
    const char* text;
    const char* caption;
    uint32_t code;
};

// GoogleTest finds this function through the namespace of its argument; without it a failing case
// would be shown as raw bytes.
void PrintTo(const FailedAttach& failure, std::ostream* out) { *out << failure.name; }

// WithParamInterface is used because PluginTest already brings the GoogleTest base class, and
// TestWithParam would add a second one.
class FailedAttachTest : public PluginTest, public ::testing::WithParamInterface<FailedAttach> {};

TEST_P(FailedAttachTest, EndsTheProcessInTheEntryWithItsMessageBox) {
    const FailedAttach& failure = GetParam();
    // Both settings must be in place before load, since the entry reads them while it attaches.
    if (failure.modulePath != std::optional<std::string>("default")) host().setOwnModulePath(failure.modulePath);
    host().mainModule().infoFails = failure.moduleInfoFails;
    // An entry that ends the process still counts as loaded: load asserts that loadPlugin returns
    // true.
    load(failure.scenario);
    EXPECT_TRUE(host().ended());
    EXPECT_EQ(host().exitCode(), failure.code);
    ASSERT_EQ(host().messageBoxes().size(), 1u);
    EXPECT_EQ(host().messageBoxes()[0].text, failure.text);
    EXPECT_EQ(host().messageBoxes()[0].caption, failure.caption);
    EXPECT_FALSE(host().scriptRegistered());
    EXPECT_FALSE(host().runFrame());
}

// EmptyPath shares its text with NoModulePath because the plug-in takes a length of 0 for failure.
// PathWithoutSeparator passes that check and stops at the next one. ExitInAttach passes all three
// checks before it exits with its own code.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedAttachTest,
    ::testing::Values(
        FailedAttach{"NoModulePath", std::nullopt, false, PASSES, "GetModuleFileNameA failed", "ERROR", 0},
        FailedAttach{"PathWithoutSeparator", "Drovak.so", false, PASSES, "Unable to parse target module path", "ERROR", 0},
        FailedAttach{"EmptyPath", "", false, PASSES, "GetModuleFileNameA failed", "ERROR", 0},
        FailedAttach{"NoModuleInfo", "default", true, PASSES, "no module info", "FATAL ERROR", 0},
        FailedAttach{"ExitInAttach", "default", false, EXIT_IN_ATTACH, "early", "ERROR", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginTest, ModulePathWithBackslashIsAccepted) {
    host().setOwnModulePath("C:\\Games\\Drovak.so");
    load(PASSES);
    EXPECT_FALSE(host().ended());
    EXPECT_TRUE(host().scriptRegistered());
}

TEST_F(PluginTest, DetachStopsTheWaitingScriptAndCallsTheEntry) {
    load(DEEP_WAIT);
    host().runFrames(2);
    // The script is in the deep wait of pass 2 at this point, with its calls still on the stack.
    host().detachPlugin();
    EXPECT_EQ(host().callsTo(DETACHED).size(), 1u);
    EXPECT_EQ(host().scriptOutcome(), "stopped");
    EXPECT_FALSE(host().scriptRegistered());
    host().runFrame();
    EXPECT_EQ(host().callsTo(PASS).size(), 2u);
    host().detachPlugin();
    EXPECT_EQ(host().callsTo(DETACHED).size(), 1u) << "the entry is told once";
}

TEST_F(PluginTest, TextArgumentsAreCopiedAtCallTimeAndSlotsKeptAsPushed) {
    load(PACKING_PASS);
    host().runFrames(2);
    auto calls = host().callsTo(PACKING);
    ASSERT_EQ(calls.size(), 2u);
    // The -1 fills the low half of its slot and leaves the upper half 0; 1.0f travels as its bit
    // pattern.
    EXPECT_EQ(calls[0].args[0], 0x00000000FFFFFFFFull);
    EXPECT_EQ(calls[0].args[1], 0x000000003F800000ull);
    EXPECT_TRUE(calls[0].known) << "declared by the test";
    EXPECT_EQ(calls[0].text(2), PACKING_TEXT) << "the plug-in overwrote its buffer after the call";
    EXPECT_EQ(calls[0].texts.size(), 1u);
}

TEST_F(PluginTest, StrictHostKeepsEachWrongCallWithItsFrameHashAndCounts) {
    load(WRONG_NATIVES);
    host().runFrames(3);
    // The list must be taken out here, because violations still held when the host ends would fail
    // this test.
    auto violations = host().natives().takeViolations();
    ASSERT_EQ(violations.size(), 3u);
    EXPECT_EQ(violations[0].kind, gamehost::ViolationKind::UnknownHash);
    EXPECT_EQ(violations[0].hash, UNKNOWN_NATIVE);
    EXPECT_EQ(violations[0].frame, 2u);
    EXPECT_EQ(violations[1].kind, gamehost::ViolationKind::ArgumentCount);
    EXPECT_EQ(violations[1].argumentCount, 2u);
    EXPECT_EQ(violations[1].expectedCount, 1u);
    EXPECT_EQ(gamehost::describeViolation(violations[1]),
              "frame 2: native 0x7239B21A38F536BA (entity_exists) called with 2 arguments; it takes 1");
    EXPECT_EQ(violations[2].kind, gamehost::ViolationKind::NoAddress);
    EXPECT_EQ(violations[2].argument, 0u);
    EXPECT_EQ(host().callsTo(0xD24D37CC275948CC).at(0).result[0], 0u) << "the host never read through 8";
}

// The end of a host that holds wrong calls is a failure of the running test, one for each kind
// of call, naming the native and the counts.
TEST_F(PluginTest, StrictHostFailsTheTestOfAnUnknownHashAndOfAWrongArgumentCount) {
    load(WRONG_NATIVES);
    // The wrong calls are made in pass 2 alone, so six frames give the same three failures as
    // three would.
    host().runFrames(6);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The host has to end while the catcher is in place. The closing brace then removes the
        // catcher, so the checks below report to the real test again.
        host_.reset();
    }
    ASSERT_EQ(failures.size(), 3);
    const char* expected[] = {
        "the strict game host saw frame 2: unknown native 0x0123456789ABCDEF called with 1 arguments",
        "the strict game host saw frame 2: native 0x7239B21A38F536BA (entity_exists) called with 2 arguments; it takes 1",
        "(text_hash): argument 0 is a text, pushed as 0x8; that is no address",
    };
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(failures.GetTestPartResult(n).nonfatally_failed());
        std::string message = failures.GetTestPartResult(n).message();
        EXPECT_NE(message.find(expected[n]), std::string::npos) << message;
    }
}

TEST_F(PluginTest, MissingLibraryIsReported) {
    // The host is called directly because load would assert success.
    EXPECT_FALSE(host().loadPlugin((folder_.path() / "missing.so").string()));
    EXPECT_FALSE(host().loadError().empty());
    EXPECT_FALSE(host().scriptRegistered());
    EXPECT_TRUE(host().runFrame());
}

}  // namespace
}  // namespace gamehost_test
