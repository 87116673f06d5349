// Starts and stops the MariaDB server that the MySQL tests of one test run share: a private
// temporary data folder, loopback only, a free port and a socket of its own, and a user with a
// password.
//
//   mariadb_fixture start STATE   installs and starts the server, waits until it answers, creates
//                                 the user and writes STATE, an option file naming the port, the
//                                 socket, the user and the password
//   mariadb_fixture stop STATE    stops it, removes its folder and STATE
//
// A keeper process owns the server. It stops it on "stop", when the test runner that ran "start"
// has gone (an interrupted run) and after a bounded lifetime, so no run leaves a server behind.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <mysql.h>

#include "ini_file.h"
#include "server_process.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kUser = "drovak";
constexpr auto kKeeperLifetime = 3h;
constexpr auto kReadyTimeout = 120s;
constexpr auto kShutdownTimeout = 60s;
constexpr int kStartAttempts = 3;
// Room for the socket's name: a Unix socket path holds at most 107 characters.
constexpr size_t kMaxSocketPathLength = 100;

volatile sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

struct Server {
    fs::path folder;
    fs::path log;
    uint16_t port = 0;
    std::string password;

    fs::path DataFolder() const { return folder / "data"; }
    fs::path Socket() const { return folder / "mysqld.sock"; }
};

std::optional<fs::path> FindProgram(const std::string& name) {
    std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/usr/bin:/usr/local/sbin:/usr/local/bin:/usr/libexec";
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        const fs::path candidate = fs::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::string RandomPassword() {
    unsigned char bytes[12] = {};
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    std::string text;
    for (const unsigned char byte : bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::vector<char*> ArgumentVector(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

// Standard input from /dev/null, output appended to the log: the test runner waits for the
// output of a test to end, so nothing that outlives this program may hold it.
void RedirectStandardStreams(const fs::path& log) {
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (input >= 0) dup2(input, STDIN_FILENO);
    if (output >= 0) {
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
    }
}

// Runs a program to its end with its output in the log; its exit code, or -1.
int Run(std::vector<std::string> arguments, const fs::path& log) {
    std::vector<char*> argv = ArgumentVector(arguments);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        RedirectStandardStreams(log);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> AsUserArguments() {
    // The server refuses to run as root unless told to.
    if (geteuid() == 0) return {"--user=root"};
    return {};
}

std::vector<std::string> ServerArguments(const fs::path& program, const Server& server) {
    std::vector<std::string> arguments = {
        program.string(),
        "--no-defaults",
        "--datadir=" + server.DataFolder().string(),
        "--socket=" + server.Socket().string(),
        "--pid-file=" + (server.folder / "mysqld.pid").string(),
        "--tmpdir=" + server.folder.string(),
        "--log-error=" + server.log.string(),
        "--port=" + std::to_string(server.port),
        "--bind-address=127.0.0.1",
        "--skip-name-resolve",
        "--innodb-buffer-pool-size=32M",
        "--max-connections=500",
    };
    for (std::string& argument : AsUserArguments()) arguments.push_back(std::move(argument));
    return arguments;
}

bool IsAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Waits for a child to end; false when it is still running at the deadline.
bool WaitForChild(pid_t pid, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
}

// The keeper: starts the database server as its own child and stops it when asked, when the
// watched process (the test runner) is gone or when its lifetime is over; then removes the folder
// and the state file that names it.
[[noreturn]] void RunKeeper(const fs::path& program, const Server& server, const fs::path& state, pid_t watched) {
    setsid();  // out of the runner's process group, so an interrupt reaches the runner only
    RedirectStandardStreams(server.log);
    signal(SIGTERM, RequestStop);
    signal(SIGINT, RequestStop);
    signal(SIGHUP, RequestStop);
    std::vector<std::string> arguments = ServerArguments(program, server);
    std::vector<char*> argv = ArgumentVector(arguments);
    const pid_t keeper = getpid();
    const pid_t database = fork();
    if (database == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives its keeper
        if (getppid() != keeper) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const auto deadline = Clock::now() + kKeeperLifetime;
    bool databaseEnded = database < 0;
    while (!databaseEnded && !stopRequested && IsAlive(watched) && Clock::now() < deadline) {
        int status = 0;
        databaseEnded = waitpid(database, &status, WNOHANG) == database;
        if (!databaseEnded) std::this_thread::sleep_for(200ms);
    }
    if (!databaseEnded) {
        kill(database, SIGTERM);
        if (!WaitForChild(database, kShutdownTimeout)) {
            kill(database, SIGKILL);
            WaitForChild(database, 10s);
        }
    }
    std::error_code ignored;
    fs::remove_all(server.folder, ignored);
    if (ini::GetInt("fixture", "keeper", 0, state.c_str()) == keeper) fs::remove(state, ignored);
    _exit(0);
}

void StopKeeper(pid_t keeper) {
    kill(keeper, SIGTERM);
    WaitForChild(keeper, kShutdownTimeout + 10s);
}

MYSQL* ConnectAsRoot(const Server& server) {
    MYSQL* handle = mysql_init(nullptr);
    if (handle == nullptr) return nullptr;
    const unsigned int timeout = 5;
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    if (mysql_real_connect(handle, "localhost", "root", "", nullptr, 0, server.Socket().c_str(), 0) == nullptr) {
        mysql_close(handle);
        return nullptr;
    }
    return handle;
}

// Waits until the server takes connections; nothing when the keeper ended first (the server
// could not start) or time ran out, and then the keeper has ended.
MYSQL* WaitUntilReady(const Server& server, pid_t keeper) {
    const auto deadline = Clock::now() + kReadyTimeout;
    while (Clock::now() < deadline) {
        if (MYSQL* handle = ConnectAsRoot(server)) return handle;
        int status = 0;
        if (waitpid(keeper, &status, WNOHANG) == keeper) return nullptr;
        std::this_thread::sleep_for(100ms);
    }
    StopKeeper(keeper);
    return nullptr;
}

bool CreateUser(MYSQL* handle, const Server& server) {
    for (const char* host : {"localhost", "127.0.0.1"}) {
        const std::string account = std::string("'") + kUser + "'@'" + host + "'";
        for (const std::string& statement :
             {"CREATE USER " + account + " IDENTIFIED BY '" + server.password + "'",
              "GRANT ALL PRIVILEGES ON *.* TO " + account}) {
            if (mysql_query(handle, statement.c_str()) != 0) {
                std::cerr << "Setting up the test user failed: " << mysql_error(handle) << "\n";
                return false;
            }
        }
    }
    return true;
}

bool WriteState(const fs::path& state, const Server& server, pid_t keeper) {
    const fs::path temporary = state.string() + ".new";
    {
        std::ofstream file(temporary);
        file << "; The MariaDB server of this test run, written by mariadb_fixture; "
                "stopped by \"mariadb_fixture stop\" or when the test run ends.\n"
             << "[client]\nport=" << server.port << "\nsocket=" << server.Socket().string() << "\nuser=" << kUser
             << "\npassword=" << server.password << "\n[fixture]\nkeeper=" << keeper
             << "\nfolder=" << server.folder.string() << "\n";
        if (!file) return false;
    }
    std::error_code error;
    fs::rename(temporary, state, error);
    return !error;
}

std::string ReadStateText(const fs::path& state, const char* section, const char* key) {
    char buffer[ini::kValueBufferSize];
    ini::GetString(section, key, "", buffer, sizeof buffer, state.c_str());
    return buffer;
}

// The keeper of a state file is a copy of this program; a process that only reuses its id is not.
bool IsKeeper(pid_t pid) {
    std::error_code error;
    const fs::path own = fs::read_symlink("/proc/self/exe", error);
    const fs::path other = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return !error && own == other;
}

int Stop(const fs::path& state) {
    if (!fs::exists(state)) return 0;
    const pid_t keeper = ini::GetInt("fixture", "keeper", 0, state.c_str());
    if (keeper > 0 && IsKeeper(keeper)) {
        kill(keeper, SIGTERM);
        const auto deadline = Clock::now() + kShutdownTimeout + 10s;
        while (IsAlive(keeper) && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
        if (IsAlive(keeper)) kill(-keeper, SIGKILL);  // the keeper's whole session: it and the server
    }
    const fs::path folder = ReadStateText(state, "fixture", "folder");
    std::error_code ignored;
    if (folder.filename().string().starts_with("drovak-mariadb-")) fs::remove_all(folder, ignored);
    fs::remove(state, ignored);
    std::cout << "The test database is stopped.\n";
    return 0;
}

void PrintLog(const fs::path& log) {
    std::ifstream file(log);
    std::cerr << "--- " << log.string() << " ---\n" << file.rdbuf() << "\n";
}

fs::path MakeServerFolder() {
    fs::path folder = test_support::MakeTemporaryFolder("drovak-mariadb-");
    if ((folder / "mysqld.sock").string().size() <= kMaxSocketPathLength) return folder;
    fs::remove_all(folder);
    std::string pattern = "/tmp/drovak-mariadb-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    return pattern;
}

int Start(const fs::path& state) {
    const std::optional<fs::path> database = FindProgram("mariadbd");
    const std::optional<fs::path> installer = FindProgram("mariadb-install-db");
    if (!database || !installer) {
        std::cerr << "The MySQL tests need the MariaDB server, but " << (database ? "mariadb-install-db" : "mariadbd")
                  << " is not installed: install the Debian package mariadb-server (scripts/install_deps.sh does).\n";
        return 1;
    }
    Stop(state);  // what an interrupted run may have left
    const pid_t runner = getppid();
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
        Server server;
        server.folder = MakeServerFolder();
        server.log = state.string() + ".log";
        server.password = RandomPassword();
        std::ofstream(server.log, std::ios::trunc).close();
        std::vector<std::string> install = {installer->string(), "--no-defaults",
                                            "--datadir=" + server.DataFolder().string(),
                                            "--auth-root-authentication-method=normal", "--skip-test-db",
                                            "--skip-name-resolve"};
        for (std::string& argument : AsUserArguments()) install.push_back(std::move(argument));
        if (Run(install, server.log) != 0) {
            std::cerr << "mariadb-install-db failed.\n";
            PrintLog(server.log);
            fs::remove_all(server.folder);
            return 1;
        }
        server.port = test_support::FindFreeTcpPort();
        std::cout.flush();
        const pid_t keeper = fork();
        if (keeper < 0) return 1;
        if (keeper == 0) RunKeeper(*database, server, state, runner);
        MYSQL* root = WaitUntilReady(server, keeper);
        if (root == nullptr) {
            // Another program may have taken the port in the meantime: try again on a new one.
            std::cerr << "The test database did not start (attempt " << attempt << ").\n";
            PrintLog(server.log);
            continue;
        }
        const bool ready = CreateUser(root, server) && WriteState(state, server, keeper);
        mysql_close(root);
        mysql_library_end();
        if (!ready) {
            StopKeeper(keeper);
            return 1;
        }
        std::cout << "The test database listens on 127.0.0.1:" << server.port << " and " << server.Socket().string()
                  << " (" << state.string() << ").\n";
        return 0;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "start") return Start(argv[2]);
    if (command == "stop") return Stop(argv[2]);
    std::cerr << "usage: mariadb_fixture start|stop STATE-FILE\n";
    return 2;
}
