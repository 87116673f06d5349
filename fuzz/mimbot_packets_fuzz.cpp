// mimbot's packet loop fed any packets from its server, as its peer would hand them over after
// the plug-ins had their look: it never fails, keeps to its tables and writes nothing outside
// its folders. (Its peer never starts here, so it asks for no download; the file_transfer
// target covers the download itself.)

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "fuzz_check.h"
#include "fuzz_frames.h"
#include "scratch_folder.h"
#include "test_client_network.h"

namespace {

namespace fs = std::filesystem;

// Packet flag: run one pass of the client's loop before the packet.
constexpr uint8_t kPassFirst = 1;
constexpr net::SystemAddress kServerAddress{0x7F000001, 7777};

const fs::path& WorkingFolder() {
    static const fs::path folder = fuzz_support::ScratchFolder() / "work";
    return folder;
}

bool Inside(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fs::create_directories(WorkingFolder());
    // The client downloads into "../pls": beside its working folder, inside the scratch folder.
    if (chdir(WorkingFolder().c_str()) != 0) return 1;
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    testClientConfig.username = "Fuzzer";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestClientNetwork network;
    testClientNetwork = &network;
    network.peer.AttachPlugin(&network.rpc);
    SetUpFileTransfer();
    network.active = true;
    lastJoinRequest = 0;
    for (RemotePlayerEntry& entry : RemotePlayerTable) entry = RemotePlayerEntry{};

    std::time_t now = 1464782400;
    for (const fuzz_frames::Frame& frame : fuzz_frames::SplitFrames(data, size)) {
        if ((frame.flags & kPassFirst) != 0) RunTestClientPass(now += 11);
        std::vector<uint8_t> bytes = frame.bytes;
        net::Packet packet;
        packet.systemAddress = kServerAddress;
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.data = bytes.data();
        if (network.rpc.OnReceive(packet) || network.directoryDeltaTransfer.OnReceive(packet) ||
            network.fileListTransfer.OnReceive(packet))
            continue;
        HandleTestClientPacket(packet);
    }

    for (int32_t index = 0; index < kRemotePlayerCount; ++index) {
        const RemotePlayerEntry& entry = RemotePlayerTable[index];
        FUZZ_CHECK(entry.playerId == 0 || entry.playerId == index);
    }
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(fuzz_support::ScratchFolder(), ignored)) {
        FUZZ_CHECK(Inside(entry.path(), WorkingFolder()) || Inside(entry.path(), fuzz_support::ScratchFolder() / "pls") ||
                   entry.path() == WorkingFolder() || entry.path() == fuzz_support::ScratchFolder() / "pls");
    }
    testClientNetwork = nullptr;
    return 0;
}
