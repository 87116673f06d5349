#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace test_support {

struct ChildProcess::Native {
    pid_t pid = -1;
    int input = -1;
    int output = -1;  // the reader's end
};

namespace {

void ClosePipe(const int (&ends)[2]) {
    for (const int fd : ends) {
        if (fd >= 0) close(fd);
    }
}

}  // namespace

ChildProcess::Native* ChildProcess::NewNative() { return new Native; }

void ChildProcess::NativeDeleter::operator()(Native* native) const { delete native; }

bool ChildProcess::Start(std::chrono::seconds lifetime, StandardInput input) {
    if (!FinishPreviousRun()) return false;
    const bool withInput = input == StandardInput::Pipe;
    // A child that has already gone must not take the test down with it on the next write.
    if (withInput) signal(SIGPIPE, SIG_IGN);
    int inputPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    if (withInput && pipe2(inputPipe, O_CLOEXEC) != 0) return false;
    if (pipe2(outputPipe, O_CLOEXEC) != 0) {
        ClosePipe(inputPipe);
        return false;
    }
    const std::string binary = binary_.string();
    const std::string folder = folder_.string();
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments_) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const unsigned seconds = static_cast<unsigned>(lifetime.count());

    const pid_t pid = fork();
    if (pid < 0) {
        ClosePipe(inputPipe);
        ClosePipe(outputPipe);
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(126);
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int stdinFd = withInput ? inputPipe[0] : open("/dev/null", O_RDONLY);
        if (stdinFd >= 0) dup2(stdinFd, STDIN_FILENO);
        dup2(outputPipe[1], STDOUT_FILENO);
        dup2(outputPipe[1], STDERR_FILENO);
        alarm(seconds);  // survives exec: the child cannot outlive its lifetime
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    if (withInput) close(inputPipe[0]);
    close(outputPipe[1]);
    native_->pid = pid;
    native_->input = inputPipe[1];
    native_->output = outputPipe[0];
    reader_ = std::thread([this] { ReadOutput(); });
    return true;
}

void ChildProcess::ReadOutput() {
    char chunk[4096];
    for (;;) {
        const ssize_t count = read(native_->output, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        AppendOutput(chunk, static_cast<size_t>(count));
    }
    close(native_->output);
    EndOutput();
}

bool ChildProcess::SendText(const std::string& text) {
    if (native_->input < 0) return false;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(native_->input, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

void ChildProcess::CloseInput() {
    if (native_->input >= 0) close(native_->input);
    native_->input = -1;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (exitCode_) return exitCode_;
    if (native_->pid <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(native_->pid, &status, WNOHANG);
        if (done == native_->pid) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_;
        }
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

bool ChildProcess::IsRunning() { return native_->pid > 0 && !WaitForExit(0ms); }

void ChildProcess::Kill() {
    if (!IsRunning()) return;
    kill(native_->pid, SIGKILL);
    WaitForExit(10s);
}

}  // namespace test_support
