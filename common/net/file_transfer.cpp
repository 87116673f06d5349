#include "file_transfer.h"

#include <algorithm>
#include <system_error>

#include "safe_path.h"

namespace net {

namespace fs = std::filesystem;

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void RemoveQuietly(const fs::path& path) {
    std::error_code error;
    // The error_code overload does not throw on a failed removal, and a file that is already gone
    // is no error.
    fs::remove(path, error);
}

}  // namespace

std::vector<file_wire::FileEntry> ListFolder(const fs::path& folder, std::string_view prefix) {
    std::vector<file_wire::FileEntry> entries;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return entries;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
    // A file that cannot be examined is left out and the walk goes on, as increment resets the
    // error; an error from increment itself ends the walk with the entries found so far.
    for (; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        std::string relative = it->path().lexically_relative(folder).generic_string();
        // Partly received files must be neither offered to others nor reported as already held.
        if (EndsWith(relative, FileListTransfer::kTemporarySuffix)) continue;
        auto hash = HashFile(it->path());
        if (!hash) continue;
        file_wire::FileEntry entry;
        entry.name = prefix.empty() ? relative : std::string(prefix) + "/" + relative;
        entry.length = it->file_size(error);
        entry.hash = *hash;
        if (!error) entries.push_back(std::move(entry));
    }
    // Directory iteration has no fixed order; sorting makes the list the same for the same
    // contents.
    std::sort(entries.begin(), entries.end(),
              [](const file_wire::FileEntry& a, const file_wire::FileEntry& b) { return a.name < b.name; });
    return entries;
}

FileListTransfer::~FileListTransfer() {
    for (auto& [setId, download] : downloads_) {
        // Closed first, because Windows does not normally remove a file that is still open.
        download.temporary.close();
        if (!download.temporaryPath.empty()) RemoveQuietly(download.temporaryPath);
    }
}

// --- sending ---

bool FileListTransfer::Send(uint16_t setId, std::vector<OutgoingFile> files, SystemAddress recipient) {
    // A repeated request waits for nothing: another window for the one recipient would only
    // pin more memory while the first is still on its way.
    if (peer_ == nullptr || HasUploadTo(recipient)) return false;
    auto upload = std::make_unique<Upload>();
    upload->setId = setId;
    upload->recipient = recipient;
    upload->files = std::move(files);
    uploads_.push_back(std::move(upload));
    ServeUploads(Clock::now());
    return true;
}

bool FileListTransfer::HasUploadTo(SystemAddress recipient) const {
    return std::any_of(uploads_.begin(), uploads_.end(),
                       [recipient](const std::unique_ptr<Upload>& upload) { return upload->recipient == recipient; });
}

void FileListTransfer::ServeUploads(Clock::time_point now) {
    lastService_ = now;
    const auto stalled = [&](const Upload& upload) {
        return upload.started && upload.bytesSent > upload.bytesAcknowledged && now - upload.lastProgress >= stallTimeout_;
    };
    const auto finished = [](const Upload& upload) { return upload.started && upload.fileIndex >= upload.files.size(); };
    // Those that end at once make room for the next in line.
    bool endedAtOnce = true;
    while (endedAtOnce) {
        for (auto it = uploads_.begin(); it != uploads_.end();) {
            Upload& upload = **it;
            if (finished(upload)) {
                it = uploads_.erase(it);
            } else if (stalled(upload)) {
                const SystemAddress recipient = upload.recipient;
                peer_->DropQueuedBulk(recipient);
                it = uploads_.erase(it);
                if (stalledHandler_) stalledHandler_(recipient);
            } else {
                ++it;
            }
        }
        endedAtOnce = false;
        for (size_t i = 0; i < uploads_.size() && i < kActiveUploads; ++i) {
            Upload& upload = *uploads_[i];
            if (upload.started) continue;
            upload.started = true;
            upload.lastProgress = now;
            file_wire::FileList list{upload.setId, kChunkBytes, {}};
            for (const OutgoingFile& file : upload.files) list.files.push_back(file.entry);
            BitStream out;
            file_wire::Write(out, list);
            // A recipient gone meanwhile gets nothing more; its upload ends at once.
            if (peer_->SendBulk(&out, upload.recipient, false) == 0) upload.fileIndex = upload.files.size();
            Pump(upload);
            endedAtOnce = endedAtOnce || finished(upload);
        }
    }
}

void FileListTransfer::Update() {
    constexpr auto kServicePeriod = std::chrono::milliseconds(100);
    if (uploads_.empty()) return;
    const Clock::time_point now = Clock::now();
    if (now - lastService_ >= kServicePeriod) ServeUploads(now);
}

// Sends chunks until the receiver is a window behind; its acknowledgements call this again.
void FileListTransfer::Pump(Upload& upload) {
    std::vector<uint8_t> buffer;
    auto nextFile = [&upload] {
        upload.source.close();
        // Clears the error state left by a failed open or a short read, so that the next file
        // starts with a usable stream.
        upload.source.clear();
        upload.fileStarted = false;
        upload.offset = 0;
        ++upload.fileIndex;
    };
    // Tells the receiver to give up the current file, whether it never opened or broke off after
    // some chunks, and moves on. Bytes already sent stay in bytesSent, because the receiver
    // acknowledges them all the same.
    auto reportMissing = [&] {
        BitStream out;
        file_wire::Write(out, file_wire::FileMissing{upload.setId, static_cast<uint32_t>(upload.fileIndex)});
        peer_->SendBulk(&out, upload.recipient, false);
        nextFile();
    };
    // The window is tested before a chunk, not after it, so the unacknowledged bytes can pass
    // kWindowBytes by up to one chunk less a byte.
    while (upload.fileIndex < upload.files.size() && upload.bytesSent - upload.bytesAcknowledged < kWindowBytes) {
        const OutgoingFile& file = upload.files[upload.fileIndex];
        if (!upload.fileStarted) {
            upload.source.open(file.source, std::ios::binary);
            upload.fileStarted = true;
            if (!upload.source) {
                reportMissing();
                continue;
            }
        }
        // The announced length decides how much is read, not the file's present size. An empty
        // file gives one chunk of length 0, which the receiver needs in order to create and finish
        // it.
        auto length = static_cast<uint32_t>(std::min<uint64_t>(file.entry.length - upload.offset, kChunkBytes));
        buffer.resize(length);
        upload.source.read(reinterpret_cast<char*>(buffer.data()), length);
        // A short read means that the file has shrunk since it was listed or cannot be read.
        if (static_cast<uint64_t>(upload.source.gcount()) != length) {
            reportMissing();
            continue;
        }
        BitStream out;
        file_wire::Write(out, file_wire::FileChunk{upload.setId, static_cast<uint32_t>(upload.fileIndex),
                                                   upload.offset, buffer.data(), length});
        peer_->SendBulk(&out, upload.recipient, false);
        upload.bytesSent += length;
        upload.offset += length;
        if (upload.offset == file.entry.length) nextFile();
    }
}

void FileListTransfer::OnAck(const Packet& packet) {
    file_wire::ChunkAck ack;
    if (!file_wire::Read(packet.data, packet.length, ack)) return;
    for (auto it = uploads_.begin(); it != uploads_.end(); ++it) {
        Upload& upload = **it;
        if (!upload.started || upload.setId != ack.setId || upload.recipient != packet.systemAddress) continue;
        const uint64_t acknowledged = std::clamp(ack.bytesReceived, upload.bytesAcknowledged, upload.bytesSent);
        if (acknowledged > upload.bytesAcknowledged) upload.lastProgress = Clock::now();
        upload.bytesAcknowledged = acknowledged;
        Pump(upload);
        if (upload.fileIndex >= upload.files.size()) ServeUploads(Clock::now());
        return;
    }
}

// --- receiving ---

uint16_t FileListTransfer::SetupReceive(FileListTransferCBInterface* callback, fs::path outputFolder,
                                        std::string stripPrefix, SystemAddress host) {
    for (unsigned tries = 0; tries < kInvalidSetId; ++tries) {
        uint16_t setId = nextSetId_;
        // The remainder wraps to 0 before reaching kInvalidSetId, which is kept to mean failure.
        // Ids still in use are skipped, and the loop ends after as many tries as there are ids.
        nextSetId_ = static_cast<uint16_t>((nextSetId_ + 1) % kInvalidSetId);
        if (downloads_.count(setId) != 0) continue;
        Download& download = downloads_[setId];
        download.setId = setId;
        download.callback = callback;
        download.outputFolder = std::move(outputFolder);
        download.stripPrefix = std::move(stripPrefix);
        download.host = host;
        if (peer_ != nullptr) download.hostGuid = peer_->GetGuidFromSystemAddress(host);
        return setId;
    }
    return kInvalidSetId;
}

void FileListTransfer::CancelReceive(uint16_t setId) {
    auto it = downloads_.find(setId);
    // An unknown id is ignored. The callback is not told of a cancelled set.
    if (it == downloads_.end()) return;
    it->second.temporary.close();
    if (!it->second.temporaryPath.empty()) RemoveQuietly(it->second.temporaryPath);
    downloads_.erase(it);
}

FileListTransfer::Download* FileListTransfer::FindDownload(uint16_t setId, SystemAddress from) {
    auto it = downloads_.find(setId);
    // A set answers only to the host it was set up for, so a message from another address with the
    // same id finds nothing.
    return it != downloads_.end() && it->second.host == from ? &it->second : nullptr;
}

void FileListTransfer::OnFileList(const Packet& packet) {
    file_wire::FileList list;
    if (!file_wire::Read(packet.data, packet.length, list)) return;
    Download* download = FindDownload(list.setId, packet.systemAddress);
    // Only the first list counts; a second one would change the files under a download in
    // progress.
    if (download == nullptr || download->listReceived) return;
    download->listReceived = true;
    // At least 1, because the progress report divides by it.
    download->chunkBytes = std::max<uint32_t>(1, list.chunkBytes);
    const std::string& prefix = download->stripPrefix;
    for (file_wire::FileEntry& entry : list.files) {
        IncomingFile file{std::move(entry), {}};
        std::string_view name = file.entry.name;
        // With prefix "maps", "maps/a.txt" is accepted and "maps2/a.txt" is not, as its fifth
        // character is no slash.
        bool inPrefix = prefix.empty() || (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
                                           name[prefix.size()] == '/');
        if (inPrefix) {
            if (!prefix.empty()) name.remove_prefix(prefix.size() + 1);
            if (auto relative = SafeRelativePath(name)) file.target = download->outputFolder / *relative;
        }
        download->setBytes += file.entry.length;
        // A file with a refused name is kept with an empty target: chunks name files by their
        // index in the sender's list, so none may be dropped.
        download->files.push_back(std::move(file));
    }
    // Completes an empty list at once, since no chunk will follow to do it.
    CompleteIfDone(list.setId);
}

bool FileListTransfer::OpenTemporary(Download& download) {
    const fs::path& target = download.files[download.fileIndex].target;
    std::error_code error;
    // An error here is not looked at because opening the temporary file then fails too.
    fs::create_directories(target.parent_path(), error);
    // Each set writes under its own name, so two downloads of one file never mix.
    download.temporaryPath = target;
    download.temporaryPath += "." + std::to_string(download.setId) + kTemporarySuffix;
    download.temporary.open(download.temporaryPath, std::ios::binary | std::ios::trunc);
    download.hasher = FileHasher();
    return download.temporary.is_open();
}

void FileListTransfer::FailFile(Download& download) {
    // Later chunks of this file are still counted but no longer written. The index stays where it
    // is; FinishFile moves it on. Calling this twice for one file does no harm, as the path is
    // cleared.
    download.fileFailed = true;
    download.temporary.close();
    if (!download.temporaryPath.empty()) RemoveQuietly(download.temporaryPath);
    download.temporaryPath.clear();
}

FileListTransferCBInterface::OnFileStruct FileListTransfer::Describe(const Download& download) const {
    FileListTransferCBInterface::OnFileStruct info;
    const IncomingFile& file = download.files[download.fileIndex];
    info.setID = download.setId;
    info.fileIndex = static_cast<unsigned>(download.fileIndex);
    info.numberOfFilesInThisSet = static_cast<unsigned>(download.files.size());
    info.fileName = file.target.empty() ? file.entry.name
                                        : file.target.lexically_relative(download.outputFolder).generic_string();
    info.byteLengthOfThisFile = static_cast<unsigned>(file.entry.length);
    info.byteLengthOfThisSet = static_cast<unsigned>(download.setBytes);
    info.senderSystemAddress = download.host;
    info.senderGuid = download.hostGuid;
    return info;
}

// Ends the current file: it is kept only when all of it arrived and it matches its hash.
void FileListTransfer::FinishFile(Download& download) {
    const IncomingFile& file = download.files[download.fileIndex];
    bool kept = false;
    if (!download.fileFailed && download.temporary.is_open()) {
        // Closing writes out buffered data, so the stream's state is read only afterwards; a full
        // disk may show up just here.
        download.temporary.close();
        bool complete = !download.temporary.fail() && download.fileBytes == file.entry.length;
        if (complete && download.hasher.Finish() == file.entry.hash) {
            std::error_code error;
            // The temporary file lies in the target's folder, so the rename replaces an old file
            // in one step and leaves it untouched if anything failed before.
            fs::rename(download.temporaryPath, file.target, error);
            kept = !error;
        }
    }
    if (!kept) FailFile(download);
    download.temporaryPath.clear();
    // Filled in before fileIndex moves on, because Describe reads the current file.
    FileListTransferCBInterface::OnFileStruct info = Describe(download);
    kept ? ++download.written : ++download.refused;
    ++download.fileIndex;
    download.fileFailed = false;
    download.fileBytes = 0;
    download.fileParts = 0;
    // Comes last: the callback may cancel the set, which destroys download, so nothing may use it
    // afterwards.
    if (kept && download.callback != nullptr) download.callback->OnFile(&info);
}

void FileListTransfer::Advance(Download& download, size_t toIndex) {
    while (download.fileIndex < toIndex && download.fileIndex < download.files.size()) {
        // Marking the file as failed first makes FinishFile count it as refused, without a
        // callback. At file 2, a chunk for file 5 gives up 2, 3 and 4.
        FailFile(download);
        FinishFile(download);
    }
}

void FileListTransfer::SendAck(const Download& download) {
    BitStream out;
    file_wire::Write(out, file_wire::ChunkAck{download.setId, download.bytesReceived});
    peer_->SendBulk(&out, download.host, false);
}

void FileListTransfer::OnChunk(const Packet& packet) {
    file_wire::FileChunk chunk;
    if (!file_wire::Read(packet.data, packet.length, chunk)) return;
    Download* download = FindDownload(chunk.setId, packet.systemAddress);
    if (download == nullptr || !download->listReceived || chunk.fileIndex >= download->files.size() ||
        chunk.fileIndex < download->fileIndex)
        return;
    uint16_t setId = chunk.setId;
    // Counted before the chunk is judged, so that bytes of refused files also open the sender's
    // window; otherwise the transfer could stall on them.
    download->bytesReceived += chunk.length;
    SendAck(*download);
    Advance(*download, chunk.fileIndex);

    const IncomingFile& file = download->files[download->fileIndex];
    // Chunks must join up without gap or overlap. With 60 of 100 bytes in, offset 60 and length 40
    // fits, while length 41 or offset 50 fails the file. The subtraction cannot wrap, as a file
    // that reaches its length is finished at once.
    bool inPlace = chunk.offset == download->fileBytes && chunk.length <= file.entry.length - download->fileBytes;
    if (!inPlace || file.target.empty()) {
        FailFile(*download);
    } else if (!download->fileFailed) {
        if (!download->temporary.is_open() && !OpenTemporary(*download)) {
            FailFile(*download);
        } else {
            download->temporary.write(reinterpret_cast<const char*>(chunk.data), chunk.length);
            download->hasher.Update(chunk.data, chunk.length);
            if (download->temporary.fail()) FailFile(*download);
        }
    }
    // Failed files are counted on too, so that they end when their announced bytes have passed.
    download->fileBytes += chunk.length;
    ++download->fileParts;

    if (download->fileBytes >= file.entry.length) {
        FinishFile(*download);
    } else if (!download->fileFailed && download->callback != nullptr) {
        FileListTransferCBInterface::OnFileStruct info = Describe(*download);
        // Rounded up: 250 bytes in chunks of 100 make (250 + 99) / 100 = 3 parts. The last chunk
        // brings no progress report, as it finishes the file instead.
        uint64_t parts = (file.entry.length + download->chunkBytes - 1) / download->chunkBytes;
        FileListTransferCBInterface::FileProgressStruct progress{&info, download->fileParts,
                                                                 static_cast<unsigned>(parts)};
        download->callback->OnFileProgress(&progress);
    }
    // Looks the set up again by id, since a callback above may have cancelled it.
    CompleteIfDone(setId);
}

void FileListTransfer::OnMissing(const Packet& packet) {
    file_wire::FileMissing missing;
    if (!file_wire::Read(packet.data, packet.length, missing)) return;
    Download* download = FindDownload(missing.setId, packet.systemAddress);
    if (download == nullptr || !download->listReceived || missing.fileIndex < download->fileIndex) return;
    // One past the missing file, so that it is refused along with any unfinished ones before it.
    Advance(*download, static_cast<size_t>(missing.fileIndex) + 1);
    CompleteIfDone(missing.setId);
}

void FileListTransfer::CompleteIfDone(uint16_t setId) {
    auto it = downloads_.find(setId);
    if (it == downloads_.end() || !it->second.listReceived || it->second.fileIndex < it->second.files.size()) return;
    const Download& download = it->second;
    FileListTransferCBInterface::DownloadCompleteStruct info;
    info.setID = setId;
    info.numberOfFilesInThisSet = static_cast<unsigned>(download.files.size());
    info.byteLengthOfThisSet = static_cast<unsigned>(download.setBytes);
    info.filesWritten = download.written;
    info.filesRefused = download.refused;
    info.senderSystemAddress = download.host;
    info.senderGuid = download.hostGuid;
    FileListTransferCBInterface* callback = download.callback;
    // Removed before the callback runs, so its id is free and the callback may set up another
    // download. From here on download is gone; info and callback are copies.
    downloads_.erase(it);
    if (callback != nullptr) callback->OnDownloadComplete(&info);
}

bool FileListTransfer::OnReceive(Packet& packet) {
    // True means the packet was one of this protocol's messages, even if its handler then ignored
    // it; false leaves it to others.
    if (packet.length == 0) return false;
    switch (packet.data[0]) {
        case file_wire::kFileListId: OnFileList(packet); return true;
        case file_wire::kFileChunkId: OnChunk(packet); return true;
        case file_wire::kChunkAckId: OnAck(packet); return true;
        case file_wire::kFileMissingId: OnMissing(packet); return true;
        default: return false;
    }
}

void FileListTransfer::OnClosedConnection(SystemAddress address, Guid) {
    if (std::erase_if(uploads_, [address](const std::unique_ptr<Upload>& upload) { return upload->recipient == address; }) != 0)
        ServeUploads(Clock::now());
    std::vector<uint16_t> lost;
    for (const auto& [setId, download] : downloads_)
        if (download.host == address) lost.push_back(setId);
    for (uint16_t setId : lost) CancelReceive(setId);
}

}  // namespace net
