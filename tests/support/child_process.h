#pragma once
// Runs a program for a test in a working folder of the test's choosing, its output (standard
// output and standard error together) collected in the background. The process is killed when
// the object goes, and it also dies by itself after a bounded lifetime or when the test dies.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

using namespace std::chrono_literals;

enum class StandardInput { Empty, Pipe };

class ChildProcess {
public:
    ChildProcess(std::filesystem::path binary, std::filesystem::path folder, std::vector<std::string> arguments = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the binary in the folder; it is killed after lifetime at the latest. Once a run has
    // ended, Start runs it again with the output collected afresh.
    bool Start(std::chrono::seconds lifetime, StandardInput input);
    // Writes the text to the standard input (when started with StandardInput::Pipe).
    bool SendText(const std::string& text);
    void CloseInput();

    // Waits until the collected output holds text at or after `from`; false on timeout or when
    // the output ends without it.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout, size_t from);
    // Waits until the output has ended (the process and all that held its output have gone).
    bool WaitForOutputEnd(std::chrono::milliseconds timeout);
    std::string Output() const;
    size_t OutputSize() const;

    // Waits for the process to end; its exit code (128 + signal when killed), nothing on timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    bool IsRunning();
    void Kill();

private:
    // The running process, its input and its output as the platform holds them.
    struct Native;
    struct NativeDeleter {
        void operator()(Native* native) const;
    };
    static Native* NewNative();

    // Ends what a run before left behind; false while that run goes on.
    bool FinishPreviousRun();
    // Collects the output until its end, on the reader thread.
    void ReadOutput();
    void ClearOutput();
    void AppendOutput(const char* bytes, size_t count);
    void EndOutput();

    std::filesystem::path binary_;
    std::filesystem::path folder_;
    std::vector<std::string> arguments_;
    std::unique_ptr<Native, NativeDeleter> native_;
    std::optional<int> exitCode_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable outputChanged_;
    std::string output_;
    bool outputClosed_ = false;
};

}  // namespace test_support
