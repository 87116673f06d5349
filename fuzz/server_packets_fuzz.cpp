// The server's packet loop with the shipped example gamemode, fed any series of packets from
// four connections as its peer would hand them over: connection events only from the peer,
// forged connection messages already dropped, named calls to the named-call plug-in first. Whatever arrives, a connection holds at most one player slot, every named call
// the server sends is one of the catalogue's whose payload reads whole, and once every
// connection is gone no player slot is left taken.

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_frames.h"
#include "handshake.h"
#include "join.h"
#include "pools.h"
#include "recorded_calls.h"
#include "rpc_catalogue.h"
#include "scratch_folder.h"
#include "script/callbacks.h"
#include "script/registration.h"
#include "script/script_host.h"
#include "server_config.h"
#include "server_network.h"
#include "world_tasks.h"

namespace {

constexpr int kConnections = 4;
// Packet flags: bits 0 and 1 name the connection; bit 2 makes the packet an event of the peer
// for it (its first byte: 0 the connection opens, 1 it is closed by the other side, 2 it is lost).
constexpr uint8_t kConnectionMask = 3;
constexpr uint8_t kPeerEvent = 4;

net::Guid GuidOf(int connection) { return net::Guid{2000u + static_cast<uint64_t>(connection)}; }
net::SystemAddress AddressOf(int connection) {
    return net::SystemAddress{0x7F000001u, static_cast<uint16_t>(5000 + connection)};
}

void Deliver(int connection, std::vector<uint8_t> bytes) {
    net::Packet packet;
    packet.guid = GuidOf(connection);
    packet.systemAddress = AddressOf(connection);
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.data = bytes.data();
    if (!serverNetwork->rpc.OnReceive(packet)) HandleServerPacket(packet);
}

void DeliverEvent(int connection, uint8_t id) { Deliver(connection, {id}); }

template <class Call>
bool ReadsWhole(const SentCall& sent) {
    Call call;
    BitStream in(sent.payload.data(), sent.payload.size());
    return ReadRpcPayload(in, call) && in.GetNumberOfUnreadBits() < 8;
}

// Whether the call is one the catalogue sends to clients, with a payload that reads whole.
template <class... Calls>
bool IsCatalogueCall(RpcList<Calls...>*, const SentCall& sent) {
    bool known = false;
    bool whole = false;
    ((sent.name == Calls::info.name && Calls::info.direction == RpcDirection::kToClient
          ? (known = true, whole = ReadsWhole<Calls>(sent))
          : false),
     ...);
    return known && whole;
}

void CheckSentCalls(const std::vector<SentCall>& sent) {
    for (const SentCall& call : sent) {
        if (!IsCatalogueCall(static_cast<RpcCatalogue*>(nullptr), call)) {
            std::fprintf(stderr, "the server sent \"%s\" with %zu payload bytes\n", call.name.c_str(), call.payload.size());
            FUZZ_CHECK(!"a named call outside the catalogue or with a payload that does not read whole");
        }
    }
}

void CheckOneSlotPerConnection() {
    for (int connection = 0; connection < kConnections; ++connection) {
        int slots = 0;
        for (const Player& player : playerPool) slots += player.used && player.guid == GuidOf(connection);
        FUZZ_CHECK(slots <= 1);
    }
}

ServerConfig config;
std::vector<SentCall> sent;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    config.announce = false;
    config.gamemode = "example";
    serverConfig = &config;
    serverNetwork = new ServerNetwork();
    RegisterServerRpcSlots();
    static CallRecorder recorder(sent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetServerWorld();
    connectionCount = 0;
    CreateScriptState();
    RegisterScriptFunctions();
    LoadGamemode(DROVAK_EXAMPLE_GAMEMODE);
    OnGameModeInit(scriptState);
    sent.clear();

    bool open[kConnections] = {};
    for (fuzz_frames::Frame& frame : fuzz_frames::SplitFrames(data, size)) {
        const int connection = frame.flags & kConnectionMask;
        if ((frame.flags & kPeerEvent) != 0) {
            const int event = frame.bytes.empty() ? 0 : frame.bytes[0] % 3;
            if (event == 0 && !open[connection]) {
                DeliverEvent(connection, net::ID_NEW_INCOMING_CONNECTION);
                open[connection] = true;
            } else if (event != 0 && open[connection]) {
                DeliverEvent(connection, event == 1 ? net::ID_DISCONNECTION_NOTIFICATION : net::ID_CONNECTION_LOST);
                open[connection] = false;
            }
        } else if (!net::LooksLikeConnectionMessage(frame.bytes.data(), frame.bytes.size())) {
            // The network drops empty packets, but the loop copes with one all the same: ENet
            // hands it over without any data.
            if (!open[connection]) {
                DeliverEvent(connection, net::ID_NEW_INCOMING_CONNECTION);
                open[connection] = true;
            }
            Deliver(connection, std::move(frame.bytes));
        }
        CheckOneSlotPerConnection();
    }
    UpdatePlayerRespawns();
    UpdateVehicleRespawns();
    UpdateWorldClock();
    CheckSentCalls(sent);

    for (int connection = 0; connection < kConnections; ++connection) {
        if (open[connection]) DeliverEvent(connection, net::ID_CONNECTION_LOST);
    }
    for (const Player& player : playerPool) FUZZ_CHECK(!player.used && !player.joined);
    CheckSentCalls(sent);
    OnGameModeExit(scriptState);
    CloseScriptState();
    return 0;
}
