#include "child_process.h"

namespace test_support {

ChildProcess::ChildProcess(std::filesystem::path binary, std::filesystem::path folder,
                           std::vector<std::string> arguments)
    : binary_(std::move(binary)), folder_(std::move(folder)), arguments_(std::move(arguments)), native_(NewNative()) {}

ChildProcess::~ChildProcess() {
    // The kill comes before the join because the reader returns only when the pipe's write end is
    // closed, which the child's death brings about.
    Kill();
    CloseInput();
    if (reader_.joinable()) reader_.join();
}

bool ChildProcess::FinishPreviousRun() {
    if (IsRunning()) return false;
    CloseInput();
    if (reader_.joinable()) reader_.join();
    ClearOutput();
    exitCode_.reset();
    return true;
}

void ChildProcess::ClearOutput() {
    std::lock_guard lock(mutex_);
    output_.clear();
    outputClosed_ = false;
}

void ChildProcess::AppendOutput(const char* bytes, size_t count) {
    std::lock_guard lock(mutex_);
    output_.append(bytes, count);
    outputChanged_.notify_all();
}

void ChildProcess::EndOutput() {
    std::lock_guard lock(mutex_);
    outputClosed_ = true;
    outputChanged_.notify_all();
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout, size_t from) {
    std::unique_lock lock(mutex_);
    const auto found = [&] { return output_.find(text, std::min(from, output_.size())) != std::string::npos; };
    outputChanged_.wait_for(lock, timeout, [&] { return found() || outputClosed_; });
    // Searched once more, because the wait also ends on a timeout or closed output; text that
    // arrived just before the close still counts.
    return found();
}

bool ChildProcess::WaitForOutputEnd(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return outputChanged_.wait_for(lock, timeout, [&] { return outputClosed_; });
}

std::string ChildProcess::Output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

size_t ChildProcess::OutputSize() const {
    std::lock_guard lock(mutex_);
    return output_.size();
}

}  // namespace test_support
