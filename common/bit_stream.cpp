/*
 * Packs values into a byte array bit by bit and takes them out again in the same order. Writes get
 * zeroed room from Grow before they advance bitsUsed_; reads check CanRead before they move
 * readOffset_. data_ points either at foreign bytes, for a reader, or at the stream's own storage,
 * inline or heap, so whatever moves that storage must set data_ again. The stream carries no types
 * or field marks, so a reader must make the calls that match the writer's, in the same order.
 */
#include "bit_stream.h"

#include <cstring>
#include <utility>

// The length counts whole bytes: 17 written bits travel as 3 bytes and read back as 24 bits, so
// the padding at the end looks like unread data.
BitStream::BitStream(const uint8_t* data, size_t lengthBytes)
    : data_(data), bitsUsed_(lengthBytes * 8), readOnly_(true) {}

BitStream::BitStream(const BitStream& other) { CopyFrom(other); }

BitStream::BitStream(BitStream&& other) noexcept { TakeFrom(other); }

BitStream& BitStream::operator=(const BitStream& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

BitStream& BitStream::operator=(BitStream&& other) noexcept {
    // The final Reset of the source would empty the stream if it were moved onto itself.
    if (this != &other) TakeFrom(other);
    return *this;
}

void BitStream::CopyFrom(const BitStream& other) {
    bitsUsed_ = other.bitsUsed_;
    readOffset_ = other.readOffset_;
    readOnly_ = other.readOnly_;
    // size_ is 0 while Reserve runs, so the old bytes, about to be overwritten, are not carried
    // into a new block.
    size_ = 0;
    if (other.readOnly_) {
        data_ = other.data_;
        return;
    }
    Reserve(other.size_);
    if (other.size_ > 0) std::memcpy(Storage(), other.data_, other.size_);
    size_ = other.size_;
    data_ = Storage();
}

void BitStream::TakeFrom(BitStream& other) noexcept {
    bitsUsed_ = other.bitsUsed_;
    readOffset_ = other.readOffset_;
    readOnly_ = other.readOnly_;
    if (other.readOnly_) {
        size_ = 0;
        data_ = other.data_;
    } else if (other.heap_) {
        heap_ = std::move(other.heap_);
        capacity_ = other.capacity_;
        size_ = other.size_;
        data_ = heap_.get();
    } else {
        // Inline bytes cannot change owner as a heap block does, so they are copied. Dropping this
        // stream's heap block first makes Storage() return inline_, in step with data_.
        heap_.reset();
        capacity_ = kInlineBytes;
        std::memcpy(inline_, other.inline_, other.size_);
        size_ = other.size_;
        data_ = inline_;
    }
    other.heap_.reset();
    // Must fall back together with the heap block: with a larger value left here, Reserve would
    // see room that inline_ does not have.
    other.capacity_ = kInlineBytes;
    other.Reset();
}

void BitStream::Reset() {
    size_ = 0;
    data_ = Storage();
    bitsUsed_ = 0;
    readOffset_ = 0;
    readOnly_ = false;
}

void BitStream::Reserve(size_t byteCount) {
    if (byteCount <= capacity_) return;
    // Doubling keeps many small writes from copying each time: from 256 bytes, a need of 257 gives
    // 512 and a need of 2000 gives 2000.
    const size_t capacity = byteCount > 2 * capacity_ ? byteCount : 2 * capacity_;
    auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), Storage(), size_);
    heap_ = std::move(grown);
    capacity_ = capacity;
}

void BitStream::Grow(size_t extraBits) {
    if (readOnly_) {  // writing to a reader turns it into a private copy
        const uint8_t* source = data_;
        const size_t bytes = GetNumberOfBytesUsed();
        size_ = 0;
        Reserve(bytes);
        if (bytes > 0) std::memcpy(Storage(), source, bytes);
        size_ = bytes;
        readOnly_ = false;
    }
    // Rounded up to whole bytes: 5 bits used plus 32 make 37 bits, so 5 bytes. Only bytes beyond
    // size_ are zeroed, which leaves a half-filled last byte alone.
    const size_t neededBytes = (bitsUsed_ + extraBits + 7) / 8;
    if (neededBytes > size_) {
        Reserve(neededBytes);
        std::memset(Storage() + size_, 0, neededBytes - size_);
        size_ = neededBytes;
    }
    data_ = Storage();
}

// Bits behind the write position are zero, so each byte's bits can be or-ed into place.
void BitStream::WriteBits(const uint8_t* source, size_t bitCount) {
    if (bitCount == 0) return;
    Grow(bitCount);
    uint8_t* out = Storage() + bitsUsed_ / 8;
    const unsigned shift = bitsUsed_ & 7;
    const size_t whole = bitCount / 8;
    const unsigned rest = bitCount & 7;
    if (shift == 0) {
        std::memcpy(out, source, whole);
    } else {
        // With shift 3, a source byte's top 5 bits fill the rest of out[i] and its low 3 bits open
        // out[i + 1]. The second store may assign, as nothing has been written there yet.
        for (size_t i = 0; i < whole; ++i) {
            out[i] |= static_cast<uint8_t>(source[i] >> shift);
            out[i + 1] = static_cast<uint8_t>(source[i] << (8 - shift));
        }
    }
    if (rest != 0) {
        // Drops source bits beyond the count: rest 3 leaves the mask 0xE0 for the byte. Stray ones
        // would break the zero rule that later or-ing relies on.
        const auto tail = static_cast<uint8_t>(source[whole] & (0xFF00u >> rest));
        out[whole] |= static_cast<uint8_t>(tail >> shift);
        if (shift + rest > 8) out[whole + 1] = static_cast<uint8_t>(tail << (8 - shift));
    }
    bitsUsed_ += bitCount;
}

void BitStream::WriteBytes(const void* source, size_t byteCount) {
    WriteBits(static_cast<const uint8_t*>(source), byteCount * 8);
}

void BitStream::WriteUInt8(uint8_t value) { WriteBits(&value, 8); }

void BitStream::WriteUInt16(uint16_t value) {
    uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    WriteBits(bytes, 16);
}

void BitStream::WriteInt32(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    WriteBits(bytes, 32);
}

void BitStream::WriteFloat(float value) {
    uint32_t v;
    std::memcpy(&v, &value, sizeof v);
    WriteInt32(static_cast<int32_t>(v));
}

void BitStream::WriteInt64(int64_t value) {
    uint64_t v = static_cast<uint64_t>(value);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
    WriteBits(bytes, 64);
}

void BitStream::WriteBool(bool value) {
    uint8_t bit = value ? 0x80 : 0;
    WriteBits(&bit, 1);
}

void BitStream::WriteString(std::string_view text) {
    size_t length = text.size() < kMaxStringLength ? text.size() : kMaxStringLength;
    WriteUInt16(static_cast<uint16_t>(length));
    // After a bool at bit 0, the length fills bits 1 to 16, seven zero bits follow and the text
    // starts at bit 24. ReadString aligns at the same point.
    AlignWriteToByteBoundary();
    WriteBytes(text.data(), length);
}

void BitStream::AlignWriteToByteBoundary() {
    // The outer mask turns 8 into 0 for a position already aligned; 17 bits used give a fill of 7,
    // up to 24.
    size_t fill = (8 - (bitsUsed_ & 7)) & 7;
    if (fill == 0) return;
    Grow(fill);
    // Grow zero-fills new bytes, and bits behind the write position of the last byte are zero.
    bitsUsed_ += fill;
}

bool BitStream::ReadBits(uint8_t* destination, size_t bitCount) {
    if (!CanRead(bitCount)) return false;
    if (bitCount == 0) return true;  // an empty stream may have no bytes at all
    if ((readOffset_ & 7) == 0 && (bitCount & 7) == 0) {
        std::memcpy(destination, data_ + readOffset_ / 8, bitCount / 8);
        readOffset_ += bitCount;
        return true;
    }
    // Whole bytes from the middle of two source bytes each: every field behind a bit field
    // lies off the byte boundary, so this is the common case of the sync messages.
    const size_t shift = readOffset_ & 7;
    const size_t wholeBytes = bitCount / 8;
    const uint8_t* in = data_ + readOffset_ / 8;
    if (shift == 0) {
        std::memcpy(destination, in, wholeBytes);
    } else {
        // in[i + 1] lies within the data: with a shift above 0, the bits CanRead has checked reach
        // into that byte.
        for (size_t i = 0; i < wholeBytes; ++i)
            destination[i] = static_cast<uint8_t>(in[i] << shift | in[i + 1] >> (8 - shift));
    }
    const size_t restBits = bitCount & 7;
    if (restBits != 0) {
        uint8_t& last = destination[wholeBytes];
        last = 0;
        for (size_t i = 0; i < restBits; ++i) {
            size_t pos = readOffset_ + wholeBytes * 8 + i;
            if ((data_[pos / 8] >> (7 - (pos & 7))) & 1) last |= static_cast<uint8_t>(0x80u >> i);
        }
    }
    readOffset_ += bitCount;
    return true;
}

bool BitStream::ReadBytes(void* destination, size_t byteCount) {
    return ReadBits(static_cast<uint8_t*>(destination), byteCount * 8);
}

bool BitStream::ReadUInt8(uint8_t& value) { return ReadBits(&value, 8); }

bool BitStream::ReadUInt16(uint16_t& value) {
    uint8_t bytes[2];
    if (!ReadBits(bytes, 16)) return false;
    value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    return true;
}

// The sync messages are mostly 32-bit fields off the byte boundary, thousands a client's pass:
// they are taken from the four or five bytes they lie in at once.
inline uint32_t BitStream::TakeWord32() {
    const uint8_t* in = data_ + readOffset_ / 8;
    const unsigned shift = readOffset_ & 7;
    // The fifth byte is read only off the boundary; on it, that byte may lie past the end. With
    // shift 3, the final shift drops the 5 low bits of the 40 and the cast drops the 3 top ones.
    const uint64_t bytes = uint64_t{in[0]} << 32 | uint64_t{in[1]} << 24 | uint64_t{in[2]} << 16 |
                           uint64_t{in[3]} << 8 | (shift != 0 ? uint64_t{in[4]} : 0);
    readOffset_ += 32;
    return static_cast<uint32_t>(bytes >> (8 - shift));
}

bool BitStream::ReadInt32(int32_t& value) {
    if (!CanRead(32)) return false;
    value = static_cast<int32_t>(TakeWord32());
    return true;
}

bool BitStream::ReadFloat(float& value) {
    if (!CanRead(32)) return false;
    const uint32_t bits = TakeWord32();
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool BitStream::ReadInt64(int64_t& value) {
    uint8_t bytes[8];
    if (!ReadBits(bytes, 64)) return false;
    uint64_t v = 0;
    for (uint8_t b : bytes) v = (v << 8) | b;
    value = static_cast<int64_t>(v);
    return true;
}

bool BitStream::ReadBool(bool& value) {
    if (!CanRead(1)) return false;
    value = (data_[readOffset_ / 8] >> (7 - (readOffset_ & 7)) & 1) != 0;
    ++readOffset_;
    return true;
}

bool BitStream::ReadString(std::string& text, size_t maxKeep) {
    uint16_t length;
    if (!ReadUInt16(length)) return false;
    AlignReadToByteBoundary();
    // A length larger than what is left fails here, before text is touched.
    if (!CanRead(size_t{length} * 8)) return false;
    size_t keep = length < maxKeep ? length : maxKeep;
    text.assign(reinterpret_cast<const char*>(data_ + readOffset_ / 8), keep);
    readOffset_ += size_t{length} * 8;
    return true;
}

bool BitStream::ReadString(char* buffer, size_t bufferSize) {
    if (bufferSize == 0) {
        readOffset_ = bitsUsed_;  // no room even for the terminator: a failed read like any other
        return false;
    }
    // Goes through a string of its own, so buffer stays untouched when the read fails.
    std::string text;
    if (!ReadString(text, bufferSize - 1)) return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

bool BitStream::IgnoreBits(size_t bitCount) {
    if (!CanRead(bitCount)) return false;
    readOffset_ += bitCount;
    return true;
}

void BitStream::AlignReadToByteBoundary() {
    size_t skip = (8 - (readOffset_ & 7)) & 7;
    // Held at bitsUsed_, since an offset beyond it would make the unsigned subtraction in CanRead
    // wrap to a huge remainder and let reads run past the data.
    readOffset_ = readOffset_ + skip > bitsUsed_ ? bitsUsed_ : readOffset_ + skip;
}
