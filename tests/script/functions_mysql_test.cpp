// The MySQL script functions inside the server process, where no database is needed: without a
// connection, and with one that fails. Queries against a real database are in tests/mysql.

#include <fstream>

#include "script_fixture.h"

namespace {

using MysqlFunctionsTest = ScriptTest;

TEST_F(MysqlFunctionsTest, WithoutAConnectionEveryQueryGivesAnEmptyTable) {
    EXPECT_EQ(EvalLua("type(SendQueryToMySQL('SELECT 1'))"), "table");
    EXPECT_EQ(EvalLua("next(SendQueryToMySQL('SELECT 1'))"), "nil");
    ClearLog();
    EXPECT_EQ(EvalLua("select('#', DisconnectFromMySQL())"), "0");
    EXPECT_EQ(EvalLua("select('#', SendQueryToMySQL('SELECT 1', 'extra'))"), "1");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"[Debug] DisconnectFromMySQL() was called with 0 arguments ",
                                                    "[Debug] SendQueryToMySQL() was called with 2 arguments "}));
}

TEST_F(MysqlFunctionsTest, AFailedConnectionIsLoggedAndStaysCurrent) {
    // Nothing listens on port 1 of loopback: the connection is refused at once.
    std::ofstream("Drovak.ini") << "[MySQL]\nport=1\n";
    ClearLog();
    EXPECT_EQ(EvalLua("ConnectToMySQL('127.0.0.1', 'user', 'secret')"), "false");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Debug] ConnectToMySQL() was called with 3 arguments ");
    // The library adds the system's error number.
    EXPECT_EQ(lines[1].rfind("[ERROR] Failed to connect to mysql database: Can't connect to server on '127.0.0.1' (", 0),
              0u);
    EXPECT_EQ(EvalLua("next(SendQueryToMySQL('SELECT 1'))"), "nil");
}

}  // namespace
