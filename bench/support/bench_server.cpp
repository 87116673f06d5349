/*
 * Runs the server program as a child process and measures it. ServerRun writes the configuration,
 * forks with pipes on the child's console and has a reader thread collect timed lines, which
 * WaitForLine and Lines read under the same mutex. Its destructor kills the child before it joins
 * the reader, whose input ends with the child. The other functions take CPU and memory figures
 * from /proc, and the histogram sorts latencies into fixed buckets so that several can be merged.
 */
#include "bench_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "net/peer.h"

namespace bench {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The steady clock's epoch is arbitrary, so a value has meaning only as a difference from another
// one.
int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

uint16_t FreeUdpPort() {
    net::Peer probe;
    // The process id spreads the first port tried over 20000 to 39999, so benchmarks running side
    // by side tend to start apart: process 45123 begins at 25123.
    for (uint16_t port = static_cast<uint16_t>(20000 + getpid() % 20000);; ++port) {
        net::SocketDescriptor descriptor;
        descriptor.port = port;
        std::strcpy(descriptor.hostAddress, "127.0.0.1");
        if (probe.Startup(1, &descriptor, 1) == net::RAKNET_STARTED) {
            probe.Shutdown(0);
            return port;
        }
    }
}

namespace {

// DROVAK_BENCH_SERVER names another server program than this build's; a Windows build's
// server.exe runs under wine.
std::vector<std::string> ServerCommand() {
    const char* chosen = std::getenv("DROVAK_BENCH_SERVER");
    if (chosen == nullptr || *chosen == '\0') return {std::string(DROVAK_BIN_DIR) + "/server"};
    // Made absolute because the child changes into the temporary folder before it executes the
    // program, where a relative path would no longer lead to it.
    const std::string program = fs::absolute(chosen).string();
    if (program.ends_with(".exe")) return {std::string(DROVAK_SOURCE_DIR) + "/scripts/wine_run.sh", program};
    return {program};
}

}  // namespace

ServerRun::ServerRun(uint16_t port, int maxPlayers, const std::string& extraIni, const std::string& gamemode)
    : port_(port) {
    char pattern[] = "/tmp/drovak-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    fs::create_directories(folder_ / "gamemodes");
    std::ofstream(folder_ / "Drovak.ini") << "[Connection]\nport=" << port << "\nbindip=127.0.0.1\n[Scripts]\n"
                                          << "gamemode=bench\n[Details]\nservername=bench\n"
                                          << "maxplayers=" << maxPlayers << "\n"
                                          << extraIni;
    std::ofstream(folder_ / "gamemodes" / "bench.lua") << gamemode;
    int in[2];
    int out[2];
    // Returning here leaves pid_ and input_ at -1 and the reader unstarted, which the destructor
    // checks one by one.
    if (pipe(in) != 0 || pipe(out) != 0) return;
    const std::vector<std::string> command = ServerCommand();
    // The pointers lead into command's strings, so command has to live until execv; the null
    // pointer marks the end of the list.
    std::vector<char*> arguments;
    for (const std::string& part : command) arguments.push_back(const_cast<char*>(part.c_str()));
    arguments.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(folder_.c_str()) != 0) _exit(127);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(in[1]);
        close(out[0]);
        execv(arguments[0], arguments.data());
        // Reached when execv fails. _exit leaves without running the exit handlers or flushing the
        // stream buffers copied from the parent.
        _exit(127);
    }
    close(in[0]);
    // While the parent held this write end open, the reader would get no end of file after the
    // child's death and the join in the destructor would hang.
    close(out[1]);
    input_ = in[1];
    // Must run before the wait below, since it is what fills lines_.
    reader_ = std::thread([this, fd = out[0]] { ReadOutput(fd); });
    started_ = WaitForLine(" files for upload.", 10s) >= 0;
}

ServerRun::~ServerRun() {
    // The order matters: the child's death closes its end of the output pipe, that ends
    // ReadOutput, and only then can the join return. waitpid also reaps the child so that no
    // zombie stays behind.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
    if (reader_.joinable()) reader_.join();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void ServerRun::ReadOutput(int fd) {
    std::string pending;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        // Taken once per read, so lines that arrive together share a time, and a line split over
        // two reads gets the time of the one that completes it.
        const Clock::time_point at = Clock::now();
        pending.append(buffer, static_cast<size_t>(got));
        std::lock_guard lock(mutex_);
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            lines_.push_back({at, pending.substr(0, end)});
    }
    close(fd);
}

void ServerRun::SendLine(const std::string& line) {
    const std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) < 0) return;
}

// Scans at least once, even with a timeout of zero. The lock is dropped before each sleep so that
// the reader can append. Lines are not removed, so an index stays valid and index + 1 can be
// passed as from to look for the next match.
int ServerRun::WaitForLine(const std::string& text, std::chrono::milliseconds timeout, size_t from) {
    const auto end = Clock::now() + timeout;
    do {
        {
            std::lock_guard lock(mutex_);
            for (size_t i = from; i < lines_.size(); ++i)
                if (lines_[i].text.find(text) != std::string::npos) return static_cast<int>(i);
        }
        std::this_thread::sleep_for(5ms);
    } while (Clock::now() < end);
    return -1;
}

std::vector<ConsoleLine> ServerRun::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

double CpuSecondsOf(const std::string& statPath) {
    std::ifstream stat(statPath);
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or parentheses, so fields
    // are counted from the last one. Skipping ") " lands on field 3; fields 14 and 15 are user and
    // system time in clock ticks.
    const size_t close = content.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stoul(field);
        if (index == 15) {
            stime = std::stoul(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

ProcessFigures ReadProcessFigures(pid_t pid) {
    ProcessFigures figures;
    const std::string proc = "/proc/" + std::to_string(pid);
    figures.cpuSeconds = CpuSecondsOf(proc + "/stat");
    std::error_code error;
    // With the error code a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& task : fs::directory_iterator(proc + "/task", error))
        figures.threadCpuSeconds[task.path().filename().string()] = CpuSecondsOf(task.path() / "stat");
    std::ifstream status(proc + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) figures.rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) figures.peakRssKb = std::atol(line.c_str() + 6);
    }
    return figures;
}

// Threads are matched by id. One that started between the readings counts from zero, and one that
// ended is left out: from {10: 1.0} to {10: 1.5, 11: 0.7} the result is 0.7.
double BusiestThread(const ProcessFigures& before, const ProcessFigures& after) {
    double busiest = 0;
    for (const auto& [thread, seconds] : after.threadCpuSeconds) {
        auto earlier = before.threadCpuSeconds.find(thread);
        busiest = std::max(busiest, seconds - (earlier != before.threadCpuSeconds.end() ? earlier->second : 0.0));
    }
    return busiest;
}

void LatencyHistogram::Add(int64_t microseconds) {
    // 25 µs falls into bucket 2 and 2.5 s into the last, 199999; a negative value goes to bucket
    // 0. max_ keeps the unclamped value.
    const auto bucket = std::clamp<int64_t>(microseconds / kBucketUs, 0, static_cast<int64_t>(kBuckets) - 1);
    ++buckets_[static_cast<size_t>(bucket)];
    ++count_;
    max_ = std::max(max_, microseconds);
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
    for (size_t i = 0; i < kBuckets; ++i) buckets_[i] += other.buckets_[i];
    count_ += other.count_;
    max_ = std::max(max_, other.max_);
}

// Gives the lower edge of the bucket that takes the running count past count_ * fraction: of four
// latencies, 0.5 picks the third smallest. With no latencies, or a fraction of 1, the loop runs
// out and the result is 2000 ms.
double LatencyHistogram::PercentileMs(double fraction) const {
    const auto wanted = static_cast<uint64_t>(static_cast<double>(count_) * fraction);
    uint64_t seen = 0;
    for (size_t i = 0; i < kBuckets; ++i) {
        seen += buckets_[i];
        if (seen > wanted) return static_cast<double>(static_cast<int64_t>(i) * kBucketUs) / 1000.0;
    }
    return static_cast<double>(static_cast<int64_t>(kBuckets) * kBucketUs) / 1000.0;
}

}  // namespace bench
