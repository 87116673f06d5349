/*
 * Listens on a loopback port and, in answer mode, runs a thread that reads each accepted
 * connection, replies and stores the text. Tests see the stored requests through WaitForRequests
 * and Requests, which share mutex_ with that thread.
 */
#include "fake_master_list.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kQuietMilliseconds = 200;
// Bounds how long the destructor waits for an idle thread to notice stopping_.
constexpr int kAcceptPollMilliseconds = 50;

}  // namespace

FakeMasterList::FakeMasterList(Mode mode) : mode_(mode) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below reads back which.
    address.sin_port = 0;
    bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listenFd_, 8);
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, when the socket is already listening. In silent mode the kernel still
    // completes connections from the backlog.
    if (mode_ == Mode::kAnswer) thread_ = std::thread([this] { Serve(); });
}

FakeMasterList::~FakeMasterList() {
    stopping_ = true;
    // Joined before the close, so Serve never polls a closed descriptor.
    if (thread_.joinable()) thread_.join();
    close(listenFd_);
}

void FakeMasterList::Serve() {
    while (!stopping_) {
        pollfd waiting{listenFd_, POLLIN, 0};
        if (poll(&waiting, 1, kAcceptPollMilliseconds) != 1) continue;
        const int connection = accept(listenFd_, nullptr, nullptr);
        if (connection < 0) continue;
        // The request has no length header: it ends when the sender stops sending.
        std::string request;
        char buffer[4096];
        for (;;) {
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, kQuietMilliseconds) != 1) break;
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        static constexpr char kReply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        // Without MSG_NOSIGNAL, a sender that has already gone could end the test process with
        // SIGPIPE.
        send(connection, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
        close(connection);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(std::move(request));
        }
        changed_.notify_all();
    }
}

bool FakeMasterList::WaitForRequests(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::vector<std::string> FakeMasterList::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}
