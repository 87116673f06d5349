/*
 * Turns the five messages of a folder download into bytes and back through BitStream. Each Write
 * puts the identifier byte and the set id first and then the message's own fields, and the
 * matching Read takes them in that same order, so a change to one side needs the same change to
 * the other. A Read stops at the first field that fails and may leave the message partly filled,
 * so its contents count only after a true result.
 */
#include "file_transfer_wire.h"

namespace net::file_wire {

namespace {

// The stream is driven through its signed calls; the cast keeps the bit pattern, so 0xFFFFFFFF
// goes out as -1 and ReadU32 casts it back to 0xFFFFFFFF.
void WriteU32(BitStream& out, uint32_t value) { out.WriteInt32(static_cast<int32_t>(value)); }
void WriteU64(BitStream& out, uint64_t value) { out.WriteInt64(static_cast<int64_t>(value)); }

bool ReadU32(BitStream& in, uint32_t& value) {
    int32_t raw = 0;
    if (!in.ReadInt32(raw)) return false;
    value = static_cast<uint32_t>(raw);
    return true;
}

bool ReadU64(BitStream& in, uint64_t& value) {
    int64_t raw = 0;
    if (!in.ReadInt64(raw)) return false;
    value = static_cast<uint64_t>(raw);
    return true;
}

void WriteEntries(BitStream& out, const std::vector<FileEntry>& entries) {
    WriteU32(out, static_cast<uint32_t>(entries.size()));
    for (const FileEntry& entry : entries) {
        out.WriteString(entry.name);
        WriteU64(out, entry.length);
        out.WriteBytes(entry.hash.data(), entry.hash.size());
    }
}

bool ReadEntries(BitStream& in, std::vector<FileEntry>& entries) {
    uint32_t count = 0;
    if (!ReadU32(in, count)) return false;
    // Each entry takes at least 42 bytes; a count the packet cannot hold is a lie.
    if (count > in.GetNumberOfUnreadBits() / (42 * 8)) return false;
    // The count was bounded by what the packet still holds, so this allocation stays in proportion
    // to it: with 100 unread bytes, 800 / 336 gives 2, and a count of 3 was refused before any
    // memory was taken.
    entries.resize(count);
    for (FileEntry& entry : entries)
        if (!in.ReadString(entry.name) || !ReadU64(in, entry.length) ||
            !in.ReadBytes(entry.hash.data(), entry.hash.size()))
            return false;
    return true;
}

// A foreign identifier ends the read before the set id, so setId is left as it was in that case.
bool ReadHead(BitStream& in, uint8_t expectedId, uint16_t& setId) {
    uint8_t id = 0;
    return in.ReadUInt8(id) && id == expectedId && in.ReadUInt16(setId);
}

}  // namespace

void Write(BitStream& out, const DownloadRequest& message) {
    out.WriteUInt8(kDownloadRequestId);
    out.WriteUInt16(message.setId);
    out.WriteString(message.subdirectory);
    WriteEntries(out, message.present);
}

void Write(BitStream& out, const FileList& message) {
    out.WriteUInt8(kFileListId);
    out.WriteUInt16(message.setId);
    WriteU32(out, message.chunkBytes);
    WriteEntries(out, message.files);
}

void Write(BitStream& out, const FileChunk& message) {
    out.WriteUInt8(kFileChunkId);
    out.WriteUInt16(message.setId);
    WriteU32(out, message.fileIndex);
    WriteU64(out, message.offset);
    WriteU32(out, message.length);
    out.WriteBytes(message.data, message.length);
}

void Write(BitStream& out, const ChunkAck& message) {
    out.WriteUInt8(kChunkAckId);
    out.WriteUInt16(message.setId);
    WriteU64(out, message.bytesReceived);
}

void Write(BitStream& out, const FileMissing& message) {
    out.WriteUInt8(kFileMissingId);
    out.WriteUInt16(message.setId);
    WriteU32(out, message.fileIndex);
}

bool Read(const uint8_t* data, size_t length, DownloadRequest& message) {
    BitStream in(data, length);
    return ReadHead(in, kDownloadRequestId, message.setId) && in.ReadString(message.subdirectory) &&
           ReadEntries(in, message.present);
}

bool Read(const uint8_t* data, size_t length, FileList& message) {
    BitStream in(data, length);
    return ReadHead(in, kFileListId, message.setId) && ReadU32(in, message.chunkBytes) &&
           ReadEntries(in, message.files);
}

bool Read(const uint8_t* data, size_t length, FileChunk& message) {
    BitStream in(data, length);
    if (!ReadHead(in, kFileChunkId, message.setId) || !ReadU32(in, message.fileIndex) ||
        !ReadU64(in, message.offset) || !ReadU32(in, message.length))
        return false;
    // The division gives a byte index, which relies on the fields before the data ending on a byte
    // boundary.
    size_t start = in.GetReadOffset() / 8;
    // The stated length must equal the rest of the packet exactly, so a cut chunk and one with
    // extra bytes both fail. With start at 19 in a packet of 119 bytes, only a length of 100
    // passes.
    if (message.length != length - start) return false;
    // This points into the caller's buffer, so the message must not be used after the packet is
    // released.
    message.data = data + start;
    return true;
}

bool Read(const uint8_t* data, size_t length, ChunkAck& message) {
    BitStream in(data, length);
    return ReadHead(in, kChunkAckId, message.setId) && ReadU64(in, message.bytesReceived);
}

bool Read(const uint8_t* data, size_t length, FileMissing& message) {
    BitStream in(data, length);
    return ReadHead(in, kFileMissingId, message.setId) && ReadU32(in, message.fileIndex);
}

}  // namespace net::file_wire
