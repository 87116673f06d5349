#pragma once
// Bit stream with the wire encodings every deliverable speaks: bits are filled from the most
// significant bit of each byte, multi-byte numbers travel most significant byte first, a bool
// is one bit and a string is a 16-bit length, zero bits to the next byte boundary, then bytes.
//
// Reads are bounded by the data the stream was given. A read that does not fit leaves its
// target untouched, returns false and exhausts the stream, so nothing behind a missing field
// is read out of place.
//
// A written stream keeps its first kInlineBytes in the object itself, so a stream on the stack
// that stays within them (every ordinary message and named call) never touches the heap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class BitStream {
public:
    static constexpr size_t kMaxStringLength = 65535;
    static constexpr size_t kInlineBytes = 256;

    BitStream() = default;
    // A reader over bytes it does not own; the bytes must outlive the stream.
    BitStream(const uint8_t* data, size_t lengthBytes);
    // A copy of a written stream owns a copy of the bytes; a copy of a reader shares the bytes.
    BitStream(const BitStream& other);
    BitStream(BitStream&& other) noexcept;
    BitStream& operator=(const BitStream& other);
    BitStream& operator=(BitStream&& other) noexcept;

    // Writing.
    void WriteBits(const uint8_t* source, size_t bitCount);  // source bits taken from the MSB down
    void WriteBytes(const void* source, size_t byteCount);   // at the current bit position
    void WriteUInt8(uint8_t value);
    void WriteInt32(int32_t value);
    void WriteUInt16(uint16_t value);
    void WriteFloat(float value);
    void WriteInt64(int64_t value);
    void WriteBool(bool value);
    // Texts longer than kMaxStringLength are cut to it, never wrapped.
    void WriteString(std::string_view text);
    void AlignWriteToByteBoundary();

    // Reading.
    bool ReadBits(uint8_t* destination, size_t bitCount);
    bool ReadBytes(void* destination, size_t byteCount);
    bool ReadUInt8(uint8_t& value);
    bool ReadInt32(int32_t& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadFloat(float& value);
    bool ReadInt64(int64_t& value);
    bool ReadBool(bool& value);
    // Keeps at most maxKeep bytes of the text; the whole field is skipped either way.
    bool ReadString(std::string& text, size_t maxKeep = kMaxStringLength);
    // Into a C buffer: at most bufferSize - 1 bytes and a terminating zero.
    bool ReadString(char* buffer, size_t bufferSize);
    bool IgnoreBits(size_t bitCount);
    void AlignReadToByteBoundary();

    const uint8_t* GetData() const { return data_; }
    size_t GetNumberOfBitsUsed() const { return bitsUsed_; }
    size_t GetNumberOfBytesUsed() const { return (bitsUsed_ + 7) / 8; }
    size_t GetReadOffset() const { return readOffset_; }
    size_t GetNumberOfUnreadBits() const { return bitsUsed_ - readOffset_; }
    void ResetReadPointer() { readOffset_ = 0; }
    // Empties a writable stream for reuse, keeping its storage.
    void Reset();

private:
    // Inline: every field's read asks it.
    bool CanRead(size_t bitCount) {
        if (bitCount <= bitsUsed_ - readOffset_) return true;
        readOffset_ = bitsUsed_;
        return false;
    }
    // The 32 bits at the read offset, which the caller has checked are there.
    uint32_t TakeWord32();
    void Grow(size_t extraBits);
    // Room for byteCount bytes of own storage, keeping the bytes held so far.
    void Reserve(size_t byteCount);
    uint8_t* Storage() { return heap_ ? heap_.get() : inline_; }
    // Takes other's bytes and positions; other is left empty.
    void TakeFrom(BitStream& other) noexcept;
    void CopyFrom(const BitStream& other);

    uint8_t inline_[kInlineBytes];
    std::unique_ptr<uint8_t[]> heap_;  // once the bytes outgrow inline_
    size_t capacity_ = kInlineBytes;
    size_t size_ = 0;  // bytes of own storage in use, zeroed when they were taken
    const uint8_t* data_ = nullptr;
    size_t bitsUsed_ = 0;
    size_t readOffset_ = 0;
    bool readOnly_ = false;
};
