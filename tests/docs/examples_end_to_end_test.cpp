// The example gamemodes of docs/examples/ in the real server, played by scripted clients: each
// does what the reference says of it.

#include <thread>

#include "example_server.h"

namespace docs_test {
namespace {

// Counts what the log holds at this moment and does not wait for more, so call it after a wait for
// the last expected call.
int CountCalls(const ScriptedClient& client, const std::string& name, size_t from = 0) {
    int count = 0;
    for (size_t i = from; i < client.Calls().size(); ++i) count += client.Calls()[i].name == name;
    return count;
}

class RaceExample : public ExampleServer {
protected:
    // The ini file and the gamemode must be in the server's folder before the process starts.
    void SetUp() override {
        Prepare("race");
        StartServer();
    }

    // Ann drives through checkpoint `checkpoint` and is shown `next` (-1: none, the race ends).
    void PassCheckpoint(ScriptedClient& ann, int32_t checkpoint, int32_t next) {
        // Marked before sending, so that the hide calls of earlier checkpoints, still in the log,
        // cannot answer for this one.
        const size_t from = ann.Calls().size();
        // The 0 is Ann's player id, so she has to be the first to join.
        ann.SendCall(rpc::OnPlayerEnterCheckpoint{0, checkpoint});
        rpc::HideCheckpointForPlayer hidden;
        ASSERT_TRUE(WaitForCallAs(ann, hidden, from));
        EXPECT_EQ(hidden.checkpoint, checkpoint);
        rpc::HideBlipForPlayer hiddenBlip;
        // Each wait searches from the same mark, so the order in which the calls arrive does not
        // matter.
        ASSERT_TRUE(WaitForCallAs(ann, hiddenBlip, from));
        EXPECT_EQ(hiddenBlip.blip, checkpoint);  // the track's blips are made with its checkpoints
        // At the finish there is no next checkpoint to wait for; the caller checks that none was
        // shown.
        if (next < 0) return;
        rpc::ShowCheckpointForPlayer shown;
        ASSERT_TRUE(WaitForCallAs(ann, shown, from));
        EXPECT_EQ(shown.checkpoint, next);
    }
};

TEST_F(RaceExample, EachRacerGetsACarAndHisOwnCheckpointsOneAfterTheOtherUntilTheFinish) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    // WaitForChatLine gives an empty text on timeout, so comparing with "" tells whether the line
    // came.
    ASSERT_NE(WaitForChatLine(*ann, "type /race to start"), "");
    ASSERT_NE(WaitForChatLine(*bob, "type /race to start"), "");

    ann->SendChat("/race");
    rpc::CreateVehicle car;
    // The vehicle id read here is what the later seat, exit and removal checks compare with.
    ASSERT_TRUE(WaitForCallAs(*ann, car)) << server_.Output();
    EXPECT_EQ(car.modelName, "sultan");
    EXPECT_EQ(car.x, 215.0f);
    rpc::PutPlayerInVehicle seated;
    ASSERT_TRUE(WaitForCallAs(*ann, seated));
    EXPECT_EQ(seated.player, 0);
    EXPECT_EQ(seated.vehicle, car.vehicle);
    EXPECT_EQ(seated.seat, -1);
    rpc::ShowCheckpointForPlayer first;
    ASSERT_TRUE(WaitForCallAs(*ann, first));
    EXPECT_EQ(first.checkpoint, 0);
    EXPECT_EQ(first.x, 180.0f);
    EXPECT_EQ(first.targetX, 95.0f);  // its arrow shows the next one
    EXPECT_EQ(first.type, 1);
    rpc::ShowBlipForPlayer blip;
    ASSERT_TRUE(WaitForCallAs(*ann, blip));
    EXPECT_EQ(blip.name, "Race: checkpoint 1");
    EXPECT_EQ(blip.color, 5);
    rpc::SetPlayerWaypointPos waypoint;
    ASSERT_TRUE(WaitForCallAs(*ann, waypoint));
    EXPECT_TRUE(waypoint.set);
    EXPECT_EQ(waypoint.y, -1010.0f);
    EXPECT_NE(WaitForChatLine(*ann, "drive through the 4 checkpoints"), "");

    // Everybody sees the car; the checkpoints and blips are Ann's alone.
    rpc::CreateVehicle seenByBob;
    ASSERT_TRUE(WaitForCallAs(*bob, seenByBob));
    EXPECT_EQ(seenByBob.vehicle, car.vehicle);
    // The 300 ms give a stray call time to arrive. The blip check after it looks at the log
    // without a wait of its own and relies on this one.
    EXPECT_FALSE(bob->CallArrivesWithin("ShowCheckpointForPlayer", 300ms));
    EXPECT_EQ(bob->FindCall("ShowBlipForPlayer"), -1);

    // A racer who tries to get out is put back; another player who tries to get in is stopped.
    size_t from = ann->Calls().size();
    // Searching from the mark skips the call that first seated Ann, which would otherwise match at
    // once.
    ann->SendCall(rpc::OnPlayerExitingVehicle{0, car.vehicle, -1});
    ASSERT_TRUE(WaitForCallAs(*ann, seated, from));
    EXPECT_EQ(seated.vehicle, car.vehicle);
    EXPECT_NE(WaitForChatLine(*ann, "/leave gives up the race", from), "");
    // Bob joined second, so his player id is 1.
    bob->SendCall(rpc::OnPlayerEnteringVehicle{1, car.vehicle, -1});
    EXPECT_GE(bob->WaitForCall("ClearTasks"), 0);

    // A checkpoint out of turn counts for nothing.
    from = ann->Calls().size();
    // Checkpoint 0 is due, so entering 2 must hide nothing within the half second.
    ann->SendCall(rpc::OnPlayerEnterCheckpoint{0, 2});
    EXPECT_FALSE(ann->CallArrivesWithin("HideCheckpointForPlayer", 500ms, from));

    PassCheckpoint(*ann, 0, 1);
    PassCheckpoint(*ann, 1, 2);
    PassCheckpoint(*ann, 2, 3);
    from = ann->Calls().size();
    // Both marks are taken before the last checkpoint, because the finish lines may arrive while
    // PassCheckpoint is still waiting for its own calls.
    const size_t bobFrom = bob->Calls().size();
    PassCheckpoint(*ann, 3, -1);
    EXPECT_NE(WaitForChatLine(*ann, "~g~Finished~w~ in ", from), "");
    EXPECT_NE(WaitForChatLine(*bob, "~b~Ann~w~ finished the race in ", bobFrom), "");
    EXPECT_EQ(ann->FindCall("ShowCheckpointForPlayer", from), -1);

    // The car goes a few seconds after the finish, for everybody.
    rpc::RemoveVehicle removed;
    // The delay after the finish could outlast the default 5 s, hence the longer timeout.
    ASSERT_TRUE(WaitForCallAs(*bob, removed, bobFrom, 10s));
    EXPECT_EQ(removed.vehicle, car.vehicle);
    EXPECT_TRUE(removed.removedForGood);
    EXPECT_EQ(CountCalls(*bob, "RemoveVehicle", bobFrom), 1);

    // Not racing any more: the race can start again, and unknown commands are answered.
    from = ann->Calls().size();
    ann->SendChat("/leave");
    EXPECT_NE(WaitForChatLine(*ann, "you are not racing", from), "");
    ann->SendChat("/fly");
    EXPECT_NE(WaitForChatLine(*ann, "Unknown command", from), "");
}

TEST_F(RaceExample, GivingUpOrLeavingTakesTheCarAway) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    ann->SendChat("/race");
    rpc::CreateVehicle annsCar;
    // Waiting in Bob's log puts Ann's car there before Bob asks for his, so the first
    // CreateVehicle he has is hers.
    ASSERT_TRUE(WaitForCallAs(*bob, annsCar));
    bob->SendChat("/race");
    rpc::CreateVehicle bobsCar;
    // Starts one past Ann's car: if hers is call 12 of Bob's log, the search for his begins at 13.
    ASSERT_TRUE(WaitForCallAs(*bob, bobsCar, static_cast<size_t>(bob->FindCall("CreateVehicle")) + 1));
    EXPECT_NE(bobsCar.vehicle, annsCar.vehicle);

    size_t from = ann->Calls().size();
    ann->SendChat("/leave");
    rpc::RemoveVehicle removed;
    ASSERT_TRUE(WaitForCallAs(*ann, removed, from));
    EXPECT_EQ(removed.vehicle, annsCar.vehicle);
    rpc::HideCheckpointForPlayer hidden;
    ASSERT_TRUE(WaitForCallAs(*ann, hidden, from));
    // Ann passed no checkpoint, so the one taken from her is still the first.
    EXPECT_EQ(hidden.checkpoint, 0);
    EXPECT_NE(WaitForChatLine(*ann, "you gave up", from), "");

    // A new mark, so that the removal of Ann's own car is not taken for that of Bob's.
    from = ann->Calls().size();
    bob->Disconnect();
    ASSERT_TRUE(WaitForCallAs(*ann, removed, from));
    EXPECT_EQ(removed.vehicle, bobsCar.vehicle);
}

class StatsExample : public ExampleServer {
protected:
    // Leaves the start to the tests, since each lays out its own scriptfiles first.
    void SetUp() override { Prepare("stats"); }

    std::string StatsFile(const std::string& name) const { return server_.ReadFile("scriptfiles/players/" + name); }

    // Waits until the player's file holds the text.
    bool WaitForStats(const std::string& name, const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (StatsFile(name).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

TEST_F(StatsExample, MoneyScoreAndVisitsAreKeptInThePlayersOwnFileAcrossVisits) {
    // Puts the players folder in place through a file in it; without the folder the gamemode
    // reports it missing at start.
    server_.WriteFile("scriptfiles/players/.keep", "");
    StartServer();
    EXPECT_EQ(server_.Output().find("is missing"), std::string::npos) << server_.Output();

    auto ann = Join("Ann");
    EXPECT_NE(WaitForChatLine(*ann, "welcome! Type /work"), "") << server_.Output();
    rpc::SetPlayerMoney money;
    ASSERT_TRUE(WaitForCallAs(*ann, money));
    EXPECT_EQ(money.money, 0);
    // Each /work pays $100 and one point of score, so two give money=200 and score=2.
    ann->SendChat("/work");
    ann->SendChat("/work");
    EXPECT_NE(WaitForChatLine(*ann, "you have $200."), "");
    ASSERT_TRUE(WaitForStats("Ann.ini", "money=200"));
    EXPECT_NE(StatsFile("Ann.ini").find("score=2"), std::string::npos);
    EXPECT_NE(StatsFile("Ann.ini").find("visits=1"), std::string::npos);
    ann->Disconnect();
    // The lastseen entry shows that the save on leaving has happened; the seconds are read, and
    // Ann comes back, after that.
    ASSERT_TRUE(WaitForStats("Ann.ini", "lastseen=")) << StatsFile("Ann.ini");
    EXPECT_NE(StatsFile("Ann.ini").find("seconds="), std::string::npos);

    auto again = Join("Ann");
    // The file held visits=1, so this visit is the second.
    EXPECT_NE(WaitForChatLine(*again, "welcome back, visit 2; last seen "), "") << server_.Output();
    ASSERT_TRUE(WaitForCallAs(*again, money));
    EXPECT_EQ(money.money, 200);
    again->SendChat("/stats");
    EXPECT_NE(WaitForChatLine(*again, "Money $200, score 2, visit 2."), "");
}

TEST_F(StatsExample, ANameThatIsNoFileNameKeepsNothingAndOnlyAnAdminMayKick) {
    // Written before the start, with the admin mark and no visit, so Boss is an admin who is still
    // greeted as a newcomer.
    server_.WriteFile("scriptfiles/players/Boss.ini", "[stats]\nadmin=True\n");
    StartServer();
    int32_t eveId = -1;
    // Taken as a path from scriptfiles/players/, this name would lead to scriptfiles/Eve.ini,
    // which the end of the test looks for.
    auto eve = Join("../Eve", &eveId);
    EXPECT_NE(WaitForChatLine(*eve, "your name cannot be a file name"), "");
    auto ann = Join("Ann");
    ASSERT_NE(WaitForChatLine(*ann, "welcome!"), "");

    ann->SendChat("/kick " + std::to_string(eveId));
    // A player who is no admin gets the same answer as for a command that does not exist.
    EXPECT_NE(WaitForChatLine(*ann, "Unknown command"), "");
    auto boss = Join("Boss");
    // The "!" tells the greetings apart: a returning player reads "welcome back, visit 2".
    ASSERT_NE(WaitForChatLine(*boss, "welcome!"), "");  // his file held no visit yet
    ann->SendChat("/work");
    ASSERT_TRUE(WaitForStats("Ann.ini", "money=100"));
    // Ids follow the order of joining: Eve 0, Ann 1, Boss 2.
    boss->SendChat("/kick 1");
    const int kicked = ann->WaitForCall("ShowMessageToPlayer");
    ASSERT_GE(kicked, 0);
    rpc::ShowMessageToPlayer notice;
    ASSERT_TRUE(ann->Calls()[static_cast<size_t>(kicked)].As(notice));
    EXPECT_EQ(notice.text, "You were kicked out of the server. Reason: ~b~kicked by Boss");
    // A kicked player's file gets its last entries just as when she leaves by herself.
    EXPECT_TRUE(WaitForStats("Ann.ini", "lastseen="));

    EXPECT_FALSE(std::filesystem::exists(server_.Folder() / "scriptfiles" / "Eve.ini"));
    EXPECT_FALSE(std::filesystem::exists(server_.Folder() / "scriptfiles" / "players" / "..Eve.ini"));
}

TEST_F(StatsExample, AMissingFolderIsToldAtStart) {
    // Makes scriptfiles without the players folder inside it.
    server_.WriteFile("scriptfiles/.keep", "");
    StartServer();
    EXPECT_TRUE(server_.WaitForOutput("Stats: the folder scriptfiles/players/ is missing")) << server_.Output();
}

}  // namespace
}  // namespace docs_test
