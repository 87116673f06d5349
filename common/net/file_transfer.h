#pragma once
// Folder download between peers. The server offers a folder (DirectoryDeltaTransfer) whose
// files a FileListTransfer sends in chunks on the peer's bulk channel; a client asks for the
// folder with the hashes of what its output folder already holds and receives only the files
// that are missing or differ. Both are plug-ins: attach them to the peer, and their packets are
// consumed inside Receive, where the callbacks run.
//
// Received files are written under a temporary name, checked against their hash and only then
// renamed into place; names from the network never leave the output folder.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "file_hash.h"
#include "file_transfer_wire.h"
#include "net_types.h"
#include "peer.h"

namespace net {

class FileListTransferCBInterface {
public:
    struct OnFileStruct {
        uint16_t setID = 0;
        unsigned fileIndex = 0;  // from 0
        unsigned numberOfFilesInThisSet = 0;
        std::string fileName;  // relative to the output folder, "/" separated
        unsigned byteLengthOfThisFile = 0;
        unsigned byteLengthOfThisSet = 0;
        SystemAddress senderSystemAddress;
        Guid senderGuid;
    };
    struct FileProgressStruct {
        const OnFileStruct* onFileStruct = nullptr;
        unsigned partCount = 0;  // chunks of this file received so far
        unsigned partTotal = 0;  // chunks the file takes
    };
    struct DownloadCompleteStruct {
        uint16_t setID = 0;
        unsigned numberOfFilesInThisSet = 0;
        unsigned byteLengthOfThisSet = 0;
        unsigned filesWritten = 0;
        // Files not kept: a name that would leave the folder, a hash that did not match, a
        // file the sender could not read or that could not be written here.
        unsigned filesRefused = 0;
        SystemAddress senderSystemAddress;
        Guid senderGuid;
    };

    virtual ~FileListTransferCBInterface() = default;
    // A file was written and matched its hash. The result is not used.
    virtual bool OnFile(OnFileStruct* onFileStruct) = 0;
    // A chunk of a file arrived that does not finish it.
    virtual void OnFileProgress(FileProgressStruct*) {}
    // Every file of the set was written or refused. The result is not used.
    virtual bool OnDownloadComplete(DownloadCompleteStruct*) { return false; }
};

class FileListTransfer : public Plugin {
public:
    static constexpr uint16_t kInvalidSetId = 65535;
    static constexpr uint32_t kChunkBytes = 32 * 1024;
    static constexpr uint64_t kWindowBytes = 512 * 1024;
    // Uploads sending at once, each with a window in flight: what all of them hold is bounded
    // by this many windows. The others wait their turn in the order they were asked for.
    static constexpr size_t kActiveUploads = 16;
    // An upload whose recipient acknowledges nothing for this long is given up, well before a
    // silent connection times out.
    static constexpr std::chrono::milliseconds kDefaultStallTimeout{5000};
    static constexpr char kTemporarySuffix[] = ".download";

    struct OutgoingFile {
        file_wire::FileEntry entry;
        std::filesystem::path source;
    };

    ~FileListTransfer() override;

    // Sends the files, in order, to a connected system; file data is read as it goes out. A
    // system has one upload at a time: false, sending nothing, while one to it is under way.
    bool Send(uint16_t setId, std::vector<OutgoingFile> files, SystemAddress recipient);
    bool HasUploadTo(SystemAddress recipient) const;
    // Told of each upload given up because its recipient stopped acknowledging.
    void SetStalledUploadHandler(std::function<void(SystemAddress recipient)> handler) {
        stalledHandler_ = std::move(handler);
    }
    void SetStallTimeout(std::chrono::milliseconds timeout) { stallTimeout_ = timeout; }
    // Prepares to receive a set from the host into the folder; names beginning with
    // stripPrefix lose it. kInvalidSetId when no set id is free.
    uint16_t SetupReceive(FileListTransferCBInterface* callback, std::filesystem::path outputFolder,
                          std::string stripPrefix, SystemAddress host);
    void CancelReceive(uint16_t setId);
    bool IsHandlerActive(uint16_t setId) const { return downloads_.count(setId) != 0; }
    size_t PendingUploads() const { return uploads_.size(); }

    bool OnReceive(Packet& packet) override;
    void OnClosedConnection(SystemAddress address, Guid guid) override;
    void Update() override;

private:
    using Clock = std::chrono::steady_clock;

    struct Upload {
        uint16_t setId = 0;
        SystemAddress recipient;
        std::vector<OutgoingFile> files;
        bool started = false;  // the list went out; chunks follow as the window allows
        Clock::time_point lastProgress;
        size_t fileIndex = 0;
        uint64_t offset = 0;
        bool fileStarted = false;
        std::ifstream source;
        uint64_t bytesSent = 0;
        uint64_t bytesAcknowledged = 0;
    };
    struct IncomingFile {
        file_wire::FileEntry entry;
        std::filesystem::path target;  // empty when the name is refused
    };
    struct Download {
        uint16_t setId = 0;
        FileListTransferCBInterface* callback = nullptr;
        std::filesystem::path outputFolder;
        std::string stripPrefix;
        SystemAddress host;
        Guid hostGuid;
        bool listReceived = false;
        uint32_t chunkBytes = kChunkBytes;
        std::vector<IncomingFile> files;
        size_t fileIndex = 0;  // the file being received
        bool fileFailed = false;
        uint64_t fileBytes = 0;
        unsigned fileParts = 0;
        std::ofstream temporary;
        std::filesystem::path temporaryPath;
        FileHasher hasher;
        uint64_t bytesReceived = 0;
        uint64_t setBytes = 0;
        unsigned written = 0;
        unsigned refused = 0;
    };

    void Pump(Upload& upload);
    // Ends the finished and the stalled uploads, and starts waiting ones while there is room.
    void ServeUploads(Clock::time_point now);
    void OnFileList(const Packet& packet);
    void OnChunk(const Packet& packet);
    void OnMissing(const Packet& packet);
    void OnAck(const Packet& packet);
    Download* FindDownload(uint16_t setId, SystemAddress from);
    // Moves to the file with the given index, refusing whatever of the current one is unfinished.
    void Advance(Download& download, size_t toIndex);
    bool OpenTemporary(Download& download);
    void FinishFile(Download& download);
    void FailFile(Download& download);
    // Calls back and forgets the download once every file is dealt with.
    void CompleteIfDone(uint16_t setId);
    FileListTransferCBInterface::OnFileStruct Describe(const Download& download) const;
    void SendAck(const Download& download);

    std::map<uint16_t, Download> downloads_;
    std::vector<std::unique_ptr<Upload>> uploads_;  // in the order asked for; the started ones first
    std::function<void(SystemAddress)> stalledHandler_;
    std::chrono::milliseconds stallTimeout_ = kDefaultStallTimeout;
    Clock::time_point lastService_;
    uint16_t nextSetId_ = 0;
};

class DirectoryDeltaTransfer : public Plugin {
public:
    void SetFileListTransferPlugin(FileListTransfer* transfer) { transfer_ = transfer; }
    // Folder that offered and downloaded folders are relative to; a final "/" is added when missing.
    void SetApplicationDirectory(std::string_view directory);
    // Offers every file below the subfolder, recursively, named by its path from the
    // application directory ("clientplugins/a/b.dll") and hashed now.
    void AddUploadsFromSubdirectory(std::string_view subdirectory);
    unsigned GetNumberOfFilesForUpload() const { return static_cast<unsigned>(uploads_.size()); }

    // Asks the host for its offered files below subdirectory ("" for all of them), to be
    // written into outputSubdirectory (below the application directory when
    // prependApplicationDirectory is set) without the subdirectory's part of their names.
    // Returns the set id, or 65535 when the request cannot be sent.
    uint16_t DownloadFromSubdirectory(std::string_view subdirectory, std::string_view outputSubdirectory,
                                      bool prependApplicationDirectory, SystemAddress host,
                                      FileListTransferCBInterface* onFileCallback, PacketPriority priority,
                                      uint8_t orderingChannel);

    bool OnReceive(Packet& packet) override;

private:
    std::string applicationDirectory_ = "./";
    FileListTransfer* transfer_ = nullptr;
    std::map<std::string, FileListTransfer::OutgoingFile> uploads_;  // by name
};

// Every regular file below the folder, recursively, named relative to it with "/" and hashed.
// Names listed under prefix + "/" when a prefix is given. Unfinished downloads are left out.
std::vector<file_wire::FileEntry> ListFolder(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace net
