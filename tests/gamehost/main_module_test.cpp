// The game's main module image: what the plug-in's patches search, read and protect.

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "host_fixture.h"
#include "platform.h"

namespace gamehost_test {
namespace {

using gamehost::MainModule;

// Checks the image from both sides that use it. The plug-in's side goes through the platform
// functions and the pointer from data(), where page protection applies; the host's side goes
// through write, fill, read and snapshot, which work whatever the protection is. HostTest makes a
// new host for each test, and the tests compare what one side did with what the other side sees.
class MainModuleTest : public HostTest {};

TEST_F(MainModuleTest, InfoDescribesTheImage) {
    ModuleInfo info{};
    ASSERT_TRUE(platformGetMainModuleInfo(&info));
    EXPECT_EQ(info.base, reinterpret_cast<uintptr_t>(host().mainModule().data()));
    EXPECT_EQ(info.imageSize, host().mainModule().size());
    // A switch for tests: the same call that just succeeded now reports failure, so a plug-in's
    // handling of that can be tried.
    host().mainModule().infoFails = true;
    EXPECT_FALSE(platformGetMainModuleInfo(&info));
}

// On Windows the plug-in searches the whole program that loaded it, from its start: the gamehost
// command's program holds the sequences nowhere but in the image it writes at start.
TEST_F(MainModuleTest, TheCommandsProgramFileHoldsNoneOfTheSequences) {
    std::ifstream file(GAMEHOST_PROGRAM, std::ios::binary);
    ASSERT_TRUE(file) << GAMEHOST_PROGRAM;
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string program((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A search in an empty or cut-off file finds nothing and would pass below; the lower bound on
    // the size rules that out.
    ASSERT_GT(program.size(), 100000u);
    MainModule& module = host().mainModule();
    for (const auto& [offset, length] : std::initializer_list<std::pair<size_t, size_t>>{
             {MainModule::LOGO_PATH_OFFSET, 31}, {MainModule::STARTUP_JUMP_OFFSET, 9},
             {MainModule::PLATFORM_PREFIX_OFFSET, 9}, {MainModule::REVEAL_MAP_OFFSET, 14},
             {MainModule::NOP_PATCH_OFFSET, 12}}) {
        // The bytes are read from the image at run time, so the places that are open in a search
        // pattern are compared with their actual values. The lengths cover whole sequences: 31 is
        // the length of the logo path, 9 that of "platform:".
        const std::vector<uint8_t> sequence = module.read(offset, length);
        EXPECT_EQ(std::search(program.begin(), program.end(), sequence.begin(), sequence.end()), program.end())
            << "the sequence at " << offset;
    }
}

TEST_F(MainModuleTest, DefaultImageHoldsEachSearchedSequenceOnce) {
    MainModule& module = host().mainModule();
    struct Case {
        // Elements are int rather than bytes to leave room for -1, which stands for a byte of any
        // value.
        std::vector<int> pattern;
        size_t offset;
    };
    for (const Case& c : {
             Case{{0x72, 0x1F, 0xE8, -1, -1, -1, -1, 0x8B, 0x0D}, MainModule::STARTUP_JUMP_OFFSET},
             Case{{0x40, 0x8A, 0x35, -1, -1, -1, -1, 0x84, 0xC0, 0x74, 0x05, 0x45, 0x84, 0xFF}, MainModule::REVEAL_MAP_OFFSET},
             Case{{0x48, 0x85, 0xC0, 0x0F, 0x84, -1, -1, -1, -1, 0x8B, 0x48, 0x50}, MainModule::NOP_PATCH_OFFSET},
         }) {
        EXPECT_EQ(module.find(c.pattern), c.offset);
    }
    EXPECT_EQ(module.find("platform:/movies/rockstar_logos"), MainModule::LOGO_PATH_OFFSET);
    // Overwrites the first two letters, so the path no longer begins with "platform:" and the
    // search goes on to the next place that does.
    module.write(MainModule::LOGO_PATH_OFFSET, {'.', '/'});
    EXPECT_EQ(module.find("platform:"), MainModule::PLATFORM_PREFIX_OFFSET) << "a second prefix stays after the logo patch";
    EXPECT_EQ(module.find(std::vector<int>{0x12, 0x34, 0x56, 0x78, 0x9A}), std::string::npos);
}

TEST_F(MainModuleTest, ProtectChangesThePagesOfRangesInsideTheImageAndGivesTheOldProtection) {
    MainModule& module = host().mainModule();
    EXPECT_EQ(module.protectionAt(MainModule::REVEAL_MAP_OFFSET), PAGE_PROTECTION_EXECUTE_READ);
    uint32_t old = 0;
    // Asks for 7 bytes, but protection belongs to whole pages: the checks below find the last byte
    // of the page changed and the first byte of the next page not.
    ASSERT_TRUE(platformProtect(module.data() + MainModule::REVEAL_MAP_OFFSET, 7, PAGE_PROTECTION_EXECUTE_READ_WRITE, &old));
    EXPECT_EQ(old, PAGE_PROTECTION_EXECUTE_READ);
    EXPECT_EQ(module.protectionAt(MainModule::REVEAL_MAP_OFFSET + MainModule::PAGE_SIZE - 1), PAGE_PROTECTION_EXECUTE_READ_WRITE);
    EXPECT_EQ(module.protectionAt(MainModule::REVEAL_MAP_OFFSET + MainModule::PAGE_SIZE), PAGE_PROTECTION_EXECUTE_READ);
    module.data()[MainModule::REVEAL_MAP_OFFSET] = 0x90;  // writable now
    // old is passed in as the protection to restore and then receives the one it replaces.
    ASSERT_TRUE(platformProtect(module.data() + MainModule::REVEAL_MAP_OFFSET, 7, old, &old));
    EXPECT_EQ(old, PAGE_PROTECTION_EXECUTE_READ_WRITE);
    EXPECT_EQ(module.protectionAt(MainModule::REVEAL_MAP_OFFSET), PAGE_PROTECTION_EXECUTE_READ);

    // The last 4 bytes are still inside the image; 5 bytes from the same place pass its end by one
    // and are refused.
    EXPECT_TRUE(platformProtect(module.data() + module.size() - 4, 4, PAGE_PROTECTION_EXECUTE_READ, &old));
    EXPECT_FALSE(platformProtect(module.data() + module.size() - 4, 5, PAGE_PROTECTION_EXECUTE_READ_WRITE, &old));
    int outside = 0;
    EXPECT_FALSE(platformProtect(&outside, sizeof outside, PAGE_PROTECTION_EXECUTE_READ_WRITE, &old));
    // Five calls were made, and only the three that succeeded are recorded.
    ASSERT_EQ(module.protectCalls.size(), 3u);
    EXPECT_EQ(module.protectCalls[0].offset, MainModule::REVEAL_MAP_OFFSET);
    EXPECT_EQ(module.protectCalls[0].size, 7u);
    EXPECT_EQ(module.protectCalls[0].newProtection, PAGE_PROTECTION_EXECUTE_READ_WRITE);
    EXPECT_EQ(module.protectCalls[1].oldProtection, PAGE_PROTECTION_EXECUTE_READ_WRITE);
}

TEST_F(MainModuleTest, WritingCodeWhoseProtectionWasNotLiftedFaults) {
    // In this style the child runs the program again from the start of this test, so it makes a
    // folder of its own, which dieLeavingNoFolder removes before the fault.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MainModule& module = host().mainModule();
    // The empty pattern accepts any error output: only the death counts, as a fault need not print
    // a message.
    EXPECT_DEATH(dieLeavingNoFolder([&] { module.data()[MainModule::NOP_PATCH_OFFSET] = 0x90; }), "");
    EXPECT_DEATH(dieLeavingNoFolder([&] { module.data()[module.size()] = 0x90; }), "")
        << "the page past the end is read-only too";
}

TEST_F(MainModuleTest, TheHostWritesWhateverTheProtectionAndNeverOutsideTheImage) {
    MainModule& module = host().mainModule();
    module.write(0x100, {1, 2, 3});
    EXPECT_EQ(module.read(0x100, 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(module.protectionAt(0x100), PAGE_PROTECTION_EXECUTE_READ);
    auto before = module.snapshot();
    // Only the first of the two bytes would fit. The write is dropped whole rather than cut, as
    // the equal snapshots show.
    module.write(module.size() - 1, {1, 2});
    EXPECT_EQ(module.snapshot(), before);
    // Reading is cut at the end instead: 10 bytes asked for, 2 given.
    EXPECT_EQ(module.read(module.size() - 2, 10).size(), 2u);
    module.fill(0x200, 4, 0x90);
    // Reads one byte more on each side to show that the fill touched just its four.
    EXPECT_EQ(module.read(0x1FF, 6), (std::vector<uint8_t>{0xCC, 0x90, 0x90, 0x90, 0x90, 0xCC}));
    before = module.snapshot();
    module.writePastEnd({0x8B, 0x0D});
    EXPECT_EQ(module.data()[module.size() + 1], 0x0D) << "readable past the end";
    EXPECT_EQ(module.snapshot(), before) << "and not part of the image";
}

TEST_F(MainModuleTest, ScheduledWritesLandWhileThePlugInSleepsOrAtTheNextFrame) {
    MainModule& module = host().mainModule();
    // Both delays count from the same moment. Sleeping 20 ms and then 10 ms reaches the first at
    // exactly 30 ms; the second falls due between the frames at 94 and 110 ms, so it shows at the
    // later one.
    host().scheduleModuleWrite(30, 0x100, {0xAB});
    host().scheduleModuleWrite(100, 0x101, {0xCD});
    platformSleep(20);
    EXPECT_NE(module.data()[0x100], 0xAB);
    platformSleep(10);
    EXPECT_EQ(module.data()[0x100], 0xAB);
    host().runFrames(5);  // frames at 30, 46, 62, 78, 94 ms
    EXPECT_NE(module.data()[0x101], 0xCD);
    host().runFrame();  // 110 ms
    EXPECT_EQ(module.data()[0x101], 0xCD);
}

}  // namespace
}  // namespace gamehost_test
