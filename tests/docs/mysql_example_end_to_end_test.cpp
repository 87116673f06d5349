// The accounts example of docs/examples/ against the test run's MariaDB: points survive the
// server's restart, and names with quotes in them get accounts of their own.

#include <unistd.h>

#include <ctime>
#include <optional>

#include "example_server.h"
#include "ini_file.h"

namespace docs_test {
namespace {

const fs::path kTestDatabase = DROVAK_TEST_DATABASE;

// Reads one key of the [client] section. The text is copied into the returned string, so the local
// buffer may go.
std::string ReadClientOption(const char* key) {
    char buffer[ini::kValueBufferSize];
    ini::GetString("client", key, "", buffer, sizeof buffer, kTestDatabase.string().c_str());
    return buffer;
}

class AccountsExample : public ExampleServer {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kTestDatabase)) << "No test database (" << kTestDatabase.string()
                                               << "): this test runs through ctest, whose fixture "
                                                  "MariaDbFixture.Start starts one.";
        // A database of its own for each run of the test.
        const std::string database =
            "drovak_docs_" + std::to_string(getpid()) + "_" + std::to_string(std::time(nullptr));
        // The connection settings are split: the port goes into the server's own ini, while host,
        // user, password and database name go into a file under scriptfiles. With process id 4321
        // at time 1700000000 the name is drovak_docs_4321_1700000000. The start is left to the
        // tests, as one of them replaces that file first.
        Prepare("accounts", "[MySQL]\nport=" + ReadClientOption("port") + "\n");
        server_.WriteFile("scriptfiles/database.ini", "[database]\nhost=127.0.0.1\nuser=" + ReadClientOption("user") +
                                                          "\npassword=" + ReadClientOption("password") +
                                                          "\nname=" + database + "\n");
    }
};

TEST_F(AccountsExample, PointsOutliveTheServerAndEveryNameHasItsOwnAccount) {
    StartServer();
    // Matches the fixed start of the database name, since the rest differs with each run.
    ASSERT_TRUE(server_.WaitForOutput("keeping accounts in drovak_docs_", 30s)) << server_.Output();
    auto obrien = Join("O'Brien");
    EXPECT_NE(WaitForChatLine(*obrien, "welcome! Type /work", 0, 10s), "") << server_.Output();
    obrien->SendChat("/work");
    obrien->SendChat("/work");
    // Each /work is worth 10 points, so this line comes once both have been counted.
    EXPECT_NE(WaitForChatLine(*obrien, "You have 20 points."), "") << server_.Output();
    // A name made to break out of a quoted text is only a name.
    auto sly = Join("x' OR '1'='1");
    // The newcomer's greeting and the 0 points below show that the quotes did not lead to
    // O'Brien's account.
    EXPECT_NE(WaitForChatLine(*sly, "welcome! Type /work"), "") << server_.Output();
    sly->SendChat("/points");
    EXPECT_NE(WaitForChatLine(*sly, "You have 0 points."), "");
    sly->SendChat("/top");
    EXPECT_NE(WaitForChatLine(*sly, "Best: 1. O'Brien 20, 2. x' OR '1'='1 0"), "");

    // Quitting by command and waiting for exit code 0 makes sure the first server has ended before
    // the second starts on the same port.
    ASSERT_TRUE(server_.SendLine("quit"));
    ASSERT_EQ(server_.WaitForExit(15s), 0) << server_.Output();
    obrien.reset();
    sly.reset();

    // SetUp does not run again, so the folder and the database name are the same; the 20 points
    // and the visit count must come from the database.
    StartServer();
    auto back = Join("O'Brien");
    EXPECT_NE(WaitForChatLine(*back, "welcome back, you have 20 points (visit 2).", 0, 10s), "") << server_.Output();
}

TEST_F(AccountsExample, WithoutADatabaseThePlayersAreTold) {
    // Replaces the file SetUp wrote, with a login meant to be refused.
    server_.WriteFile("scriptfiles/database.ini", "[database]\nhost=127.0.0.1\nuser=nobody\npassword=wrong\nname=x\n");
    StartServer();
    ASSERT_TRUE(server_.WaitForOutput("Failed to connect to mysql database: ", 30s)) << server_.Output();
    EXPECT_TRUE(server_.WaitForOutput("Accounts: the database did not take the connection")) << server_.Output();
    auto ann = Join("Ann");
    EXPECT_NE(WaitForChatLine(*ann, "nothing is kept on this server today"), "");
    ann->SendChat("/work");
    // Without a connection /work is answered like a command that does not exist.
    EXPECT_NE(WaitForChatLine(*ann, "Unknown command"), "");
}

}  // namespace
}  // namespace docs_test
