#pragma once
// Runs the real server binary for a test: a fresh temporary working folder with the given
// Drovak.ini and gamemode, its standard input fed line by line, its output (standard output
// and standard error together) collected in the background. The process is killed when the
// object goes, and it also dies by itself after a bounded lifetime or when the test dies.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace test_support {

using namespace std::chrono_literals;

// A UDP port on loopback that was free a moment ago.
uint16_t FindFreeUdpPort();

// A Drovak.ini for a test server: announce off, listening on loopback only, the given port and gamemode; extra lines
// are appended to the end of the [Details] section (for example "maxplayers=4").
std::string MakeServerIni(uint16_t port, const std::string& gamemode, const std::string& extraDetails = "");

class ServerProcess {
public:
    // The folder is created at once; files can be written before Start.
    explicit ServerProcess(std::filesystem::path binary);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    // Writes a file below the folder, creating its folders.
    void WriteFile(const std::filesystem::path& relativePath, const std::string& contents) const;
    void WriteIni(const std::string& contents) const { WriteFile("Drovak.ini", contents); }
    void WriteGamemode(const std::string& name, const std::string& source) const {
        WriteFile("gamemodes/" + name + ".lua", source);
    }
    // Reads a file below the folder; empty when it does not exist.
    std::string ReadFile(const std::filesystem::path& relativePath) const;

    // Starts the binary in the folder; it is killed after lifetime at the latest.
    bool Start(std::chrono::seconds lifetime = 60s);
    // Writes the line and a line break to the server's standard input.
    bool SendLine(const std::string& line) { return SendText(line + "\n"); }
    // Writes the text as it is (the start of a line, for example).
    bool SendText(const std::string& text);
    // Closes the server's standard input (end of input).
    void CloseInput();

    // Waits until the collected output contains text at or after position `from`; true when it does.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = 10s, size_t from = 0);
    // Everything collected so far.
    std::string Output() const;
    size_t OutputSize() const;

    // Waits for the process to end; its exit code (128 + signal when killed), nothing on timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 10s);
    bool IsRunning();
    void Kill();

private:
    void ReadOutput(int fd);

    std::filesystem::path binary_;
    std::filesystem::path folder_;
    int pid_ = -1;
    int inputFd_ = -1;
    std::optional<int> exitCode_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable outputChanged_;
    std::string output_;
    bool outputClosed_ = false;
};

}  // namespace test_support
