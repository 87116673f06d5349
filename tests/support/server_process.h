#pragma once
// Runs the real server binary for a test: a fresh temporary working folder with the given
// Drovak.ini and gamemode, its standard input fed line by line, its output (standard output
// and standard error together) collected in the background. The process is killed when the
// object goes, and it also dies by itself after a bounded lifetime or when the test dies.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace test_support {

// A UDP or TCP port on loopback that was free a moment ago.
uint16_t FindFreeUdpPort();
uint16_t FindFreeTcpPort();

// A Drovak.ini for a test server: announce off, listening on loopback only, the given port and gamemode; extra lines
// are appended to the end of the [Details] section (for example "maxplayers=4") and of the [Scripts] section
// (for example "debug=true"). [Details] comes last, so further sections can be appended to the text.
std::string MakeServerIni(uint16_t port, const std::string& gamemode, const std::string& extraDetails = "",
                          const std::string& extraScripts = "");

// How often part stands in text (a server's output, for example).
size_t CountOccurrences(const std::string& text, const std::string& part);

class ServerProcess {
public:
    // The folder is created at once; files can be written before Start. The arguments go to
    // the binary (a program that runs the server, for example).
    explicit ServerProcess(std::filesystem::path binary, std::vector<std::string> arguments = {});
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

    // Starts the binary in the folder; it is killed after lifetime at the latest. Once a run
    // has ended, Start runs it again in the same folder with the output collected afresh.
    bool Start(std::chrono::seconds lifetime = 60s) { return child_.Start(lifetime, StandardInput::Pipe); }
    // Writes the line and a line break to the server's standard input.
    bool SendLine(const std::string& line) { return SendText(line + "\n"); }
    // Writes the text as it is (the start of a line, for example).
    bool SendText(const std::string& text) { return child_.SendText(text); }
    // Closes the server's standard input (end of input).
    void CloseInput() { child_.CloseInput(); }

    // Waits until the collected output contains text at or after position `from`; true when it does.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = 10s, size_t from = 0) {
        return child_.WaitForOutput(text, timeout, from);
    }
    // Waits until the server's peer listens, which the client-file offer's line announces: a
    // client must not try to connect before.
    bool WaitUntilListening(std::chrono::milliseconds timeout = 10s) {
        return WaitForOutput(" files for upload.\n", timeout);
    }
    // Everything collected so far.
    std::string Output() const { return child_.Output(); }
    size_t OutputSize() const { return child_.OutputSize(); }

    // Waits for the process to end; its exit code (128 + signal when killed), nothing on timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 10s) { return child_.WaitForExit(timeout); }
    bool IsRunning() { return child_.IsRunning(); }
    void Kill() { child_.Kill(); }

private:
    std::filesystem::path folder_;
    ChildProcess child_;
};

}  // namespace test_support
