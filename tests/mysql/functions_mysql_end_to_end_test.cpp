// The MySQL script functions against the test run's MariaDB, through a gamemode on the real
// server: what ConnectToMySQL, SendQueryToMySQL and DisconnectFromMySQL give the script, what the
// database holds afterwards, and how long a database that stops answering holds the server.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ini_file.h"
#include "server_process.h"
#include "tcp_listener.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::MakeServerIni;
using test_support::ServerProcess;

// Each test hands RunGamemode a piece of Lua that runs inside a real server process and prints
// what the MySQL functions returned; the test then looks for those printed lines in the server's
// output. The address and account come from the option file of the run's shared database, which
// SetUp reads before anything starts. Tests that create tables work in a database named after the
// test, so they don't meet each other's data. The time-out tests measure how long the server was
// held from the time stamps of two of its log lines.
const fs::path kServerBinary = fs::path(DROVAK_BIN_DIR) / "server";
const fs::path kTestDatabase = DROVAK_TEST_DATABASE;

// What the fixture test MariaDbFixture.Start wrote for this run.
struct TestDatabase {
    // Kept as text because it is only pasted into the server's ini.
    std::string port;
    std::string socket;
    std::string user;
    std::string password;
};

std::string ReadClientOption(const char* key) {
    char buffer[ini::kValueBufferSize];
    ini::GetString("client", key, "", buffer, sizeof buffer, kTestDatabase.string().c_str());
    return buffer;
}

std::optional<TestDatabase> ReadTestDatabase() {
    // Only an absent file gives nothing; a file that lacks a key still gives a TestDatabase with
    // that field empty.
    if (!fs::exists(kTestDatabase)) return std::nullopt;
    return TestDatabase{ReadClientOption("port"), ReadClientOption("socket"), ReadClientOption("user"),
                        ReadClientOption("password")};
}

// Lua every fixture gamemode starts with. Dump gives a result table as "<count> {column=type:value ...} ..."
// with the columns sorted, and shows a row missing from the keys 1 to count.
constexpr const char* kLuaHelpers = R"lua(
function Dump(rows)
  local count = 0
  for _ in pairs(rows) do count = count + 1 end
  local parts = {tostring(count)}
  for i = 1, count do
    local row = rows[i]
    if type(row) ~= 'table' then
      parts[#parts + 1] = 'no row ' .. i
    else
      local fields = {}
      for name, value in pairs(row) do fields[#fields + 1] = name .. '=' .. type(value) .. ':' .. tostring(value) end
      table.sort(fields)
      parts[#parts + 1] = '{' .. table.concat(fields, ' ') .. '}'
    end
  end
  return table.concat(parts, ' ')
end
function Show(label, rows) print(label .. ': ' .. Dump(rows)) end
function Connect(host) return ConnectToMySQL(host or '127.0.0.1', USER, PASSWORD) end
function Query(sql) return SendQueryToMySQL((sql:gsub('{db}', DB))) end
)lua";

// Milliseconds since midnight of a log line "2026-06-01 12:00:00,123 [INFO] ..."; nothing when
// the output holds no such line.
std::optional<int64_t> LoggedAt(const std::string& output, const std::string& message) {
    // Takes the first match, and the message may be just the start of the logged text, so it must
    // be distinct from earlier lines.
    const size_t found = output.find("[INFO] " + message);
    if (found == std::string::npos) return std::nullopt;
    // The line starts after the last newline before the match, or at 0 when the match is in the
    // first line of the output.
    const size_t lineStart = output.rfind('\n', found) == std::string::npos ? 0 : output.rfind('\n', found) + 1;
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    // The date fields are read but not stored, and sscanf doesn't count them, so a full match
    // gives 4.
    if (std::sscanf(output.c_str() + lineStart, "%*d-%*d-%*d %d:%d:%d,%d", &hours, &minutes, &seconds,
                    &milliseconds) != 4) {
        return std::nullopt;
    }
    // For 12:00:00,123 this is 43200 seconds * 1000 + 123 = 43200123.
    return ((hours * 60 + minutes) * 60 + seconds) * 1000LL + milliseconds;
}

// Milliseconds between two log lines of the server.
int64_t LoggedBetween(const std::string& output, const std::string& first, const std::string& second) {
    const std::optional<int64_t> start = LoggedAt(output, first);
    const std::optional<int64_t> end = LoggedAt(output, second);
    EXPECT_TRUE(start && end) << output;
    // The -1 lies below the lower bound the callers check, so a missing line can't pass as a short
    // wait.
    if (!start || !end) return -1;
    // The stamps carry no date here, so an end before the start means midnight passed: from
    // 23:59:59,500 (86399500) to 00:00:01,500 (1500) gives 1500 + 86400000 - 86399500 = 2000.
    return *end >= *start ? *end - *start : *end + 24 * 3600 * 1000 - *start;
}

// GoogleTest makes a new fixture object for each test, so each test has a server process of its
// own, while the database server is shared by the whole run.
class MysqlEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<TestDatabase> database = ReadTestDatabase();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty database_.
        ASSERT_TRUE(database) << "No test database (" << kTestDatabase.string()
                              << "): these tests run through ctest, whose fixture MariaDbFixture.Start starts one.";
        database_ = *database;
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The prefix takes 7 characters, so 57 of the test's name remain. Two tests alike in their
        // first 57 characters, ignoring case, would share a database.
        databaseName_ = ("drovak_" + name).substr(0, 64);  // the longest name a database may have
    }

    // Runs `body` in the gamemode's OnGameModeInit on a server without network, with the given
    // time-out and the [MySQL] option group pointing at the test database (plus `extraOptions`),
    // then quits it. The gamemode's database, {db} in its SQL, is made afresh first.
    void RunGamemode(const std::string& body, int timeoutSeconds = 10, const std::string& extraOptions = "",
                     std::optional<uint16_t> port = std::nullopt) {
        // The [MySQL] group comes last in the file, so extraOptions, appended after the port,
        // belong to it. A given port replaces the test database's.
        server_.WriteIni(MakeServerIni(0, "fixture", "maxplayers=0", "mysqltimeout=" + std::to_string(timeoutSeconds)) +
                         "\n[MySQL]\nport=" + (port ? std::to_string(*port) : database_.port) + "\n" + extraOptions);
        // The helpers read USER, PASSWORD and DB as globals. The values go between single quotes
        // unescaped, so they must not contain a quote or a backslash.
        server_.WriteGamemode("fixture", "USER = '" + database_.user + "'\nPASSWORD = '" + database_.password +
                                             "'\nDB = '" + databaseName_ + "'\n" + kLuaHelpers +
                                             "function OnGameModeInit()\n" + body + "\nprint('gamemode done')\nend\n");
        // The ASSERT macros here return from RunGamemode only; the calling test goes on to its own
        // expectations, which then fail as well.
        ASSERT_TRUE(server_.Start(120s));
        // The line is printed after the body, so a Lua error in the body, such as a failed assert,
        // means it never appears and this wait fails.
        ASSERT_TRUE(server_.WaitForOutput("[INFO] gamemode done", 60s)) << server_.Output();
        ASSERT_TRUE(server_.SendLine("quit"));
        EXPECT_EQ(server_.WaitForExit(10s), 0) << server_.Output();
    }

    // Connects and makes the gamemode's database afresh.
    static std::string ConnectAndCreateDatabase() {
        // Gives Lua text and runs nothing itself; a body that uses {db} has to start with it. The
        // DROP comes first because a database left by an earlier run would make CREATE fail.
        return "assert(Connect(), 'no connection')\n"
               "Query('DROP DATABASE IF EXISTS {db}')\n"
               "Query('CREATE DATABASE {db}')\n";
    }

    void ExpectLine(const std::string& line) {
        // The leading space and the newline pin both ends of the text, so "rows: 1" is not found
        // in "rows: 12".
        EXPECT_NE(server_.Output().find(" " + line + "\n"), std::string::npos) << "missing: " << line << "\n"
                                                                               << server_.Output();
    }

    TestDatabase database_;
    std::string databaseName_;
    ServerProcess server_{kServerBinary};
};

TEST_F(MysqlEndToEnd, WrongPasswordFailsWithTheLibrarysErrorLine) {
    // The same script goes on after the refused login, to show that a failed connect leaves
    // queries empty and doesn't stop a later connect from working.
    RunGamemode("print('wrong password: ' .. tostring(ConnectToMySQL('127.0.0.1', USER, PASSWORD .. 'x')))\n"
                "Show('on the failed connection', Query('SELECT 1 AS one'))\n"
                "print('right password: ' .. tostring(Connect()))\n"
                "Show('on the new connection', Query('SELECT 1 AS one'))\n");
    ExpectLine("[ERROR] Failed to connect to mysql database: Access denied for user '" + database_.user +
               "'@'127.0.0.1' (using password: YES)");
    ExpectLine("[INFO] wrong password: false");
    ExpectLine("[INFO] on the failed connection: 0");
    ExpectLine("[INFO] right password: true");
    ExpectLine("[INFO] on the new connection: 1 {one=string:1}");
}

TEST_F(MysqlEndToEnd, QueryResultsReachTheScriptAsTablesOfTexts) {
    struct Case {
        const char* label;
        const char* sql;
        const char* result;
    };
    const Case cases[] = {
        {"create", "CREATE TABLE {db}.people (id INT PRIMARY KEY, name VARCHAR(20) NOT NULL, note VARCHAR(20))", "0"},
        {"insert", "INSERT INTO {db}.people VALUES (1, 'Ann', NULL), (2, 'Bob', 'late')", "0"},
        {"two rows", "SELECT id, name FROM {db}.people ORDER BY id",
         "2 {id=string:1 name=string:Ann} {id=string:2 name=string:Bob}"},
        {"null", "SELECT id, note FROM {db}.people ORDER BY id", "2 {id=string:1} {id=string:2 note=string:late}"},
        {"same column twice", "SELECT name, id AS name FROM {db}.people WHERE id = 1", "1 {name=string:1}"},
        {"a later null", "SELECT name, note AS name FROM {db}.people WHERE id = 1", "1 {}"},
        {"update", "UPDATE {db}.people SET name = 'Cy' WHERE id = 2", "0"},
        {"updated", "SELECT name FROM {db}.people WHERE id = 2", "1 {name=string:Cy}"},
        {"no rows", "SELECT id FROM {db}.people WHERE id = 99", "0"},
        {"types", "SELECT 1.50 AS price, CAST('2016-06-01' AS DATE) AS day, -7 AS n, 2.5e0 AS f",
         "1 {day=string:2016-06-01 f=string:2.5 n=string:-7 price=string:1.50}"},
        {"text", "SELECT 'K\xC3\xBChn ; = \"q\"' AS t", "1 {t=string:K\xC3\xBChn ; = \"q\"}"},
        {"syntax error", "SELEC 1", "0"},
        {"after an error", "SELECT COUNT(*) AS n FROM {db}.people", "1 {n=string:2}"},
        // One statement a call: a second one, as a name with a quote in it could smuggle in,
        // is refused with the first.
        {"two statements", "SELECT 1 AS a; DELETE FROM {db}.people", "0"},
        {"none deleted", "SELECT COUNT(*) AS n FROM {db}.people", "1 {n=string:2}"},
    };
    std::string body = ConnectAndCreateDatabase();
    for (const Case& c : cases) body += std::string("Show('") + c.label + "', Query([==[" + c.sql + "]==]))\n";
    body += "print('zero byte: ' .. #Query([[SELECT CONCAT('a', CHAR(0), 'b') AS v]])[1].v)\n";
    RunGamemode(body);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectLine(std::string("[INFO] ") + c.label + ": " + c.result);
    }
    ExpectLine("[INFO] zero byte: 3");
}

TEST_F(MysqlEndToEnd, ProcedureResultsAreReadToTheEndSoTheNextQueryWorks) {
    // CALL yields a final status after the procedure's own results, and MySQL refuses a new query
    // on a connection while any result is unread. The SELECT after each CALL shows that all were
    // read, though the script gets only the first: a=1 and not b=2.
    RunGamemode(ConnectAndCreateDatabase() +
                "Query('CREATE PROCEDURE {db}.two_results() BEGIN SELECT 1 AS a; SELECT 2 AS b; END')\n"
                "Query('CREATE PROCEDURE {db}.no_result() BEGIN DECLARE x INT; SET x = 1; END')\n"
                "Show('two results', Query('CALL {db}.two_results()'))\n"
                "Show('after two results', Query('SELECT 3 AS c'))\n"
                "Show('no result', Query('CALL {db}.no_result()'))\n"
                "Show('after no result', Query('SELECT 4 AS d'))\n");
    ExpectLine("[INFO] two results: 1 {a=string:1}");
    ExpectLine("[INFO] after two results: 1 {c=string:3}");
    ExpectLine("[INFO] no result: 0");
    ExpectLine("[INFO] after no result: 1 {d=string:4}");
}

TEST_F(MysqlEndToEnd, ConnectingAgainClosesTheOldConnection) {
    // A user variable belongs to one session, so @mark is NULL on the second connection and its
    // row prints as {}. The database may drop a closed connection a little later, so the script
    // asks up to 200 times with pauses of 0.05 s, about 10 s in all. The count is compared with
    // '0' as text because values reach Lua as strings.
    RunGamemode("print('first: ' .. tostring(Connect()))\n"
                "Query([[SET @mark = 'old']])\n"
                "local old = Query('SELECT CONNECTION_ID() AS id')[1].id\n"
                "print('second: ' .. tostring(Connect()))\n"
                "Show('mark', Query('SELECT @mark AS mark'))\n"
                "local open\n"
                "for i = 1, 200 do\n"
                "  open = Query('SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = ' .. old)[1].n\n"
                "  if open == '0' then break end\n"
                "  Query('DO SLEEP(0.05)')\n"
                "end\n"
                "print('old connection open: ' .. open)\n");
    ExpectLine("[INFO] first: true");
    ExpectLine("[INFO] second: true");
    ExpectLine("[INFO] mark: 1 {}");
    ExpectLine("[INFO] old connection open: 0");
}

TEST_F(MysqlEndToEnd, WithoutAConnectionQueriesGiveEmptyTables) {
    // DisconnectFromMySQL is also called with nothing open, before the first connect and again
    // after a disconnect; the script must still run to its end.
    RunGamemode("Show('before connecting', Query('SELECT 1 AS one'))\n"
                "DisconnectFromMySQL()\n"
                "print('connected: ' .. tostring(Connect()))\n"
                "Show('connected', Query('SELECT 1 AS one'))\n"
                "DisconnectFromMySQL()\n"
                "Show('after disconnecting', Query('SELECT 1 AS one'))\n"
                "DisconnectFromMySQL()\n");
    ExpectLine("[INFO] before connecting: 0");
    ExpectLine("[INFO] connected: true");
    ExpectLine("[INFO] connected: 1 {one=string:1}");
    ExpectLine("[INFO] after disconnecting: 0");
}

TEST_F(MysqlEndToEnd, TheOptionGroupNamesTheHostAndTheSocket) {
    if (!DROVAK_TEST_DATABASE_SOCKET_REACHABLE) GTEST_SKIP() << "The database's Unix socket is out of this build's reach";
    RunGamemode("print('by the group\\'s host: ' .. tostring(Connect('')))\n"
                "Show('user', Query('SELECT CURRENT_USER() AS user'))\n"
                "print('by the socket: ' .. tostring(Connect('localhost')))\n"
                "Show('user', Query('SELECT CURRENT_USER() AS user'))\n",
                10, "host=127.0.0.1\nsocket=" + database_.socket + "\n");
    ExpectLine("[INFO] by the group's host: true");
    ExpectLine("[INFO] user: 1 {user=string:" + database_.user + "@127.0.0.1}");
    ExpectLine("[INFO] by the socket: true");
    ExpectLine("[INFO] user: 1 {user=string:" + database_.user + "@localhost}");
}

TEST_F(MysqlEndToEnd, ADatabaseThatStopsAnsweringHoldsTheServerAtMostItsTimeout) {
    // The query would take 30 s against a time-out of 2 s. The next query also comes back empty,
    // so the script has to connect again before it gets results.
    RunGamemode("assert(Connect(), 'no connection')\n"
                "print('slow query starts')\n"
                "Show('slow query', Query('SELECT SLEEP(30) AS s'))\n"
                "Show('after the time-out', Query('SELECT 1 AS one'))\n"
                "print('reconnected: ' .. tostring(Connect()))\n"
                "Show('again', Query('SELECT 1 AS one'))\n",
                2);
    ExpectLine("[INFO] slow query: 0");
    ExpectLine("[INFO] after the time-out: 0");
    ExpectLine("[INFO] reconnected: true");
    ExpectLine("[INFO] again: 1 {one=string:1}");
    const int64_t held = LoggedBetween(server_.Output(), "slow query starts", "slow query: 0");
    // The lower bound shows that the server did wait for the query instead of failing at once. The
    // upper one leaves room for a slow machine, yet stays far below the 30 s of the query.
    EXPECT_GE(held, 1500);
    EXPECT_LE(held, 6000);
}

TEST_F(MysqlEndToEnd, AHostThatNeverAnswersHoldsTheServerAtMostItsTimeout) {
    // Takes connections (the system completes them) but never says a word.
    test_support::TcpListener silent;
    ASSERT_NE(silent.Port(), 0);
    RunGamemode("print('connect starts')\n"
                "print('connected: ' .. tostring(Connect()))\n"
                "Show('query', Query('SELECT 1 AS one'))\n",
                2, "", silent.Port());
    EXPECT_NE(server_.Output().find("[ERROR] Failed to connect to mysql database: Lost connection to server at "
                                    "'handshake: reading initial communication packet'"),
              std::string::npos)
        << server_.Output();
    ExpectLine("[INFO] connected: false");
    ExpectLine("[INFO] query: 0");
    const int64_t held = LoggedBetween(server_.Output(), "connect starts", "connected: false");
    EXPECT_GE(held, 1500);
    EXPECT_LE(held, 6000);
}

}  // namespace
