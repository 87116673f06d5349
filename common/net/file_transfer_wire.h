#pragma once
// Messages of the folder download, each behind its identifier byte:
//   request   client -> server  set id, subfolder, the files the client already holds
//   file list server -> client  set id, chunk size, the files that will follow, in order
//   chunk     server -> client  set id, file index, offset, bytes
//   ack       client -> server  set id, bytes received so far (paces the sender)
//   missing   server -> client  set id, file index: the file could not be read, none follows

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bit_stream.h"
#include "file_hash.h"

namespace net::file_wire {

inline constexpr uint8_t kDownloadRequestId = 60;
inline constexpr uint8_t kFileListId = 61;
inline constexpr uint8_t kFileChunkId = 62;
inline constexpr uint8_t kChunkAckId = 63;
inline constexpr uint8_t kFileMissingId = 64;

// The peer's bulk channel carries these and nothing else.
inline constexpr bool IsTransferMessage(uint8_t id) { return id >= kDownloadRequestId && id <= kFileMissingId; }

struct FileEntry {
    std::string name;  // "/" separated
    uint64_t length = 0;
    FileHash hash{};
};

struct DownloadRequest {
    uint16_t setId = 0;
    std::string subdirectory;
    std::vector<FileEntry> present;
};

struct FileList {
    uint16_t setId = 0;
    uint32_t chunkBytes = 0;
    std::vector<FileEntry> files;
};

// The bytes stay in the packet they were read from.
struct FileChunk {
    uint16_t setId = 0;
    uint32_t fileIndex = 0;
    uint64_t offset = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

struct ChunkAck {
    uint16_t setId = 0;
    uint64_t bytesReceived = 0;
};

struct FileMissing {
    uint16_t setId = 0;
    uint32_t fileIndex = 0;
};

void Write(BitStream& out, const DownloadRequest& message);
void Write(BitStream& out, const FileList& message);
void Write(BitStream& out, const FileChunk& message);
void Write(BitStream& out, const ChunkAck& message);
void Write(BitStream& out, const FileMissing& message);

// Each reads a whole packet, identifier included; false when it is not that message or is cut.
bool Read(const uint8_t* data, size_t length, DownloadRequest& message);
bool Read(const uint8_t* data, size_t length, FileList& message);
bool Read(const uint8_t* data, size_t length, FileChunk& message);
bool Read(const uint8_t* data, size_t length, ChunkAck& message);
bool Read(const uint8_t* data, size_t length, FileMissing& message);

}  // namespace net::file_wire
