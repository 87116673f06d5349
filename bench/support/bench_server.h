#pragma once
// What the server benchmarks share: the real server binary started in a temporary folder of
// its own with a given configuration and gamemode, its console fed and read line by line with
// the time each line came; its CPU and memory from /proc; latency histograms. Linux only.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline constexpr char kPassword[] = "quilby_rof";

// Microseconds of the steady clock, the time bots put into sentAt.
int64_t NowUs();
// A UDP port on 127.0.0.1 that was free a moment ago.
uint16_t FreeUdpPort();

struct ConsoleLine {
    Clock::time_point at;
    std::string text;
};

class ServerRun {
public:
    // Starts the server on 127.0.0.1:port with maxplayers and the extra lines at the end of its
    // Drovak.ini (its [Details] section, unless they open another); returns once the peer
    // listens (false from Started when it did not). Without a master list it announces nothing.
    // Files (a path below the folder and the contents) are laid into the folder before it starts.
    ServerRun(uint16_t port, int maxPlayers, const std::string& extraIni, const std::string& gamemode,
              const std::map<std::string, std::string>& files = {});
    ~ServerRun();
    ServerRun(const ServerRun&) = delete;
    ServerRun& operator=(const ServerRun&) = delete;

    bool Started() const { return started_; }
    pid_t Pid() const { return pid_; }
    uint16_t Port() const { return port_; }
    void SendLine(const std::string& line);
    // Waits for a line that contains the text, among the lines from index `from` on; its index or -1.
    int WaitForLine(const std::string& text, std::chrono::milliseconds timeout, size_t from = 0);
    std::vector<ConsoleLine> Lines() const;

private:
    void ReadOutput(int fd);

    uint16_t port_;
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int input_ = -1;
    bool started_ = false;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<ConsoleLine> lines_;
};

struct ProcessFigures {
    double cpuSeconds = 0;
    std::map<std::string, double> threadCpuSeconds;
    long rssKb = 0;
    long peakRssKb = 0;
};

// User and system time of a /proc stat file, in seconds.
double CpuSecondsOf(const std::string& statPath);
ProcessFigures ReadProcessFigures(pid_t pid);
// CPU seconds of the thread that used most between the two readings.
double BusiestThread(const ProcessFigures& before, const ProcessFigures& after);

// Latencies in 10 µs buckets up to 2 s; longer ones count in the last.
class LatencyHistogram {
public:
    void Add(int64_t microseconds);
    void Merge(const LatencyHistogram& other);
    uint64_t Count() const { return count_; }
    double PercentileMs(double fraction) const;
    double MaxMs() const { return static_cast<double>(max_) / 1000.0; }

private:
    static constexpr int64_t kBucketUs = 10;
    static constexpr size_t kBuckets = 200000;
    std::vector<uint32_t> buckets_ = std::vector<uint32_t>(kBuckets, 0);
    uint64_t count_ = 0;
    int64_t max_ = 0;
};

}  // namespace bench
