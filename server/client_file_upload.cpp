/*
 * Attaches the two transfer plug-ins to the server's peer and offers the client folder for upload;
 * serverNetwork is dereferenced unchecked, so it must be set before the constructor runs.
 */
#include "client_file_upload.h"

#include <cstdio>

#include "server_network.h"

ClientFileUpload* clientFileUpload = nullptr;

namespace {

constexpr char kApplicationDirectory[] = ".//";
constexpr char kClientFilesFolder[] = "clientplugins";

}  // namespace

ClientFileUpload::ClientFileUpload() {
    ServerNetwork& network = *serverNetwork;
    network.peer.AttachPlugin(&network.fileTransfer);
    network.peer.AttachPlugin(&network.directoryTransfer);
    network.directoryTransfer.SetFileListTransferPlugin(&network.fileTransfer);
    // The folder is named relative to this directory, so the directory is set first.
    network.directoryTransfer.SetApplicationDirectory(kApplicationDirectory);
    network.directoryTransfer.AddUploadsFromSubdirectory(kClientFilesFolder);
    network.fileTransfer.SetStalledUploadHandler([](net::SystemAddress recipient) {
        std::printf("Client-file upload to %s given up: nothing acknowledged for %lld s.\n",
                    recipient.ToString().c_str(),
                    static_cast<long long>(net::FileListTransfer::kDefaultStallTimeout.count() / 1000));
    });
    std::printf("%u files for upload.\n", network.directoryTransfer.GetNumberOfFilesForUpload());
}
