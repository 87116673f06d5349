#include "server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;

uint16_t FindFreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) throw std::runtime_error("no UDP socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("no free UDP port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

std::string MakeServerIni(uint16_t port, const std::string& gamemode, const std::string& extraDetails) {
    std::ostringstream ini;
    ini << "[Connection]\nport=" << port << "\nbindip=127.0.0.1\n\n[Scripts]\ngamemode=" << gamemode << "\n\n"
        << "[Details]\nservername=Test server\nannounce=False\n" << extraDetails;
    if (!extraDetails.empty() && extraDetails.back() != '\n') ini << "\n";
    return ini.str();
}

ServerProcess::ServerProcess(fs::path binary) : binary_(std::move(binary)) {
    std::string pattern = (fs::temp_directory_path() / "drovak-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
}

ServerProcess::~ServerProcess() {
    Kill();
    CloseInput();
    if (reader_.joinable()) reader_.join();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void ServerProcess::WriteFile(const fs::path& relativePath, const std::string& contents) const {
    const fs::path path = folder_ / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::string ServerProcess::ReadFile(const fs::path& relativePath) const {
    std::ifstream file(folder_ / relativePath, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

bool ServerProcess::Start(std::chrono::seconds lifetime) {
    if (pid_ > 0) return false;
    // A server that has already gone must not take the test down with it on the next write.
    signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return false;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    const std::string binary = binary_.string();
    const std::string folder = folder_.string();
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
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        alarm(seconds);  // survives exec: the server cannot outlive its lifetime
        execv(binary.c_str(), argv);
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    pid_ = pid;
    inputFd_ = input[1];
    reader_ = std::thread([this, fd = output[0]] { ReadOutput(fd); });
    return true;
}

void ServerProcess::ReadOutput(int fd) {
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

bool ServerProcess::SendText(const std::string& text) {
    if (inputFd_ < 0) return false;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(inputFd_, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

void ServerProcess::CloseInput() {
    if (inputFd_ >= 0) close(inputFd_);
    inputFd_ = -1;
}

bool ServerProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout, size_t from) {
    std::unique_lock lock(mutex_);
    return outputChanged_.wait_for(lock, timeout, [&] {
        return output_.find(text, std::min(from, output_.size())) != std::string::npos || outputClosed_;
    }) && output_.find(text, std::min(from, output_.size())) != std::string::npos;
}

std::string ServerProcess::Output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

size_t ServerProcess::OutputSize() const {
    std::lock_guard lock(mutex_);
    return output_.size();
}

std::optional<int> ServerProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (exitCode_) return exitCode_;
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_;
        }
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

bool ServerProcess::IsRunning() { return pid_ > 0 && !WaitForExit(0ms); }

void ServerProcess::Kill() {
    if (!IsRunning()) return;
    kill(pid_, SIGKILL);
    WaitForExit(10s);
}

}  // namespace test_support
