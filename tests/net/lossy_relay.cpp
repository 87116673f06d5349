/*
 * Forwards datagrams between one client and one server on a thread of its own, dropping some and
 * holding some back. The constructor binds both sockets and then starts Run, which alone reads and
 * writes them until the destructor has joined the thread. Each direction has one slot for a held
 * datagram. The drop share, the counters and the stop flag are atomic because the test's thread
 * uses them while Run is working.
 */
#include "lossy_relay.h"

#include <chrono>
#include <optional>
#include <random>
#include <vector>

namespace net::test {

namespace {

using Clock = std::chrono::steady_clock;

// Reordering on a real path delays a datagram by moments, not until the link speaks again.
constexpr auto kLongestHold = std::chrono::milliseconds(10);

struct Datagram {
    std::vector<uint8_t> bytes;
    Clock::time_point heldAt;
};

// Returns nothing when no datagram waits, on an error and for an empty datagram alike; that ends
// the reading loops in Run.
std::optional<Datagram> ReceiveFrom(ENetSocket socket, ENetAddress& from) {
    uint8_t buffer[4096];
    ENetBuffer view;
    view.data = buffer;
    view.dataLength = sizeof buffer;
    int length = enet_socket_receive(socket, &from, &view, 1);
    if (length <= 0) return std::nullopt;
    return Datagram{std::vector<uint8_t>(buffer, buffer + length), Clock::time_point{}};
}

void SendTo(ENetSocket socket, const ENetAddress& to, const Datagram& datagram) {
    ENetBuffer view;
    view.data = const_cast<uint8_t*>(datagram.bytes.data());
    view.dataLength = datagram.bytes.size();
    enet_socket_send(socket, &to, &view, 1);
}

// The zeroed address asks for port 0, so the system picks a free one, which is read back after the
// bind. The socket must not block, as Run reads until nothing is left.
ENetSocket BoundSocket(uint16_t& port) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    enet_socket_bind(socket, &address);
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    enet_socket_get_address(socket, &address);
    port = address.port;
    return socket;
}

}  // namespace

LossyRelay::LossyRelay(uint16_t serverPort, int dropPercent, int reorderPercent, uint32_t seed)
    : dropPercent_(dropPercent), reorderPercent_(reorderPercent) {
    enet_initialize();
    uint16_t unused = 0;
    front_ = BoundSocket(frontPort_);
    back_ = BoundSocket(unused);
    enet_address_set_host_ip(&server_, "127.0.0.1");
    server_.port = serverPort;
    // Started last, because Run uses both sockets and the server's address at once.
    thread_ = std::thread([this, seed] { Run(seed); });
}

LossyRelay::~LossyRelay() {
    // The thread must have ended before its sockets are destroyed. Run looks at the flag once a
    // round and waits at most about 5 ms in select, so the join is short.
    stop_ = true;
    thread_.join();
    enet_socket_destroy(front_);
    enet_socket_destroy(back_);
    enet_deinitialize();
}

void LossyRelay::Run(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> percent(0, 99);
    std::optional<ENetAddress> client;
    // A held datagram goes out after the next one of its direction, or a moment later.
    std::optional<Datagram> heldToServer, heldToClient;

    // The drop is rolled first, and holding is rolled for survivors while the slot is free. With
    // 10 and 10, about 10 in 100 are dropped and at most about 9 held. If datagram 1 is held and 2
    // passes, they leave as 2, 1; if 2 is dropped, 1 stays held.
    auto pass = [&](ENetSocket out, const ENetAddress& to, Datagram datagram, std::optional<Datagram>& held) {
        if (percent(random) < dropPercent_) {
            ++dropped_;
            return;
        }
        if (!held && percent(random) < reorderPercent_) {
            held = std::move(datagram);
            held->heldAt = Clock::now();
            ++reordered_;
            return;
        }
        SendTo(out, to, datagram);
        if (held) {
            SendTo(out, to, *held);
            held.reset();
        }
    };

    auto release = [](ENetSocket out, const ENetAddress& to, std::optional<Datagram>& held) {
        if (!held || Clock::now() - held->heldAt < kLongestHold) return;
        SendTo(out, to, *held);
        held.reset();
    };
    while (!stop_) {
        release(back_, server_, heldToServer);
        if (client) release(front_, *client, heldToClient);
        ENetSocketSet set;
        ENET_SOCKETSET_EMPTY(set);
        ENET_SOCKETSET_ADD(set, front_);
        ENET_SOCKETSET_ADD(set, back_);
        // The 5 ms limit brings the loop back to `release` on a quiet link; otherwise a held
        // datagram would wait for new traffic.
        if (enet_socketset_select(front_ > back_ ? front_ : back_, &set, nullptr, 5) <= 0) continue;
        ENetAddress from{};
        while (auto datagram = ReceiveFrom(front_, from)) {
            client = from;
            pass(back_, server_, std::move(*datagram), heldToServer);
        }
        // Before the client has sent anything there is no address to forward to, so the server's
        // datagrams are read and discarded.
        while (auto datagram = ReceiveFrom(back_, from))
            if (client) pass(front_, *client, std::move(*datagram), heldToClient);
    }
}

}  // namespace net::test
