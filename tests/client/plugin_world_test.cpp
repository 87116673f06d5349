// Drovak.so in the headless host without a server: the patches of the game's code at attach
// and before the first pass, the one-time world set-up and what every pass draws and holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "chat_lines.h"
#include "game_host.h"
#include "plugin_asks_the_system.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using gamehost::MainModule;
using Bytes = std::vector<uint8_t>;

// The hashes name calls that the host records. Tests pass one to callsTo and judge the result by
// number of calls, argument slot or frame; kTask is also given to setAnswer to choose what the
// plug-in is told.
constexpr uint64_t kStopScript = 0x9DC711BC69C548DF;
constexpr uint64_t kReleaseScript = 0x4C68DDDDF0097317;
constexpr uint64_t kRegisterDoor = 0xF82D8F1926A02C3D;
constexpr uint64_t kDoorKey = 0x933D6A9EEC1BACD0;
constexpr uint64_t kParkPed = 0x239A3351AC1DA385;
constexpr uint64_t kFreeze = 0x428CA6DBD1094446;
constexpr uint64_t kInvincible = 0x239528EACDC3E7DE;
constexpr uint64_t kTask = 0xB0760331C7AA4155;
constexpr uint32_t kF7 = 0x76;

// Serves both as the bytes a test puts into the module and as the bytes it expects to find
// afterwards. Its size also sets how much is blanked when a test hides the sequence.
const Bytes kStartupJump = {0x72, 0x1F, 0xE8, 0x11, 0x22, 0x33, 0x44, 0x8B, 0x0D};
const Bytes kRevealMap = {0x40, 0x8A, 0x35, 0x11, 0x22, 0x33, 0x44, 0x84, 0xC0, 0x74, 0x05, 0x45, 0x84, 0xFF};
// These are the twelve bytes the pattern checks, while the patch overwrites 24. Tests place the
// sequence close to the image's end to tell the two lengths apart.
const Bytes kNopSequence = {0x48, 0x85, 0xC0, 0x0F, 0x84, 0x11, 0x22, 0x33, 0x44, 0x8B, 0x48, 0x50};
const std::string kNotCompatible = "Drovak KVX: This version does not work with your current game version.\n";

// Gives each test its own folder and its own host. Loading is left to the test, because many of
// them must first change the module's bytes or schedule a write, and attach already reads those
// bytes.
class PluginWorld : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = test_support::MakeTemporaryFolder("drovak-world-");
        gamehost::HostOptions options;
        options.workingDirectory = folder_.string();
        host_ = std::make_unique<gamehost::GameHost>(options);
    }
    // The host goes first because the folder is its working directory. The error_code overload
    // keeps a failed removal from throwing out of the teardown. One test also calls this by hand,
    // after which host_ is null until SetUp runs again.
    void TearDown() override {
        host_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // ASSERT_TRUE needs a function returning void, and its failure leaves Load, not the test that
    // called it.
    void Load() { ASSERT_TRUE(host_->loadPlugin(DROVAK_PLUGIN_PATH)) << host_->loadError(); }
    MainModule& Module() { return host_->mainModule(); }
    Bytes At(size_t offset, size_t count) { return Module().read(offset, count); }

    // The offsets the plug-in made writable, in order; each must be given its protection back.
    std::vector<size_t> WrittenOffsets() {
        // Walks the recorded protection calls and expects them in pairs: writable at A, restored
        // at A, writable at B, restored at B gives {A, B}. Restoring calls add nothing to the
        // result, so a place patched and later given back appears twice.
        std::vector<size_t> offsets;
        const auto& calls = Module().protectCalls;
        for (size_t n = 0; n < calls.size(); ++n) {
            if (calls[n].newProtection != PAGE_PROTECTION_EXECUTE_READ_WRITE) continue;
            offsets.push_back(calls[n].offset);
            // EXPECT_LT reports a missing restore but does not stop the function, so the next line
            // repeats the bound before reading calls[n + 1].
            EXPECT_LT(n + 1, calls.size()) << "protection lifted at " << calls[n].offset << " and never restored";
            if (n + 1 < calls.size()) {
                // The restore must be the very next call and name the same offset. Opening a
                // second place before the first is closed fails here, even if both are restored
                // later.
                EXPECT_EQ(calls[n + 1].offset, calls[n].offset);
                EXPECT_EQ(calls[n + 1].newProtection, PAGE_PROTECTION_EXECUTE_READ);
            }
        }
        return offsets;
    }

    std::vector<std::string> ChatLines() { return gamehost::ChatLineWatcher::chatLinesOf(host_->world().screenTexts); }

    // rfind with position 0 can match only at the start, so this is a prefix test. The result
    // points into the host's list of texts, or is null when none matches; read it before running
    // another frame, which may change that list.
    const gamehost::ScreenText* DrawnStartingWith(const std::string& start) {
        for (const gamehost::ScreenText& text : host_->world().screenTexts) {
            if (text.text.rfind(start, 0) == 0) return &text;
        }
        return nullptr;
    }

    fs::path folder_;
    std::unique_ptr<gamehost::GameHost> host_;
};

// The start-up jump is left in place here, which stands for a game that is already running. The
// attach must then change the logo path alone and return at once.
TEST_F(PluginWorld, AtAttachAStartedGameGetsOnlyTheLogoPathChangedWithoutWaiting) {
    Load();
    EXPECT_TRUE(host_->scriptRegistered());
    const std::string path = "./nonexistingfilenonexistingfil";
    Bytes expected(path.begin(), path.end());
    expected.push_back(0);
    // The path has 31 characters and the zero makes 32. The writable range checked at the end is
    // 31 bytes long, so the terminator lies outside it and must still be there.
    EXPECT_EQ(At(MainModule::LOGO_PATH_OFFSET, 32), expected);
    EXPECT_EQ(At(MainModule::STARTUP_JUMP_OFFSET, 9), kStartupJump);
    EXPECT_EQ(At(MainModule::PLATFORM_PREFIX_OFFSET, 1), Bytes{'p'});
    // The host's clock moves when the plug-in sleeps, so a reading of zero proves that no wait
    // took place.
    EXPECT_EQ(host_->clock().milliseconds(), 0u) << "the entry did not sleep";
    if (kPluginAsksTheSystem) return;  // the protection was Windows' to change
    EXPECT_EQ(WrittenOffsets(), std::vector<size_t>{MainModule::LOGO_PATH_OFFSET});
    ASSERT_FALSE(Module().protectCalls.empty());
    EXPECT_EQ(Module().protectCalls[0].size, 31u) << "only the bytes the pattern verified";
}

TEST_F(PluginWorld, TheEntryHoldsTheStartUpChangeFor15sOnceTheGameHasUnpackedItsCode) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("its clock and page protection");
    // Filling the jump with 0xCC hides it from the pattern, as if the code were still packed. The
    // scheduled write puts the real bytes there at 500 ms, so the plug-in has to keep looking
    // until then.
    Module().fill(MainModule::STARTUP_JUMP_OFFSET, kStartupJump.size(), 0xCC);
    host_->scheduleModuleWrite(500, MainModule::STARTUP_JUMP_OFFSET, kStartupJump);
    Load();
    EXPECT_TRUE(host_->scriptRegistered());
    // 500 ms until the jump appears plus 15,000 ms of holding gives 15,500; the upper bound leaves
    // less than 100 ms for everything else.
    EXPECT_GE(host_->clock().milliseconds(), 500u + 15000u);
    EXPECT_LT(host_->clock().milliseconds(), 500u + 15000u + 100u);
    // The list shows the nesting: logo path, jump, prefix, then prefix and jump again as they are
    // given back in reverse order. The logo path occurs once because it stays changed.
    EXPECT_EQ(WrittenOffsets(),
              (std::vector<size_t>{MainModule::LOGO_PATH_OFFSET, MainModule::STARTUP_JUMP_OFFSET,
                                   MainModule::PLATFORM_PREFIX_OFFSET, MainModule::PLATFORM_PREFIX_OFFSET,
                                   MainModule::STARTUP_JUMP_OFFSET}));
    EXPECT_EQ(At(MainModule::STARTUP_JUMP_OFFSET, 9), kStartupJump) << "given back";
    EXPECT_EQ(At(MainModule::PLATFORM_PREFIX_OFFSET, 9), (Bytes{'p', 'l', 'a', 't', 'f', 'o', 'r', 'm', ':'}));
    // Protection applies to whole pages, so one probe per page covers the image. Each must be back
    // to execute and read.
    for (size_t offset = 0; offset < Module().size(); offset += MainModule::PAGE_SIZE) {
        EXPECT_EQ(Module().protectionAt(offset), PAGE_PROTECTION_EXECUTE_READ) << offset;
    }
}

TEST_F(PluginWorld, AGameBuildWithoutTheStartUpSequencesStartsWithoutTheirChangeInsteadOfHanging) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("its clock and page protection");
    // The field missing selects the sequence that never turns up, and written is the exact list of
    // offsets expected from WrittenOffsets.
    struct Case {
        const char* name;
        size_t missing;
        uint64_t appearsAt;  // the jump, when the prefix is what is missing
        std::vector<size_t> written;
    };
    // Without the jump nothing but the logo path is written. Without the prefix, the jump is found
    // at 100 ms and changed, the search for the prefix runs out, and the jump is given back, hence
    // its offset twice.
    const Case cases[] = {
        {"no jump", MainModule::STARTUP_JUMP_OFFSET, 0, {MainModule::LOGO_PATH_OFFSET}},
        {"no prefix", MainModule::PLATFORM_PREFIX_OFFSET, 100,
         {MainModule::LOGO_PATH_OFFSET, MainModule::STARTUP_JUMP_OFFSET, MainModule::STARTUP_JUMP_OFFSET}},
    };
    for (const Case& c : cases) {
        // A fresh host per case resets the clock, the module's bytes and the recorded protection
        // calls. Otherwise the second case would start with the first one's 30 seconds and writes.
        TearDown();
        SetUp();
        Module().fill(MainModule::STARTUP_JUMP_OFFSET, kStartupJump.size(), 0xCC);
        if (c.missing == MainModule::PLATFORM_PREFIX_OFFSET) {
            Module().fill(MainModule::PLATFORM_PREFIX_OFFSET, 9, 0xCC);
            host_->scheduleModuleWrite(c.appearsAt, MainModule::STARTUP_JUMP_OFFSET, kStartupJump);
        }
        Load();
        EXPECT_TRUE(host_->scriptRegistered()) << c.name;
        // The search gives up after 30 s, counted from the moment the jump appears: from 30,000 ms
        // in the first case and from 30,100 ms in the second, with less than a second over.
        EXPECT_GE(host_->clock().milliseconds(), c.appearsAt + 30000u) << c.name;
        EXPECT_LT(host_->clock().milliseconds(), c.appearsAt + 31000u) << c.name;
        EXPECT_EQ(WrittenOffsets(), c.written) << c.name;
        // In the first case the jump's place still holds the 0xCC filling, so there is nothing to
        // compare.
        if (c.appearsAt != 0) {
            EXPECT_EQ(At(MainModule::STARTUP_JUMP_OFFSET, 9), kStartupJump) << c.name;
        }
    }
}

TEST_F(PluginWorld, WithoutTheLogoPathTheStartUpChangesNothing) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("the main module, the whole host program");
    // One changed byte inside the path is enough to break the match. The jump is hidden as well,
    // so a plug-in that went on regardless would wait for it and move the clock, which must stay
    // at zero.
    Module().fill(MainModule::LOGO_PATH_OFFSET + 3, 1, 'X');
    Module().fill(MainModule::STARTUP_JUMP_OFFSET, kStartupJump.size(), 0xCC);
    const Bytes before = Module().snapshot();
    Load();
    EXPECT_EQ(host_->clock().milliseconds(), 0u);
    EXPECT_TRUE(Module().protectCalls.empty());
    EXPECT_EQ(Module().snapshot(), before);
}

TEST_F(PluginWorld, BeforeTheFirstPassTheMapIsRevealedAndTheSequenceIsPatchedInsideWhatWasVerified) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("page protection");
    Load();
    testing::internal::CaptureStdout();
    host_->runFrame();
    const std::string output = testing::internal::GetCapturedStdout();
    // The patch replaces the first seven bytes; the seven from 0x84 on are the game's own and must
    // survive. Reading all 14 covers both halves.
    EXPECT_EQ(At(MainModule::REVEAL_MAP_OFFSET, 14),
              (Bytes{0x40, 0xB6, 0x01, 0x90, 0x90, 0x90, 0x90, 0x84, 0xC0, 0x74, 0x05, 0x45, 0x84, 0xFF}));
    // The whole 24-byte sequence goes, the dereference behind the verified twelve included.
    Bytes nops(24, 0x90);
    // The 25th byte keeps its 0xCC, which shows that the write ends exactly after 24.
    nops.push_back(0xCC);
    EXPECT_EQ(At(MainModule::NOP_PATCH_OFFSET, 25), nops);
    EXPECT_EQ(WrittenOffsets(), (std::vector<size_t>{MainModule::LOGO_PATH_OFFSET, MainModule::NOP_PATCH_OFFSET,
                                                     MainModule::REVEAL_MAP_OFFSET}));
    // Calls 0 and 1 open and close the logo path, so index 2 is the call that opens the second
    // place, the 24-byte sequence.
    EXPECT_EQ(Module().protectCalls[2].size, 24u);
    EXPECT_EQ(output.find("Reveal Full Map"), std::string::npos) << "switched on without a word";
    EXPECT_EQ(output.find(kNotCompatible), std::string::npos);
}

TEST_F(PluginWorld, NearMissesOfThePatternsLeaveTheGameAlone) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("the main module, the whole host program");
    // One byte off, and a sequence whose last bytes lie past the image's end.
    Module().fill(MainModule::REVEAL_MAP_OFFSET + 9, 1, 0x75);
    Module().fill(MainModule::NOP_PATCH_OFFSET, kNopSequence.size(), 0xCC);
    // Eight bytes end the image and the other four follow right behind it. A scan that read past
    // the end would see a full match, so leaving the bytes alone proves that it stays inside.
    Module().write(Module().size() - 8, Bytes(kNopSequence.begin(), kNopSequence.begin() + 8));
    Module().writePastEnd(Bytes(kNopSequence.begin() + 8, kNopSequence.end()));
    Load();
    // Taken after Load, since the attach itself changes the logo path. The comparison then covers
    // what the passes do and nothing else.
    const Bytes before = Module().snapshot();
    testing::internal::CaptureStdout();
    host_->runFrames(2);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Module().snapshot(), before);
    EXPECT_NE(output.find(kNotCompatible), std::string::npos) << output;
    EXPECT_EQ(output.find("Reveal Full Map"), std::string::npos) << "not announced";
    EXPECT_EQ(host_->scriptOutcome(), "");
}

TEST_F(PluginWorld, ANopSequenceTooCloseToTheImagesEndForAll24BytesIsLeftAlone) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("the main module, the whole host program");
    // The twelve verified bytes lie inside the image, the twelve written behind them would not.
    Module().fill(MainModule::NOP_PATCH_OFFSET, kNopSequence.size(), 0xCC);
    // Starting 20 bytes before the end, the twelve verified bytes fit with eight to spare, but a
    // 24-byte write would run four bytes over.
    Module().write(Module().size() - 20, kNopSequence);
    Load();
    const Bytes before = At(Module().size() - 20, 20);
    testing::internal::CaptureStdout();
    host_->runFrames(2);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(At(Module().size() - 20, 20), before);
    // The reveal patch is still applied: one sequence that cannot be patched does not hold back
    // the other.
    EXPECT_EQ(WrittenOffsets(), (std::vector<size_t>{MainModule::LOGO_PATH_OFFSET, MainModule::REVEAL_MAP_OFFSET}));
    EXPECT_NE(output.find(kNotCompatible), std::string::npos) << output;
    EXPECT_EQ(host_->scriptOutcome(), "");
}

TEST_F(PluginWorld, TheSetUpStopsTheGamesScriptsLoadsTheMapRegistersTheDoorsAndWelcomesOnce) {
    Load();
    host_->runFrame();
    const gamehost::World& world = host_->world();
    EXPECT_EQ(world.stoppedScripts.size(), 734u);
    // The recorded list keeps duplicates, so a script that is stopped twice counts twice within
    // the 734.
    EXPECT_EQ(std::count(world.stoppedScripts.begin(), world.stoppedScripts.end(), "respawn_controller"), 2);
    for (const char* kept : {"am_vehicle_spawn", "blip_controller", "ingamehud", "pausemenu", "timershud"}) {
        EXPECT_EQ(std::count(world.stoppedScripts.begin(), world.stoppedScripts.end(), kept), 0) << kept;
    }
    const auto released = host_->callsTo(kReleaseScript);
    ASSERT_EQ(released.size(), 734u);
    EXPECT_EQ(released[0].text(0), "abigail1");
    EXPECT_EQ(released[0].intArg(1), 8);
    EXPECT_EQ(world.mapSectionsRemoved.size(), 8u);
    EXPECT_EQ(world.mapSectionsRequested.size(), 33u);
    EXPECT_TRUE(world.mapSectionsRequested.count("railing_end?"));
    EXPECT_TRUE(world.mapSectionsRequested.count("hei_dt1_19_interior_0_heist_police_dlc_milo_"));
    EXPECT_TRUE(world.mapSectionsRemoved.count("FIBlobbyfake"));

    const auto doors = host_->callsTo(kRegisterDoor);
    ASSERT_EQ(doors.size(), 225u);
    // The argument slots read back as signed integers, so hashes are cast before comparing. The
    // last door's 0x9C748513 would otherwise be negative.
    EXPECT_EQ(static_cast<uint32_t>(doors[0].intArg(0)), 0x6B918EA1u);
    EXPECT_FLOAT_EQ(doors[0].floatArg(1), 133.0f);
    EXPECT_FLOAT_EQ(doors[0].floatArg(2), -1711.0f);
    EXPECT_FLOAT_EQ(doors[0].floatArg(3), 29.0f);
    EXPECT_EQ(doors[0].intArg(4), 0);
    EXPECT_FLOAT_EQ(doors[0].floatArg(5), 1.0f);
    EXPECT_EQ(static_cast<uint32_t>(doors[224].intArg(0)), 0x9C748513u);
    EXPECT_EQ(host_->callsTo(kDoorKey).size(), 81u);
    // Doors are stored by key, so a repeated key replaces an entry: 225 registrations less 4
    // repeats leave 221.
    EXPECT_EQ(world.doors.size(), 221u) << "four pairs of rows share their key";
    EXPECT_FLOAT_EQ(world.doors.at(0x636D4AE0).x, -1051.402f);

    EXPECT_EQ(ChatLines(),
              (std::vector<std::string>{" ", " ",
                                        "~c~Welcome to Drovak, to connect to the server set in your 'Drovak.ini' "
                                        "config, press F8.",
                                        "~c~You can also type in '/connect ip port' the chat to connect to a "
                                        "different server.",
                                        " ", "~c~Please be sure to ask your questions on the forums or on our Discord server.",
                                        "~c~We hope you enjoy playing Drovak on behalf of the whole Drovak team!"}));
    const gamehost::Entity& ped = host_->world().localPedEntity();
    EXPECT_FLOAT_EQ(ped.position.z, 200.0f);
    EXPECT_TRUE(ped.ammo.empty());

    // Remembers the totals after the first pass. Three more passes must add no stop, no door and
    // no chat line, which is what makes the set-up a one-time step.
    const size_t callsAfterSetUp = host_->callsTo(kStopScript).size() + host_->callsTo(kRegisterDoor).size();
    host_->runFrames(3);
    EXPECT_EQ(host_->callsTo(kStopScript).size() + host_->callsTo(kRegisterDoor).size(), callsAfterSetUp);
    EXPECT_EQ(ChatLines().size(), 7u);
}

TEST_F(PluginWorld, WithoutAConnectionThePedIsParkedOnceAndEveryPassHoldsTheWorldAndDrawsTheBanner) {
    Load();
    host_->runFrames(3);
    // Frames are counted from 1. Comparing the whole list checks number and time together: {1}
    // means once, in the first pass, while {1, 2, 3} below means once in each pass.
    std::vector<uint64_t> parkFrames;
    for (const auto& call : host_->callsTo(kFreeze)) parkFrames.push_back(call.frame);
    EXPECT_EQ(parkFrames, std::vector<uint64_t>{1});
    EXPECT_EQ(host_->callsTo(kParkPed).size(), 2u) << "the set-up's and the parking's";
    EXPECT_TRUE(host_->world().localPedEntity().frozen);
    std::vector<uint64_t> invincibleFrames;
    for (const auto& call : host_->callsTo(kInvincible)) {
        EXPECT_EQ(call.intArg(1), 0);
        invincibleFrames.push_back(call.frame);
    }
    EXPECT_EQ(invincibleFrames, (std::vector<uint64_t>{1, 2, 3}));

    const gamehost::ScreenText* banner = DrawnStartingWith("Dro~r~vak~w~ 0.1b RC3-1 | ");
    ASSERT_NE(banner, nullptr);
    EXPECT_FLOAT_EQ(banner->x, 0.402f);
    EXPECT_FLOAT_EQ(banner->y, 0.002f);
    EXPECT_FLOAT_EQ(banner->scale, 0.35f);
    // The date is the day this file was compiled, and the banner has to carry the same one. The
    // comparison stops after the dash, so the text behind it is left open.
    const std::string expected = std::string("Dro~r~vak~w~ 0.1b RC3-1 | ") + __DATE__ + " - ";
    EXPECT_EQ(banner->text.substr(0, expected.size()), expected);
}

TEST_F(PluginWorld, TheDebugOverlayIsDrawnOnlyInItsModeAndLeavesOutAMissingTask) {
    Load();
    host_->runFrame();
    EXPECT_EQ(DrawnStartingWith("Seat: "), nullptr);
    // The overlay is two presses away from the starting mode, and a third press further down
    // returns to the chat. A frame runs after each press so that the plug-in takes them one at a
    // time.
    for (int n = 0; n < 2; ++n) {
        host_->pressKey(kF7);
        host_->runFrame();
    }
    const gamehost::ScreenText* pool = DrawnStartingWith("Poolsize | ");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->text, "Poolsize | player 1 - vehicle 1 - object 1");
    EXPECT_FLOAT_EQ(pool->x, 0.75f);
    EXPECT_FLOAT_EQ(pool->y, 0.9f);
    ASSERT_NE(DrawnStartingWith("Seat: 0"), nullptr);
    ASSERT_NE(DrawnStartingWith("Ped Speed 0.000000 | Veh. Speed 0.000000"), nullptr);
    ASSERT_NE(DrawnStartingWith("VX = 0.000000 | VY = 0.000000 | VZ = 0.000000"), nullptr);
    ASSERT_NE(DrawnStartingWith("X = 0.000000 | Y = 0.000000 | Z = 199.000000"), nullptr);
    EXPECT_EQ(DrawnStartingWith("Task: "), nullptr);
    // With no task reported active, the pass asks about 500 of them and draws no task line. Once
    // the answer is 1, the first one asked about, number 0, is shown.
    EXPECT_EQ(host_->callsTo(kTask).size(), 500u);

    host_->natives().setAnswer(kTask, 1);
    host_->runFrame();
    ASSERT_NE(DrawnStartingWith("Task: 0"), nullptr);
    host_->pressKey(kF7);
    host_->runFrame();
    EXPECT_EQ(DrawnStartingWith("Poolsize | "), nullptr);
    EXPECT_EQ(ChatLines().size(), 7u) << "back in the chat mode";
}

}  // namespace
