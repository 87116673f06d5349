#pragma once
// Runs the real mimbot binary for a test. mimbot downloads into "../pls" beside its working
// folder, so each run gets a fresh temporary folder of its own with the working folder "bot"
// inside it; the download lands in Root()/"pls". Output (standard output and standard error)
// is collected in the background; the process is killed when the object goes, after a bounded
// lifetime, or when the test dies.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"

namespace mimbot_test {

using namespace std::chrono_literals;

// A Drovak.ini for mimbot talking to 127.0.0.1:port.
std::string MakeMimbotIni(uint16_t serverPort, const std::string& username, const std::string& extraConnection = "");

class MimbotProcess {
public:
    // The arguments go to the binary (a program that runs mimbot, for example).
    explicit MimbotProcess(std::filesystem::path binary, std::vector<std::string> arguments = {});
    ~MimbotProcess();
    MimbotProcess(const MimbotProcess&) = delete;
    MimbotProcess& operator=(const MimbotProcess&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path WorkFolder() const { return root_ / "bot"; }
    std::filesystem::path DownloadFolder() const { return root_ / "pls"; }
    void WriteIni(const std::string& contents) const;

    // Starts the binary in WorkFolder(); it is killed after lifetime at the latest. Once a run
    // has ended, Start runs it again in the same folders with the output collected afresh.
    bool Start(std::chrono::seconds lifetime = 40s) {
        return child_.Start(lifetime, test_support::StandardInput::Empty);
    }
    // Waits until the output holds text at or after `from`; false on timeout or exit without it.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = 10s, size_t from = 0) {
        return child_.WaitForOutput(text, timeout, from);
    }
    std::string Output() const { return child_.Output(); }
    size_t OutputSize() const { return child_.OutputSize(); }
    bool IsRunning() { return child_.IsRunning(); }
    void Kill() { child_.Kill(); }

private:
    std::filesystem::path root_;
    test_support::ChildProcess child_;
};

}  // namespace mimbot_test
