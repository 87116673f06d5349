#include "fake_master_list.h"

namespace {

constexpr auto kQuiet = std::chrono::milliseconds(200);
constexpr auto kAcceptPoll = std::chrono::milliseconds(50);

}  // namespace

FakeMasterList::FakeMasterList(Mode mode) : mode_(mode) {
    if (mode_ == Mode::kAnswer) thread_ = std::thread([this] { Serve(); });
}

FakeMasterList::~FakeMasterList() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

void FakeMasterList::Serve() {
    while (!stopping_) {
        std::unique_ptr<test_support::TcpConnection> connection = listener_.Accept(kAcceptPoll);
        if (!connection) continue;
        // The request has no length header: it ends when the sender stops sending.
        std::string request = connection->ReceiveUntilQuiet(kQuiet);
        connection->Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        connection.reset();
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
