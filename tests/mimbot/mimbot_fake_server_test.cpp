// The real mimbot binary against a stand-in server: the join, the repeated join request,
// the closing lines, text packets, the connection settings and the folder download.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "fake_server.h"
#include "mimbot_process.h"
#include "net/peer.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mimbot_test::FakeServer;
using mimbot_test::MakeMimbotIni;
using mimbot_test::MimbotProcess;

// DROVAK_BIN_DIR has to be defined by the build as the folder that holds the binaries.
const fs::path kMimbotBinary = fs::path(DROVAK_BIN_DIR) / "mimbot";

// The whole line with its colour marks and line end, so a match also proves that nothing was added
// or cut.
std::string Greeting(const std::string& name) {
    return "Hi ~b~" + name + "~w~, you have successfully connected to the server!\n";
}

// A temporary folder that goes with the test.
class TemporaryFolder {
public:
    TemporaryFolder() {
        path_ = test_support::MakeTemporaryFolder("drovak-mimbot-offer-");
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }
    void Write(const fs::path& relative, const std::string& contents) const {
        fs::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary) << contents;
    }

private:
    fs::path path_;
};

// A file that is missing or cannot be opened gives an empty string, so comparing it with expected
// contents fails without a separate check.
std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Follows one id through the whole exchange: the server puts 7 in its join reply, and mimbot has
// to send the same 7 back in "PlayerConnect". Comparing the whole list also catches a second call.
TEST(MimbotWithFakeServer, JoinsAndSignalsPlayerConnectWithTheIdGiven) {
    FakeServer server;
    server.AnswerJoinsWith(7);
    MimbotProcess bot(kMimbotBinary);
    // A name with format directives must come out as typed.
    bot.WriteIni(MakeMimbotIni(server.Port(), "Bot%s%n%d"));
    ASSERT_TRUE(bot.Start());

    // This wait also serves the join, since the polling inside it receives the request and sends
    // the reply. Both records are therefore filled when it returns.
    ASSERT_TRUE(server.WaitForPlayerConnect(10s)) << bot.Output();
    ASSERT_EQ(server.Joins().size(), 1u);
    EXPECT_EQ(server.Joins()[0].request.name, "Bot%s%n%d");
    EXPECT_EQ(server.Joins()[0].request.version, "0.1b RC3-1");
    EXPECT_EQ(server.PlayerConnects(), std::vector<int32_t>{7});

    ASSERT_TRUE(bot.WaitForOutput("GUID is: ")) << bot.Output();
    // The wait above matches as soon as "GUID is: " appears, which may be before the number and
    // the line end. The pause lets the rest arrive before the output is copied.
    std::this_thread::sleep_for(100ms);
    const std::string expectedStart = "\n127.0.0.1 joining with port: " + std::to_string(server.Port()) + "\n" +
                                      Greeting("Bot%s%n%d");
    const std::string output = bot.Output();
    // Compared from the very first byte, so anything printed ahead of the joining line fails the
    // test.
    EXPECT_EQ(output.substr(0, expectedStart.size()), expectedStart) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\nGUID is: ~b~#\d+\n)"))) << output;
    EXPECT_TRUE(bot.IsRunning());
}

// Leaves the first request unanswered and measures the time until the next one. The times are
// taken when Poll() receives the requests, not when mimbot sends them, so the limits need some
// slack.
TEST(MimbotWithFakeServer, RepeatsTheJoinRequestOnlyAfterMoreThanTenWholeSeconds) {
    FakeServer server;  // never answers
    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(server.Port(), "Patient"));
    ASSERT_TRUE(bot.Start());

    ASSERT_TRUE(server.WaitForJoins(1, 10s)) << bot.Output();
    // The count includes the first request. This timeout starts when the first wait returns, so 14
    // s covers the longest gap allowed below.
    ASSERT_TRUE(server.WaitForJoins(2, 14s)) << bot.Output();
    const auto gap = server.Joins()[1].at - server.Joins()[0].at;
    // Whole seconds: "more than 10" means 11 on the clock, so the gap lies between 10 and 12 s.
    EXPECT_GT(gap, 10s);
    // With seconds cut to whole numbers, a request sent at 3.9 is due at 14.0, 10.1 s later, and
    // one sent at 3.0 is due 11 s later. The upper limit leaves the rest for delays.
    EXPECT_LT(gap, 12500ms);
    EXPECT_TRUE(server.PlayerConnects().empty());
    // Each join request comes with a new file request.
    EXPECT_TRUE(bot.WaitForOutput("\nDownloading set 0\n")) << bot.Output();
    // The set number has moved from 0 to 1, which tells a new file request from a repeated line of
    // the old one.
    EXPECT_TRUE(bot.WaitForOutput("\nDownloading set 1\n")) << bot.Output();
}

TEST(MimbotWithFakeServer, AClosedConnectionPrintsItsLineAndLeavesTheProgramIdle) {
    FakeServer server;
    // Zero is a usable answer here: an id is sent whenever one is set, and the wait below looks at
    // whether a call was recorded, not at its value.
    server.AnswerJoinsWith(0);
    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(server.Port(), "Closed"));
    ASSERT_TRUE(bot.Start());
    ASSERT_TRUE(server.WaitForPlayerConnect(10s)) << bot.Output();

    server.CloseClient();
    ASSERT_TRUE(bot.WaitForOutput("~r~Connection closed!\n")) << bot.Output();
    // Idle means: no further packet is taken, so a later text is never printed.
    server.SendBytes({'~', 'b', '~', 'l', 'a', 't', 'e', 0});
    // An absence cannot be waited for, so the test allows a fixed time before it looks.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(bot.IsRunning());
    EXPECT_EQ(bot.Output().find("~b~late"), std::string::npos) << bot.Output();
}

// Checks two refusals that happen before any join, each with its own server. In neither block does
// the test poll the server while mimbot connects, so the refusal has to come from the peer itself
// and not from Poll().
TEST(MimbotWithFakeServer, AFullServerAndABannedAddressPrintTheirLines) {
    {
        // One connection is all this server takes, and the peer below uses it up.
        FakeServer server("quilby_rof", 1);
        auto first = std::make_unique<net::Peer>();
        net::SocketDescriptor descriptor;
        ASSERT_EQ(first->Startup(1, &descriptor, 1), net::RAKNET_STARTED);
        first->Connect("127.0.0.1", server.Port(), "quilby_rof", 10);
        // The place must be taken before mimbot starts, or mimbot could get it and the other peer
        // would be refused. The occupying peer stays alive until the block ends.
        ASSERT_TRUE(server.WaitForClient());

        MimbotProcess bot(kMimbotBinary);
        bot.WriteIni(MakeMimbotIni(server.Port(), "Late"));
        ASSERT_TRUE(bot.Start());
        EXPECT_TRUE(bot.WaitForOutput("~r~Server is full!\n")) << bot.Output();
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(bot.IsRunning());
        EXPECT_EQ(bot.Output().find("Hi ~b~"), std::string::npos) << bot.Output();
    }
    {
        FakeServer server;
        // The ban has to be in place before mimbot's first attempt.
        server.Peer().AddToBanList("127.0.0.1");
        MimbotProcess bot(kMimbotBinary);
        bot.WriteIni(MakeMimbotIni(server.Port(), "Banned"));
        ASSERT_TRUE(bot.Start());
        EXPECT_TRUE(bot.WaitForOutput("~r~You're banned from this server!\n")) << bot.Output();
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(bot.IsRunning());
    }
}

TEST(MimbotWithFakeServer, PrintsUnknownPacketsAsTextWithinTheirOwnLength) {
    FakeServer server;
    server.AnswerJoinsWith(3);
    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(server.Port(), "Reader"));
    ASSERT_TRUE(bot.Start());
    ASSERT_TRUE(server.WaitForPlayerConnect(10s)) << bot.Output();

    // 203 bytes in all, well past the 127 characters that are expected to be shown.
    const std::string longText = "~y~" + std::string(200, 'x');
    // Packets go out reliable and ordered on one channel, so once the last text is printed the
    // earlier ones have been dealt with. That makes it the end mark for the wait below.
    const std::vector<std::vector<uint8_t>> packets = {
        {'~', 'b', '~', 'n', 'o', ' ', 'e', 'n', 'd'},                // no terminator: ends with the packet
        {'~', 'g', '~', '%', 's', '%', 'n', 0, 'h', 'i', 'd', 'e'},  // ends at its zero, printed as typed
        {ID_PLAYER_LEFT, 0, 0, 0, 3, 0, 1, 'x'},                       // ignored
        {ID_VEHICLE_SYNC, 'V', 'S'},                                   // shown like any other text
        std::vector<uint8_t>(longText.begin(), longText.end()),
        {'~', 'w', '~', 'l', 'a', 's', 't'},
    };
    for (const auto& packet : packets) server.SendBytes(packet);
    ASSERT_TRUE(bot.WaitForOutput("~w~last\n")) << bot.Output();

    const std::string output = bot.Output();
    // One unbroken string checks order and silence together: the ignored packet would show up
    // between the second text and the byte 0x89. The long text is cut to "~y~" and 124 letters,
    // 127 characters in all.
    const std::string expected = "~b~no end\n~g~%s%n\n\x89VS\n" + longText.substr(0, 127) + "\n~w~last\n";
    EXPECT_NE(output.find(expected), std::string::npos) << output;
    // These letters follow the zero in the second packet, so finding them would mean that printing
    // ran on past the terminator.
    EXPECT_EQ(output.find("hide"), std::string::npos);
}

TEST(MimbotWithFakeServer, SendsThePasswordAsTenBytesZeroPadded) {
    // The server compares all ten bytes, so padding counts. "quilby_ro" has nine letters and
    // travels with a zero as its tenth byte, where the server has an "f", and is refused.
    const struct {
        const char* configured;
        std::string serverPassword;
        bool accepted;
    } cases[] = {
        {"short", std::string("short\0\0\0\0\0", 10), true},
        {"quilby_rof_and_more", "quilby_rof", true},  // only ten bytes travel
        {"quilby_ro", "quilby_rof", false},
    };
    for (const auto& c : cases) {
        // A new server for each case also empties the recorded calls, so an accepted case cannot
        // make the next one pass.
        FakeServer server(c.serverPassword);
        server.AnswerJoinsWith(1);
        MimbotProcess bot(kMimbotBinary);
        bot.WriteIni(MakeMimbotIni(server.Port(), "Pw", std::string("password=") + c.configured));
        ASSERT_TRUE(bot.Start());
        if (c.accepted) {
            EXPECT_TRUE(server.WaitForPlayerConnect(10s)) << c.configured << "\n" << bot.Output();
            EXPECT_TRUE(bot.WaitForOutput(Greeting("Pw"))) << bot.Output();
        } else {
            // Waits the full two seconds when all is well, because a refused client never gets as
            // far as a join request.
            EXPECT_FALSE(server.WaitForJoins(1, 2s)) << c.configured;
            EXPECT_EQ(bot.Output().find("Hi ~b~"), std::string::npos) << bot.Output();
        }
    }
}

TEST(MimbotWithFakeServer, AFailedAttemptPrintsNothing) {
    uint16_t silentPort = 0;
    {
        // The system picks the port, and the end of this block closes the socket again. Nothing
        // answers there afterwards.
        FakeServer gone;  // a port that was just free and now has nobody behind it
        silentPort = gone.Port();
    }
    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(silentPort, "Nobody"));
    ASSERT_TRUE(bot.Start());
    const std::string startLines = "\n127.0.0.1 joining with port: " + std::to_string(silentPort) + "\n";
    // Twelve attempts half a second apart, then the library gives up.
    std::this_thread::sleep_for(8s);
    // Equality, not a search: the failed attempt must add nothing to the opening line.
    EXPECT_EQ(bot.Output(), startLines);
    EXPECT_TRUE(bot.IsRunning());
}

TEST(MimbotWithFakeServer, ATakenClientPortIsReportedInOneLine) {
    FakeServer server;
    // The stand-in's own socket holds the port mimbot is told to use.
    MimbotProcess bot(kMimbotBinary);
    // Written by hand because MakeMimbotIni() fixes the client port at 0, which lets the system
    // choose a free one and would avoid the clash.
    bot.WriteIni("[Connection]\nip=127.0.0.1\nport=" + std::to_string(server.Port()) +
                 "\nclientport=" + std::to_string(server.Port()) + "\n[Details]\nusername=Blocked\n");
    ASSERT_TRUE(bot.Start());
    ASSERT_TRUE(bot.WaitForOutput("not able to connect :(\n")) << bot.Output();
    // Gives a second message time to appear, so that the equality below really proves there is
    // just one.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(bot.Output(), "\n127.0.0.1 joining with port: " + std::to_string(server.Port()) +
                                "\nnot able to connect :(\n");
    EXPECT_TRUE(bot.IsRunning());
}

TEST(MimbotWithFakeServer, AnAttemptThatCannotStartIsReportedInOneLine) {
    struct Case {
        const char* what;
        const char* ip;
        const char* port;
    };
    // A port outside 0 to 65535 would otherwise wrap onto another (70000 onto 4464).
    const Case cases[] = {{"no address", "", "7777"},
                          {"no port", "127.0.0.1", ""},
                          {"a port past 65535", "127.0.0.1", "70000"},
                          {"a negative port", "127.0.0.1", "-1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MimbotProcess bot(kMimbotBinary);
        bot.WriteIni(std::string("[Connection]\nip=") + c.ip + "\nport=" + c.port +
                     "\nclientport=0\n[Details]\nusername=Nowhere\n");
        ASSERT_TRUE(bot.Start());
        ASSERT_TRUE(bot.WaitForOutput("not able to connect :(\n")) << bot.Output();
        EXPECT_TRUE(bot.IsRunning());
    }
}

// Runs mimbot three times in the same folders: first with nothing downloaded, then with everything
// in place, then with one file altered. Start() collects the output afresh, so each check sees its
// own run alone.
TEST(MimbotWithFakeServer, DownloadsTheOfferedFilesOnceAndPrintsTheirProgress) {
    TemporaryFolder offer;
    std::string big(100000, '\0');
    // The pattern repeats every 251 bytes (0, 138, 25 and so on). As 251 is prime, pieces
    // misplaced by a block size such as 1024 do not line up with it, and the comparison notices.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);
    offer.Write("clientplugins/top.txt", "top level");
    offer.Write("clientplugins/sub/deeper/big.bin", big);
    FakeServer server;
    server.OfferClientPlugins(offer.Path().string());
    server.AnswerJoinsWith(2);

    MimbotProcess bot(kMimbotBinary);
    bot.WriteIni(MakeMimbotIni(server.Port(), "Loader"));
    ASSERT_TRUE(bot.Start());
    // The server has to be polled while mimbot downloads, since this thread serves the files. A
    // zero timeout makes the inner wait a single look, and PollUntil() does the waiting.
    ASSERT_TRUE(server.PollUntil([&] { return bot.WaitForOutput("Download complete.\n", 0ms); }, 15s))
        << bot.Output();
    EXPECT_EQ(ReadWhole(bot.DownloadFolder() / "clientplugins/top.txt"), "top level");
    EXPECT_EQ(ReadWhole(bot.DownloadFolder() / "clientplugins/sub/deeper/big.bin"), big);
    const std::string output = bot.Output();
    EXPECT_NE(output.find("\nDownloading set 0\n"), std::string::npos) << output;
    // A line without a dot after the set number tells progress within a file; the dot marks a
    // finished one. The total is 100000 bytes plus the 9 of "top level".
    EXPECT_NE(output.find("\n0 (25%) 1/2 clientplugins/sub/deeper/big.bin 100000b / 100009b\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("\n0. (100%) 1/2 clientplugins/sub/deeper/big.bin 100000b / 100009b\n"
                          "0. (100%) 2/2 clientplugins/top.txt 9b / 100009b\nDownload complete.\n"),
              std::string::npos)
        << output;

    // A second run finds everything in place: the set carries no file.
    bot.Kill();
    // Taken after the first run has ended, and compared at the very end, so it covers both later
    // runs. Equal contents alone would not show whether the file had been written again.
    const auto bigWritten = fs::last_write_time(bot.DownloadFolder() / "clientplugins/sub/deeper/big.bin");
    ASSERT_TRUE(bot.Start());
    ASSERT_TRUE(server.PollUntil([&] { return bot.WaitForOutput("Download complete.\n", 0ms); }, 15s))
        << bot.Output();
    EXPECT_NE(bot.Output().find("\nDownloading set 0\nDownload complete.\n"), std::string::npos) << bot.Output();
    // Both kinds of progress line contain "%)", so its absence means no file was reported.
    EXPECT_EQ(bot.Output().find("%)"), std::string::npos) << bot.Output();

    // A file changed here is the only one sent again.
    bot.Kill();
    // The unnamed stream closes at the end of this statement, so the new contents are written out
    // before mimbot starts and compares them.
    std::ofstream(bot.DownloadFolder() / "clientplugins/top.txt", std::ios::binary) << "stale";
    ASSERT_TRUE(bot.Start());
    ASSERT_TRUE(server.PollUntil([&] { return bot.WaitForOutput("Download complete.\n", 0ms); }, 15s))
        << bot.Output();
    // Both the count and the total cover just the altered file, 1/1 and 9 bytes, although two
    // files are on offer.
    EXPECT_NE(bot.Output().find("\n0. (100%) 1/1 clientplugins/top.txt 9b / 9b\nDownload complete.\n"),
              std::string::npos)
        << bot.Output();
    EXPECT_EQ(ReadWhole(bot.DownloadFolder() / "clientplugins/top.txt"), "top level");
    EXPECT_EQ(fs::last_write_time(bot.DownloadFolder() / "clientplugins/sub/deeper/big.bin"), bigWritten);
}

}  // namespace
