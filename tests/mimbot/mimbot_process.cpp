#include "mimbot_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mimbot_test {

namespace fs = std::filesystem;

std::string MakeMimbotIni(uint16_t serverPort, const std::string& username, const std::string& extraConnection) {
    std::ostringstream ini;
    ini << "[Connection]\nip=127.0.0.1\nport=" << serverPort << "\nclientport=0\n" << extraConnection;
    if (!extraConnection.empty() && extraConnection.back() != '\n') ini << "\n";
    ini << "\n[Details]\nusername=" << username << "\n";
    return ini.str();
}

MimbotProcess::MimbotProcess(fs::path binary) : binary_(std::move(binary)) {
    std::string pattern = (fs::temp_directory_path() / "drovak-mimbot-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    root_ = pattern;
    fs::create_directories(WorkFolder());
}

MimbotProcess::~MimbotProcess() {
    Kill();
    if (reader_.joinable()) reader_.join();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void MimbotProcess::WriteIni(const std::string& contents) const {
    std::ofstream(WorkFolder() / "Drovak.ini", std::ios::binary) << contents;
}

bool MimbotProcess::Start(std::chrono::seconds lifetime) {
    if (IsRunning()) return false;
    if (reader_.joinable()) reader_.join();
    {
        std::lock_guard lock(mutex_);
        output_.clear();
        outputClosed_ = false;
    }
    exited_ = false;
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return false;
    const std::string binary = binary_.string();
    const std::string folder = WorkFolder().string();
    char* const argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    const pid_t parent = getpid();
    const unsigned seconds = static_cast<unsigned>(lifetime.count());

    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(126);
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        alarm(seconds);  // survives exec: mimbot never ends by itself
        execv(binary.c_str(), argv);
        _exit(127);
    }
    close(output[1]);
    pid_ = pid;
    reader_ = std::thread([this, fd = output[0]] { ReadOutput(fd); });
    return true;
}

void MimbotProcess::ReadOutput(int fd) {
    char chunk[4096];
    for (;;) {
        const ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        std::lock_guard lock(mutex_);
        if (count <= 0) {
            outputClosed_ = true;
            outputChanged_.notify_all();
            break;
        }
        output_.append(chunk, static_cast<size_t>(count));
        outputChanged_.notify_all();
    }
    close(fd);
}

bool MimbotProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout, size_t from) {
    std::unique_lock lock(mutex_);
    const auto found = [&] { return output_.find(text, std::min(from, output_.size())) != std::string::npos; };
    outputChanged_.wait_for(lock, timeout, [&] { return found() || outputClosed_; });
    return found();
}

std::string MimbotProcess::Output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

size_t MimbotProcess::OutputSize() const {
    std::lock_guard lock(mutex_);
    return output_.size();
}

bool MimbotProcess::IsRunning() {
    if (pid_ <= 0 || exited_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) exited_ = true;
    return !exited_;
}

void MimbotProcess::Kill() {
    if (!IsRunning()) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
}

}  // namespace mimbot_test
