// Two plug-ins in two games on one real server: each game shows the other player's ped where
// that player is, on his feet and under his name, and it follows him as he walks.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "game_host.h"
#include "server_process.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint32_t kF8 = 0x77;
constexpr char kGamemode[] = "function OnPlayerConnect(playerid) print('connected ' .. playerid) end\n";

std::string ClientIni(uint16_t port, const std::string& name) {
    return "[Connection]\nip=127.0.0.1\nport=" + std::to_string(port) + "\nclientport=0\n[Details]\nusername=" +
           name + "\n";
}

// Both players stand at this height, each where his own game puts him.
constexpr float kStandingZ = 40.0f;

struct Point {
    float x = 0;
    float y = 0;
    float z = 0;
    std::string blipName;  // of a peer
};

// The last line of the kind in the second game's output: "self x y z" or
// "peer handle x y z "blip name"".
std::optional<Point> LastPrinted(const std::string& output, const std::string& kind) {
    const std::regex line(kind == "self" ? R"(self (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+)()\n)"
                                         : R"re(peer -?[0-9]+ (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) "([^"\n]*)"\n)re");
    std::optional<Point> last;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
        last = Point{std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]), (*it)[4]};
    }
    return last;
}

class TwoGames : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = test_support::FindFreeUdpPort();
        server_.WriteIni(test_support::MakeServerIni(port_, "test"));
        server_.WriteGamemode("test", kGamemode);
        ASSERT_TRUE(server_.Start(90s));
        ASSERT_TRUE(server_.WaitForOutput(" files for upload.\n")) << server_.Output();

        std::ofstream(secondFolder_ / "Drovak.ini") << ClientIni(port_, "Second");
        ASSERT_TRUE(second_.Start(90s, test_support::StandardInput::Empty));
        ASSERT_TRUE(server_.WaitForOutput("connected ", 20s)) << server_.Output() << second_.Output();

        std::ofstream(firstFolder_ / "Drovak.ini") << ClientIni(port_, "First");
        gamehost::HostOptions options;
        options.workingDirectory = firstFolder_.string();
        host_ = std::make_unique<gamehost::GameHost>(options);
    }
    void TearDown() override {
        host_.reset();
        second_.Kill();
        std::error_code ignored;
        fs::remove_all(firstFolder_, ignored);
        fs::remove_all(secondFolder_, ignored);
    }

    // Frames in bursts of three with a pause between: each game then has passes in which no
    // new state of the other arrived, which are the passes that move a ped towards its last
    // state. The local ped walks north as the frames go.
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            for (int frame = 0; frame < 3; ++frame) {
                host_->world().localPedEntity().position = {-100.0f, walkedY_, kStandingZ};
                walkedY_ += 0.05f;
                if (!host_->runFrame()) return false;
            }
            if (condition()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    const gamehost::Entity* OtherPed() {
        for (const gamehost::Entity* ped : host_->world().entitiesOfKind(gamehost::EntityKind::Ped)) {
            if (ped->handle != host_->world().localPed()) return ped;
        }
        return nullptr;
    }
    // Our ped as the second game last showed it, and that game's own place.
    std::optional<Point> SeenThere() { return LastPrinted(second_.Output(), "peer"); }
    std::optional<Point> SecondsOwnPlace() { return LastPrinted(second_.Output(), "self"); }

    uint16_t port_ = 0;
    test_support::ServerProcess server_{DROVAK_SERVER_PATH};
    fs::path firstFolder_ = test_support::MakeTemporaryFolder("drovak-first-game-");
    fs::path secondFolder_ = test_support::MakeTemporaryFolder("drovak-second-game-");
    test_support::ChildProcess second_{SECOND_GAME_PATH, secondFolder_};
    std::unique_ptr<gamehost::GameHost> host_;
    float walkedY_ = 0.0f;
};

TEST_F(TwoGames, EachGameShowsTheOtherPlayersPedAndItFollowsHisMovement) {
    ASSERT_TRUE(host_->loadPlugin(DROVAK_PLUGIN_PATH)) << host_->loadError();
    host_->runFrame();
    host_->pressKey(kF8);

    // Here: the second player's ped appears and keeps near where he says he is.
    ASSERT_TRUE(RunUntil([&] { return OtherPed() != nullptr; })) << second_.Output();
    const auto closeToSecond = [&] {
        const gamehost::Entity* ped = OtherPed();
        const std::optional<Point> place = SecondsOwnPlace();
        return ped && place && std::fabs(ped->position.x - place->x) < 1.5f && std::fabs(ped->position.y - 300) < 0.5f;
    };
    ASSERT_TRUE(RunUntil(closeToSecond)) << second_.Output();
    const float firstSeenX = OtherPed()->position.x;
    ASSERT_TRUE(RunUntil([&] { return OtherPed() && OtherPed()->position.x > firstSeenX + 2.0f && closeToSecond(); }))
        << second_.Output();
    // He stands where he is, not sunk into the ground, and his blip bears the name he joined
    // with, although his states reached us before his name did.
    EXPECT_NEAR(OtherPed()->position.z, SecondsOwnPlace()->z, 1.0f);
    std::vector<const gamehost::Entity*> blips;
    for (const gamehost::Entity* blip : host_->world().entitiesOfKind(gamehost::EntityKind::Blip)) {
        if (blip->attachedTo == OtherPed()->handle) blips.push_back(blip);
    }
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_EQ(blips[0]->name, "Second");

    // There: our ped appears in the second game and follows us north.
    ASSERT_TRUE(RunUntil([&] { return SeenThere().has_value(); })) << second_.Output();
    const auto closeToUs = [&] {
        const std::optional<Point> seen = SeenThere();
        return seen && std::fabs(seen->x + 100.0f) < 0.5f && std::fabs(seen->y - walkedY_) < 1.5f;
    };
    ASSERT_TRUE(RunUntil(closeToUs)) << second_.Output();
    const float firstSeenY = SeenThere()->y;
    EXPECT_TRUE(RunUntil([&] { return SeenThere()->y > firstSeenY + 2.0f && closeToUs(); })) << second_.Output();
    EXPECT_NEAR(SeenThere()->z, kStandingZ, 1.0f) << second_.Output();
    EXPECT_EQ(SeenThere()->blipName, "First");
    // The second game's host is as strict as ours.
    EXPECT_EQ(second_.Output().find("violation "), std::string::npos) << second_.Output();
}

}  // namespace
