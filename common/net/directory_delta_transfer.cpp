#include <system_error>
#include <unordered_map>

#include "file_transfer.h"

namespace net {

namespace fs = std::filesystem;

namespace {

// "clientplugins/", "./clientplugins" and "clientplugins" all name the same part of an offer.
std::string NamePrefix(std::string_view subdirectory) {
    // Normalising keeps the slash of "a/" and turns "./" into ".", so both still need the steps
    // below. An empty result stands for the whole offer.
    std::string prefix = fs::path(std::string(subdirectory)).lexically_normal().generic_string();
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    return prefix == "." ? std::string() : prefix;
}

}  // namespace

void DirectoryDeltaTransfer::SetApplicationDirectory(std::string_view directory) {
    applicationDirectory_ = directory.empty() ? "./" : std::string(directory);
    if (applicationDirectory_.back() != '/' && applicationDirectory_.back() != '\\') applicationDirectory_ += '/';
}

void DirectoryDeltaTransfer::AddUploadsFromSubdirectory(std::string_view subdirectory) {
    std::string prefix = NamePrefix(subdirectory);
    fs::path root = fs::path(applicationDirectory_) / std::string(subdirectory);
    for (file_wire::FileEntry& entry : ListFolder(root, prefix)) {
        // The name carries the prefix, but root already ends in that folder: with prefix "maps",
        // "maps/a.txt" becomes "a.txt".
        std::string relative = prefix.empty() ? entry.name : entry.name.substr(prefix.size() + 1);
        // Copied because the next line moves the entry away, name included. Adding a name again
        // replaces its earlier upload.
        std::string name = entry.name;
        uploads_[name] = {std::move(entry), root / fs::path(relative)};
    }
}

uint16_t DirectoryDeltaTransfer::DownloadFromSubdirectory(std::string_view subdirectory,
                                                          std::string_view outputSubdirectory,
                                                          bool prependApplicationDirectory, SystemAddress host,
                                                          FileListTransferCBInterface* onFileCallback, PacketPriority,
                                                          uint8_t) {
    if (peer_ == nullptr || transfer_ == nullptr || onFileCallback == nullptr || !host.IsAssigned() ||
        !peer_->GetGuidFromSystemAddress(host).IsAssigned())
        return FileListTransfer::kInvalidSetId;
    fs::path output = prependApplicationDirectory
                          ? fs::path(applicationDirectory_) / std::string(outputSubdirectory)
                          : fs::path(std::string(outputSubdirectory));
    std::string prefix = NamePrefix(subdirectory);
    file_wire::DownloadRequest request;
    request.subdirectory = prefix;
    request.present = ListFolder(output, prefix);
    // The set must exist before the request leaves, as the answer is matched to it by id and host.
    // If sending fails, it is cancelled again.
    request.setId = transfer_->SetupReceive(onFileCallback, output, prefix, host);
    if (request.setId == FileListTransfer::kInvalidSetId) return FileListTransfer::kInvalidSetId;
    BitStream out;
    file_wire::Write(out, request);
    if (peer_->SendBulk(&out, host, false) == 0) {
        transfer_->CancelReceive(request.setId);
        return FileListTransfer::kInvalidSetId;
    }
    return request.setId;
}

bool DirectoryDeltaTransfer::OnReceive(Packet& packet) {
    if (packet.length == 0 || packet.data[0] != file_wire::kDownloadRequestId) return false;
    file_wire::DownloadRequest request;
    // Refused before it costs anything while an upload to the sender is under way.
    if (transfer_ == nullptr || transfer_->HasUploadTo(packet.systemAddress) ||
        !file_wire::Read(packet.data, packet.length, request))
        return true;
    std::unordered_map<std::string, const file_wire::FileEntry*> present;
    for (const file_wire::FileEntry& entry : request.present) present[entry.name] = &entry;
    const std::string& prefix = request.subdirectory;
    std::vector<FileListTransfer::OutgoingFile> delta;
    for (const auto& [name, upload] : uploads_) {
        if (!prefix.empty() && name.compare(0, prefix.size() + 1, prefix + "/") != 0) continue;
        auto held = present.find(name);
        if (held != present.end() && held->second->length == upload.entry.length &&
            held->second->hash == upload.entry.hash)
            continue;
        delta.push_back(upload);
    }
    transfer_->Send(request.setId, std::move(delta), packet.systemAddress);
    return true;
}

}  // namespace net
