#pragma once
// A stand-in server on 127.0.0.1 for the cases the real server cannot produce on demand: it
// records every join request (with its arrival time) and every "PlayerConnect", answers joins
// when asked to, and can send any bytes or close the connection.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/file_transfer.h"
#include "net/peer.h"
#include "net/rpc.h"
#include "protocol.h"

namespace mimbot_test {

using namespace std::chrono_literals;

struct RecordedJoin {
    JoinRequest request;
    std::chrono::steady_clock::time_point at;
};

class FakeServer {
public:
    // password is compared over exactly its size, as the peers do (10 bytes).
    explicit FakeServer(std::string password = std::string("quilby_rof"), unsigned maxConnections = 8);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    uint16_t Port() const { return peer_.GetMyBoundAddress().port; }
    net::Peer& Peer() { return peer_; }
    // Offers every file below applicationDirectory/clientplugins, as the server does.
    void OfferClientPlugins(const std::string& applicationDirectory);
    // Join requests get a JoinReply with this id; none when unset.
    void AnswerJoinsWith(std::optional<int32_t> playerId) { answerId_ = playerId; }

    // Takes what has arrived; bounded waits for a condition.
    void Poll();
    bool WaitForClient(std::chrono::milliseconds timeout = 5s);
    bool WaitForJoins(size_t count, std::chrono::milliseconds timeout = 5s);
    bool WaitForPlayerConnect(std::chrono::milliseconds timeout = 5s);
    // Polls (serving downloads meanwhile) until the condition holds; false after the timeout.
    bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);

    void SendBytes(const std::vector<uint8_t>& bytes);
    void CloseClient();

    const std::vector<RecordedJoin>& Joins() const { return joins_; }
    const std::vector<int32_t>& PlayerConnects() const;

private:
    net::Rpc rpc_;
    net::FileListTransfer fileListTransfer_;
    net::DirectoryDeltaTransfer directoryDeltaTransfer_;
    net::Peer peer_;
    std::optional<int32_t> answerId_;
    std::optional<net::Guid> client_;
    std::vector<RecordedJoin> joins_;
};

}  // namespace mimbot_test
