// The folder download end to end without a network: packets from the input reach the
// downloading side (as if from its host or from anybody else) and the offering side. Whatever
// arrives, nothing is written outside the download folder, what is kept there is whole and
// matches its hash, and the offered files stay as they were.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "file_hash.h"
#include "file_transfer_wire.h"
#include "file_transfer.h"
#include "fuzz_check.h"
#include "fuzz_frames.h"
#include "fuzz_transfer_layout.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace fuzz_transfer;
using fuzz_frames::Frame;

struct Folders {
    fs::path root;
    fs::path offered;   // the server's application folder, holding clientplugins/
    fs::path download;  // the client's output folder
};

const Folders& Layout() {
    static const Folders folders = [] {
        Folders f;
        f.root = fuzz_support::ScratchFolder();
        f.offered = f.root / "server";
        f.download = f.root / "client" / "pls";
        for (const OfferedFile& file : kOfferedFiles) {
            fs::create_directories((f.offered / file.name).parent_path());
            std::ofstream(f.offered / file.name, std::ios::binary) << file.content;
        }
        return f;
    }();
    return folders;
}

struct Callback : net::FileListTransferCBInterface {
    std::vector<std::string> files;
    bool OnFile(OnFileStruct* file) override {
        files.push_back(file->fileName);
        return false;
    }
};

bool Inside(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& folders = Layout();
    std::error_code ignored;
    fs::remove_all(folders.root / "client", ignored);
    fs::create_directories(folders.download);

    // Peers that never start: what the plug-ins send goes nowhere.
    static net::Peer clientPeer, serverPeer;
    net::FileListTransfer receiver, sender;
    receiver.OnAttach(clientPeer);
    sender.OnAttach(serverPeer);
    net::DirectoryDeltaTransfer offer;
    offer.OnAttach(serverPeer);
    offer.SetApplicationDirectory(folders.offered.string());
    offer.SetFileListTransferPlugin(&sender);
    offer.AddUploadsFromSubdirectory("clientplugins");
    Callback callback;
    FUZZ_CHECK(receiver.SetupReceive(&callback, folders.download, "clientplugins", kHost) == kFirstSetId);

    std::set<net::FileHash> listedHashes;
    for (const Frame& frame : fuzz_frames::SplitFrames(data, size)) {
        const bool toOffer = (frame.flags & kToOffer) != 0;
        net::file_wire::FileList list;
        if (!toOffer && net::file_wire::Read(frame.bytes.data(), frame.bytes.size(), list)) {
            for (const net::file_wire::FileEntry& entry : list.files) listedHashes.insert(entry.hash);
        }
        std::vector<uint8_t> bytes = frame.bytes;  // the plug-ins read a packet they may keep
        net::Packet packet;
        packet.systemAddress = (frame.flags & kFromStranger) != 0 ? kStranger : kHost;
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.data = bytes.data();
        if (toOffer) {
            if (!offer.OnReceive(packet)) sender.OnReceive(packet);
        } else {
            receiver.OnReceive(packet);
        }
    }

    for (const OfferedFile& file : kOfferedFiles) {
        std::ifstream in(folders.offered / file.name, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FUZZ_CHECK(content == file.content);
    }
    for (const auto& entry : fs::recursive_directory_iterator(folders.root / "client")) {
        FUZZ_CHECK(entry.path() == folders.download || Inside(entry.path(), folders.download));
    }
    for (const std::string& name : callback.files) {
        FUZZ_CHECK(Inside(folders.download / name, folders.download));
        const std::optional<net::FileHash> hash = net::HashFile(folders.download / name);
        FUZZ_CHECK(hash.has_value() && listedHashes.count(*hash) != 0);
    }
    return 0;
}
