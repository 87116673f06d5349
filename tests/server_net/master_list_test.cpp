// The announcement's request text and its one exchange with a master list of the test's own.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fake_master_list.h"
#include "master_list.h"
#include "server_config.h"
#include "server_network.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// These values appear literally in the expected texts below, so a change here must be made there
// too. announce keeps its default, which the tests that expect a connection need to be on.
ServerConfig ExampleConfig() {
    ServerConfig config;
    config.port = "2322";
    config.servername = "Test";
    config.maxplayers = 32;
    config.masterip = "127.0.0.1";
    config.masterport = 7000;
    return config;
}

TEST(MasterListRequest, CarriesTheFormInAHeaderAndAsTheBody) {
    const std::string form = "key=Qm3TzW8pHb2NxV5c&port=2322&name=Test&maxclients=32&players=3";
    EXPECT_EQ(BuildMasterListForm(ExampleConfig(), 3), form);
    EXPECT_EQ(BuildMasterListRequest(ExampleConfig(), 3),
              "POST /servers HTTP/1.1\r\n"
              "Host: 127.0.0.1:7000\r\n"
              "Cache-Control: no-cache\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Content: " + form + "\r\n"
              "\r\n" + form);
}

// Encoding works byte by byte: letters and "-._~" stay, while other bytes in these cases become %
// and two uppercase hex digits. The two-byte UTF-8 letter therefore gives two escapes, and an
// encoded CR LF cannot begin a new header line.
TEST(MasterListRequest, EncodesEveryFormValue) {
    struct Case {
        const char* raw;
        const char* encoded;
    };
    const Case cases[] = {
        {"Test", "Test"},
        {"My Server & Co", "My%20Server%20%26%20Co"},
        {"a=b+c", "a%3Db%2Bc"},
        {"line\r\nHost: x", "line%0D%0AHost%3A%20x"},
        {"safe-._~", "safe-._~"},
        {"\xC3\xBC", "%C3%BC"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.raw), c.encoded) << c.raw;

    ServerConfig config = ExampleConfig();
    // Unencoded, this name would add a second players field; encoded, it remains one value and the
    // real count of 1 stays last.
    config.servername = "A&players=99";
    EXPECT_EQ(BuildMasterListForm(config, 1),
              "key=Qm3TzW8pHb2NxV5c&port=2322&name=A%26players%3D99&maxclients=32&players=1");
}

class MasterListAnnouncement : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = ExampleConfig();
        // The global points at the fixture's own member, so a test's later edits to config_ are
        // seen by the announcement. TearDown clears it before that member is destroyed.
        serverConfig = &config_;
        connectionCount = 3;
    }
    void TearDown() override {
        serverConfig = nullptr;
        connectionCount = 0;
    }

    ServerConfig config_;
};

TEST_F(MasterListAnnouncement, SendsTheExactRequestOnce) {
    FakeMasterList master;
    config_.masterport = master.Port();
    AnnounceToMasterList();
    ASSERT_TRUE(master.WaitForRequests(1, 3s));
    const std::string request = master.Requests().front();
    EXPECT_EQ(request, BuildMasterListRequest(config_, 3));
    // The body ends with the player count, 3 from connectionCount, and nothing may follow it.
    EXPECT_EQ(request.back(), '3');
}

TEST_F(MasterListAnnouncement, IsSkippedWhenOffOrWithoutAddress) {
    FakeMasterList master;
    config_.masterport = master.Port();
    config_.announce = false;
    AnnounceToMasterList();
    config_.announce = true;
    config_.masterip.clear();
    AnnounceToMasterList();
    // One wait covers both skipped announcements, since both would have gone to this same
    // listener.
    EXPECT_FALSE(master.WaitForRequests(1, 500ms));
}

TEST_F(MasterListAnnouncement, AClosedMasterCostsNoWait) {
    {
        FakeMasterList closed;  // gone again at once: its port then refuses
        config_.masterport = closed.Port();
    }
    const auto start = Clock::now();
    AnnounceToMasterList();
    // A refused connection has to end the attempt early instead of using up the timeout.
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST_F(MasterListAnnouncement, AMasterThatNeverAnswersCostsAtMostTheTimeout) {
    FakeMasterList silent(FakeMasterList::Mode::kSilent);
    config_.masterport = silent.Port();
    const auto start = Clock::now();
    AnnounceToMasterList();
    const auto took = Clock::now() - start;
    // The lower bound shows that the announcement really waited for an answer; 100 ms of slack
    // allows for timer differences.
    EXPECT_GE(took, std::chrono::milliseconds(kMasterListTimeoutMilliseconds - 100));
    EXPECT_LT(took, std::chrono::milliseconds(kMasterListTimeoutMilliseconds + 1000));
}

}  // namespace
