/*
 * Runs a RakNet peer on loopback that plays the server for one test, on the test's own thread.
 * Packets are handled in Poll(), which the waiting methods reach through PollUntil(), so join
 * requests go unanswered while the test does something else. Poll() remembers the newest client,
 * stores join requests with their time and replies if an id was set beforehand. "PlayerConnect"
 * calls land in a list at file level, which the constructor empties.
 */
#include "fake_server.h"

#include <stdexcept>
#include <thread>

#include "rpc_catalogue.h"

namespace mimbot_test {

namespace {

// Named-call handlers carry no context; one fake server runs per test at a time.
std::vector<int32_t> playerConnects;

// A payload that cannot be read adds nothing, so a malformed call leaves WaitForPlayerConnect()
// waiting.
void OnPlayerConnect(BitStream* payload, net::Packet*) {
    rpc::PlayerConnect call;
    if (ReadRpcPayload(*payload, call)) playerConnects.push_back(call.player);
}

}  // namespace

FakeServer::FakeServer(std::string password, unsigned maxConnections) {
    // Without this, a call recorded by an earlier server would end the next WaitForPlayerConnect()
    // at once.
    playerConnects.clear();
    net::SocketDescriptor descriptor;
    // Nine characters plus the terminating zero make the ten.
    std::copy_n("127.0.0.1", 10, descriptor.hostAddress);
    if (peer_.Startup(maxConnections, &descriptor, 1) != net::RAKNET_STARTED) throw std::runtime_error("no fake server");
    peer_.SetMaximumIncomingConnections(maxConnections);
    peer_.SetIncomingPassword(password.data(), static_cast<int>(password.size()));
    peer_.AttachPlugin(&rpc_);
    rpc_.RegisterSlot(rpc::PlayerConnect::info.name, OnPlayerConnect);
}

FakeServer::~FakeServer() = default;

void FakeServer::OfferClientPlugins(const std::string& applicationDirectory) {
    peer_.AttachPlugin(&fileListTransfer_);
    peer_.AttachPlugin(&directoryDeltaTransfer_);
    directoryDeltaTransfer_.SetFileListTransferPlugin(&fileListTransfer_);
    directoryDeltaTransfer_.SetApplicationDirectory(applicationDirectory);
    directoryDeltaTransfer_.AddUploadsFromSubdirectory("clientplugins");
}

bool FakeServer::PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Polling comes before the condition and the deadline after it, so even a zero timeout
        // takes what has arrived and checks once.
        Poll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
}

const std::vector<int32_t>& FakeServer::PlayerConnects() const { return playerConnects; }

void FakeServer::Poll() {
    while (net::Packet* packet = peer_.Receive()) {
        const uint8_t id = GetPacketIdentifier(packet);
        if (id == net::ID_NEW_INCOMING_CONNECTION) {
            // A later connection replaces the earlier one as the target of SendBytes() and
            // CloseClient().
            client_ = packet->guid;
        } else if (id == ID_PLAYER_JOIN) {
            RecordedJoin join{{}, std::chrono::steady_clock::now()};
            BitStream in = PayloadReader(packet->data, packet->length);
            join.request.Read(in);
            joins_.push_back(join);
            if (answerId_) {
                BitStream reply;
                JoinReply{*answerId_, 12, 0, false, "CLEAR", 1, 6, 2016}.Write(reply);
                peer_.Send(&reply, JoinReply::kSend.priority, JoinReply::kSend.reliability, kOrderingChannel,
                           packet->guid, false);
            }
        }
        // The packet is released last because the reply still needs its guid.
        peer_.DeallocatePacket(packet);
    }
}

bool FakeServer::WaitForClient(std::chrono::milliseconds timeout) {
    return PollUntil([this] { return client_.has_value(); }, timeout);
}

bool FakeServer::WaitForJoins(size_t count, std::chrono::milliseconds timeout) {
    return PollUntil([&] { return joins_.size() >= count; }, timeout);
}

bool FakeServer::WaitForPlayerConnect(std::chrono::milliseconds timeout) {
    return PollUntil([] { return !playerConnects.empty(); }, timeout);
}

void FakeServer::SendBytes(const std::vector<uint8_t>& bytes) {
    // Before a first connection has been polled, this sends nothing and reports nothing.
    if (!client_) return;
    peer_.Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), net::HIGH_PRIORITY,
               net::RELIABLE_ORDERED, kOrderingChannel, *client_, false);
}

void FakeServer::CloseClient() {
    if (client_) peer_.CloseConnection(*client_, true, kOrderingChannel, net::LOW_PRIORITY);
}

}  // namespace mimbot_test
