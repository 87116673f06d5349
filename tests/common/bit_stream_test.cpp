/*
 * Pins down how BitStream lays fields out bit by bit, and what its reads, copies and storage
 * promise. Expected bytes come from literals or from BitByBit, a slow model that shares no code
 * with the stream, so matching mistakes in writer and reader cannot hide each other. Most reading
 * tests fill one stream and build a second over its bytes. The encoding carries no type marks, so
 * fields have to be read back in the order and with the types they were written.
 */
#include "bit_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A partly filled last byte counts as a whole one, so 33 bits give five bytes, and the comparisons
// also check that the unused low bits are zero.
std::vector<uint8_t> Bytes(const BitStream& s) {
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

// The bit count is kept beside the bytes because the bytes alone cannot show where the data ends:
// 3 bits and 8 bits both occupy one byte.
struct EncodingCase {
    const char* what;
    std::function<void(BitStream&)> write;
    size_t bits;
    std::vector<uint8_t> bytes;
};

TEST(BitStreamTest, WritesTheWireEncodings) {
    // Strings are a 16-bit length, padding to a byte boundary, then the characters. For "ab"
    // behind one bit the length ends at bit 17, padding runs to 24 and the characters end at 40;
    // the length 2, shifted by one bit, shows as 0x80 0x01 0x00. The padding is written for an
    // empty string too.
    const EncodingCase cases[] = {
        {"bits fill each byte from the top", [](BitStream& s) { s.WriteBool(true); s.WriteBool(false); s.WriteBool(true); },
         3, {0xA0}},
        {"int32 is big-endian", [](BitStream& s) { s.WriteInt32(0x01020304); }, 32, {1, 2, 3, 4}},
        {"negative int32 is two's complement", [](BitStream& s) { s.WriteInt32(-2); }, 32, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"float is its IEEE bytes, high first", [](BitStream& s) { s.WriteFloat(1.0f); }, 32, {0x3F, 0x80, 0, 0}},
        {"int64 is big-endian", [](BitStream& s) { s.WriteInt64(0x0102030405060708); }, 64, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"int32 behind a bit straddles bytes", [](BitStream& s) { s.WriteBool(true); s.WriteInt32(-1); },
         33, {0xFF, 0xFF, 0xFF, 0xFF, 0x80}},
        {"empty string is a zero length and no bytes", [](BitStream& s) { s.WriteString(""); }, 16, {0, 0}},
        {"empty string behind a bit pads to the boundary",
         [](BitStream& s) { s.WriteBool(true); s.WriteString(""); s.WriteUInt8(0xAB); }, 32, {0x80, 0, 0, 0xAB}},
        {"string behind a bit: length mid-byte, then padding, then bytes",
         [](BitStream& s) { s.WriteBool(true); s.WriteString("ab"); }, 40, {0x80, 0x01, 0x00, 'a', 'b'}},
        {"string on a boundary gets no padding", [](BitStream& s) { s.WriteString("xy"); }, 32, {0, 2, 'x', 'y'}},
        {"a bit behind a string starts the next byte",
         [](BitStream& s) { s.WriteString("a"); s.WriteBool(true); }, 25, {0, 1, 'a', 0x80}},
    };
    for (const auto& c : cases) {
        BitStream s;
        c.write(s);
        EXPECT_EQ(s.GetNumberOfBitsUsed(), c.bits) << c.what;
        EXPECT_EQ(Bytes(s), c.bytes) << c.what;
    }
}

// The fields end at bits 1, 33, 120, 121, 153, 217, 240 and 256, so numbers are read from the
// middle of a byte and both strings need padding. A reader that skips padding differently from the
// writer loses every later field.
TEST(BitStreamTest, ReadsBackWhatItWrote) {
    BitStream out;
    out.WriteBool(true);
    out.WriteInt32(-123456);
    out.WriteString("mid-byte");
    out.WriteBool(false);
    out.WriteFloat(-2.5f);
    // Too large for 32 bits, so losing the high half would show.
    out.WriteInt64(-9000000000LL);
    out.WriteString("");
    out.WriteUInt16(0xBEEF);

    BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
    // The targets start with values other than the expected ones, so a read that returns true
    // without storing anything fails below.
    bool b1 = false, b2 = true;
    int32_t i = 0;
    float f = 0;
    int64_t l = 0;
    uint16_t u = 0;
    std::string s1, s2 = "old";
    ASSERT_TRUE(in.ReadBool(b1));
    ASSERT_TRUE(in.ReadInt32(i));
    ASSERT_TRUE(in.ReadString(s1));
    ASSERT_TRUE(in.ReadBool(b2));
    ASSERT_TRUE(in.ReadFloat(f));
    ASSERT_TRUE(in.ReadInt64(l));
    ASSERT_TRUE(in.ReadString(s2));
    ASSERT_TRUE(in.ReadUInt16(u));
    EXPECT_TRUE(b1);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(s1, "mid-byte");
    EXPECT_FALSE(b2);
    EXPECT_EQ(f, -2.5f);
    EXPECT_EQ(l, -9000000000LL);
    EXPECT_EQ(s2, "");
    EXPECT_EQ(u, 0xBEEF);
}

// The bytes of the given bits written one after another, each byte filled from its top.
std::vector<uint8_t> BitByBit(const std::vector<bool>& bits) {
    // Rounds up to whole bytes, 13 bits giving 2, and the zero fill supplies the expected padding.
    std::vector<uint8_t> bytes((bits.size() + 7) / 8, 0);
    // Bit 10, for example, goes to byte 1 under the mask 0x80 >> 2, which is 0x20.
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) bytes[i / 8] |= static_cast<uint8_t>(0x80u >> (i & 7));
    return bytes;
}

// Every start bit and length up to five bytes, from a source whose bits past the count are set
// and must not be written, with a field behind it that must follow on.
TEST(BitStreamTest, WritesAnyRunOfBitsAtAnyOffsetAsIfBitByBit) {
    // At most five bytes are written; the sixth is there so that a run reaching too far picks up
    // set bits.
    const uint8_t source[6] = {0xA5, 0x3C, 0xFF, 0x01, 0x96, 0xFF};
    for (unsigned offset = 0; offset < 8; ++offset) {
        for (size_t count = 0; count <= 40; ++count) {
            BitStream out;
            std::vector<bool> expected;
            for (unsigned bit = 0; bit < offset; ++bit) {
                // Bits 0, 3 and 6 are set, so a run that overwrites the bits before it is noticed
                // whichever value it leaves.
                out.WriteBool(bit % 3 == 0);
                expected.push_back(bit % 3 == 0);
            }
            out.WriteBits(source, count);
            // Takes source bits from the top as well: bit 10 is 0x3C >> 5, whose lowest bit is 1.
            for (size_t i = 0; i < count; ++i) expected.push_back((source[i / 8] >> (7 - (i & 7))) & 1);
            // Both end bits of 0x81 are set, so a field placed one bit off changes the result.
            out.WriteUInt8(0x81);
            for (int i = 7; i >= 0; --i) expected.push_back((0x81 >> i) & 1);
            // The length is compared first because zero bits written by mistake could pass for the
            // last byte's fill.
            ASSERT_EQ(out.GetNumberOfBitsUsed(), expected.size()) << offset << " " << count;
            ASSERT_EQ(Bytes(out), BitByBit(expected)) << offset << " " << count;
        }
    }
}

TEST(BitStreamTest, ReadsFieldsAtEveryBitOffsetWithoutTouchingBytesPastTheEnd) {
    for (int offset = 0; offset < 8; ++offset) {
        BitStream out;
        for (int bit = 0; bit < offset; ++bit) out.WriteBool(bit % 2 == 0);
        out.WriteInt32(0x12F456A8);
        // A negative value sets the high bits, so the sign must survive being split across bytes.
        out.WriteInt64(-0x0123456789ABCDEFLL);
        const uint8_t odd[2] = {0xB6, 0xD8};  // 13 bits: 1011 0110 1101 1
        out.WriteBits(odd, 13);
        out.WriteUInt16(0x8001);
        // The reader gets exactly the bytes used, so a read past them would be out of bounds.
        const std::vector<uint8_t> bytes = Bytes(out);
        BitStream in(bytes.data(), bytes.size());
        for (int bit = 0; bit < offset; ++bit) {
            bool value = false;
            ASSERT_TRUE(in.ReadBool(value));
            EXPECT_EQ(value, bit % 2 == 0) << offset;
        }
        int32_t i = 0;
        int64_t l = 0;
        // Starting from all ones proves that the read itself clears the three bits after the
        // thirteenth.
        uint8_t bits[2] = {0xFF, 0xFF};
        uint16_t u = 0;
        ASSERT_TRUE(in.ReadInt32(i));
        ASSERT_TRUE(in.ReadInt64(l));
        ASSERT_TRUE(in.ReadBits(bits, 13));
        ASSERT_TRUE(in.ReadUInt16(u));
        EXPECT_EQ(i, 0x12F456A8) << offset;
        EXPECT_EQ(l, -0x0123456789ABCDEFLL) << offset;
        EXPECT_EQ(bits[0], 0xB6) << offset;
        EXPECT_EQ(bits[1], 0xD8) << offset;  // the bits behind the thirteenth read as zero
        EXPECT_EQ(u, 0x8001) << offset;
        // At offset 0 the fields take 125 of 128 bits and leave 3; at offset 4 they take 129 of
        // 136 and leave 7.
        EXPECT_LT(in.GetNumberOfUnreadBits(), 8u) << offset;  // only the last byte's fill is left
    }
}

TEST(BitStreamTest, FailedReadKeepsTargetAndExhaustsStream) {
    const uint8_t data[] = {1, 2, 3};
    BitStream in(data, sizeof data);
    int32_t value = 77;
    EXPECT_FALSE(in.ReadInt32(value));
    EXPECT_EQ(value, 77);
    // Three bytes are still there after the failed 32-bit read. If the position merely stayed put,
    // this read would return 1, the first byte of the missing field.
    uint8_t byte = 9;
    EXPECT_FALSE(in.ReadUInt8(byte)) << "nothing behind a missing field may be read out of place";
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
}

TEST(BitStreamTest, AStringReadWithoutRoomFailsAndExhaustsTheStream) {
    BitStream out;
    out.WriteString("abc");
    out.WriteUInt8(7);
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
    // With a size of 0 there is no room even for the terminator, so the buffer must stay
    // untouched.
    char buffer[1] = {'x'};
    EXPECT_FALSE(in.ReadString(buffer, 0));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
}

TEST(BitStreamTest, StringLongerThanTheDataIsNotRead) {
    // The length promises five characters and three follow; the read fails as a whole instead of
    // returning "abc".
    const uint8_t data[] = {0, 5, 'a', 'b', 'c'};
    BitStream in(data, sizeof data);
    std::string text = "kept";
    EXPECT_FALSE(in.ReadString(text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);

    // Only 8 of the 16 length bits are present, so the length itself cannot be read.
    const uint8_t lengthOnly[] = {0};
    BitStream half(lengthOnly, sizeof lengthOnly);
    EXPECT_FALSE(half.ReadString(text));
    EXPECT_EQ(text, "kept");
}

TEST(BitStreamTest, StringReadKeepsAtMostTheCallersMaximumAndSkipsTheRest) {
    BitStream out;
    out.WriteString("abcdef");
    // If the unread "def" were not skipped, this field would be read from those letters and the
    // first zero byte of 42.
    out.WriteInt32(42);
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
    std::string text;
    int32_t after = 0;
    ASSERT_TRUE(in.ReadString(text, 3));
    ASSERT_TRUE(in.ReadInt32(after));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(after, 42);

    BitStream again(out.GetData(), out.GetNumberOfBytesUsed());
    // For a buffer the limit includes the terminator, so 4 keeps three characters, while the limit
    // of 3 above counts characters alone. The buffer starts without a zero, so the terminator has
    // to come from the read.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    ASSERT_TRUE(again.ReadString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "abc");
    ASSERT_TRUE(again.ReadInt32(after));
    EXPECT_EQ(after, 42);
}

TEST(BitStreamTest, WriterCapsStringsAt65535Bytes) {
    BitStream out;
    // The length field has 16 bits; without the cap 70000 would wrap to 4464 and the reader would
    // take the remaining characters for later fields.
    out.WriteString(std::string(70000, 'x'));
    EXPECT_EQ(out.GetNumberOfBitsUsed(), 16u + 65535u * 8u);
    EXPECT_EQ(out.GetData()[0], 0xFF);
    EXPECT_EQ(out.GetData()[1], 0xFF);

    BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
    std::string text;
    ASSERT_TRUE(in.ReadString(text));
    EXPECT_EQ(text.size(), 65535u);
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
}

TEST(BitStreamTest, EmptyStreamsReadNothingSafely) {
    BitStream written;
    BitStream reader(nullptr, 0);
    for (BitStream* s : {&written, &reader}) {
        uint8_t byte = 5;
        // Reading nothing succeeds even with no data, while one byte more fails and leaves its
        // target alone.
        EXPECT_TRUE(s->ReadBytes(&byte, 0));
        EXPECT_FALSE(s->ReadUInt8(byte));
        EXPECT_EQ(byte, 5);
    }
}

TEST(BitStreamTest, CopiesOwnTheirBytes) {
    auto copy = [] {
        BitStream original;
        original.WriteBool(true);
        original.WriteString("copied");
        // The const reference forces the copy constructor; returning the local by name would move
        // or elide it and test nothing about copying.
        return BitStream(static_cast<const BitStream&>(original));  // outlives the original
    }();
    BitStream assigned;
    {
        BitStream original;
        original.WriteInt32(7);
        assigned = original;
        original.WriteInt32(8);  // the copy does not follow later writes
    }
    bool bit = false;
    std::string text;
    ASSERT_TRUE(copy.ReadBool(bit));
    ASSERT_TRUE(copy.ReadString(text));
    EXPECT_EQ(text, "copied");

    int32_t value = 0;
    ASSERT_TRUE(assigned.ReadInt32(value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(assigned.GetNumberOfBitsUsed(), 32u);
}

// Tells the two kinds of storage apart by asking whether the data pointer lies within the object's
// own memory.
bool HoldsItsBytesInline(const BitStream& s) {
    const auto* object = reinterpret_cast<const uint8_t*>(&s);
    return s.GetData() >= object && s.GetData() < object + sizeof s;
}

// Neighbouring bytes differ and the sequence repeats only after 256 bytes, so a dropped or shifted
// byte shows.
std::vector<uint8_t> Pattern(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(BitStreamTest, KeepsItsFirst256BytesInsideItselfAndGrowsBeyondThemWhole) {
    const std::vector<uint8_t> bytes = Pattern(600);
    BitStream small;
    // Exactly the inline capacity, the largest size that must still fit without the heap.
    small.WriteBytes(bytes.data(), BitStream::kInlineBytes);
    EXPECT_TRUE(HoldsItsBytesInline(small));

    BitStream large;
    large.WriteBool(true);  // every later byte lies across a byte boundary
    large.WriteBytes(bytes.data(), bytes.size());
    EXPECT_FALSE(HoldsItsBytesInline(large));
    BitStream reader(large.GetData(), large.GetNumberOfBytesUsed());
    bool bit = false;
    std::vector<uint8_t> back(bytes.size());
    ASSERT_TRUE(reader.ReadBool(bit));
    ASSERT_TRUE(reader.ReadBytes(back.data(), back.size()));
    EXPECT_EQ(back, bytes);
}

TEST(BitStreamTest, CopiesAndMovesKeepInlineAndHeapBytesAlike) {
    // One size below the inline limit, one on it and one beyond it, since copying and moving must
    // work for both kinds of storage.
    for (size_t count : {size_t{10}, size_t{BitStream::kInlineBytes}, size_t{1000}}) {
        const std::vector<uint8_t> bytes = Pattern(count);
        BitStream original;
        original.WriteBytes(bytes.data(), bytes.size());

        BitStream copied(original);
        BitStream assigned;
        assigned.WriteBytes(Pattern(2000).data(), 2000);  // assigning over a grown stream
        assigned = original;
        BitStream moved(std::move(copied));
        BitStream moveAssigned;
        moveAssigned = std::move(assigned);

        for (const BitStream* s : {&original, &moved, &moveAssigned}) EXPECT_EQ(Bytes(*s), bytes) << count;
        // A moved inline stream must point into itself and not into its source, whose memory may
        // go away.
        EXPECT_EQ(HoldsItsBytesInline(moved), count <= BitStream::kInlineBytes) << count;
        // A moved-from stream is empty and can be written again.
        EXPECT_EQ(copied.GetNumberOfBitsUsed(), 0u);
        copied.WriteUInt8(0x5A);
        EXPECT_EQ(Bytes(copied), std::vector<uint8_t>{0x5A});
    }
}

TEST(BitStreamTest, WritingToAReaderCopiesItsBytesFirst) {
    const std::vector<uint8_t> bytes = Pattern(300);
    BitStream stream(bytes.data(), bytes.size());
    // The write goes behind the 300 given bytes, not at the read position, which is still 0.
    stream.WriteUInt8(0xEE);
    std::vector<uint8_t> expected = bytes;
    expected.push_back(0xEE);
    EXPECT_EQ(Bytes(stream), expected);
    EXPECT_EQ(bytes, Pattern(300));  // the reader's source is left as it was
}

TEST(BitStreamTest, AligningReadSkipsToTheNextByte) {
    const uint8_t data[] = {0xFF, 0x42};
    BitStream in(data, sizeof data);
    bool bit = false;
    uint8_t byte = 0;
    ASSERT_TRUE(in.ReadBool(bit));
    // Skips the seven remaining bits of 0xFF; without it the next read would straddle the bytes
    // and give 0xFE.
    in.AlignReadToByteBoundary();
    ASSERT_TRUE(in.ReadUInt8(byte));
    EXPECT_EQ(byte, 0x42);
    // Already on a boundary, so the position must stay at 16.
    in.AlignReadToByteBoundary();
    EXPECT_EQ(in.GetReadOffset(), 16u);
}

}  // namespace
