// The bit stream as a reader of packets: any sequence of reads over any bytes stays within the
// bytes, and a read that fails leaves its target as it was and exhausts the stream.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "bit_stream.h"
#include "fuzz_check.h"

namespace {

// Runs one BitStream through a list of operations that comes from the same input as the bytes it
// reads. The remainder of an operation byte divided by 11 picks the kind of read, and for some
// kinds the quotient gives a size: 64 is kind 9 with 5, so it skips 5 bits. CheckRead covers the
// reads of a single value by comparing the value and the unread bits before and after, while the
// other kinds carry their own checks. The position carries over between operations, so after a
// failed read the later ones meet an exhausted stream.
template <typename T, typename Read>
void CheckRead(BitStream& in, Read read) {
    // As a bool, 90 becomes true, so a failed read that stored false is noticed too.
    T value = static_cast<T>(90);
    const T before = value;
    const size_t unread = in.GetNumberOfUnreadBits();
    if (read(value)) {
        FUZZ_CHECK(in.GetNumberOfUnreadBits() <= unread);
    } else {
        FUZZ_CHECK(std::memcmp(&value, &before, sizeof value) == 0);
        FUZZ_CHECK(in.GetNumberOfUnreadBits() == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The count comes from the last input byte (11 gives 11 operations) and the operations from
    // the front; what lies between is the packet.
    const std::vector<uint8_t> operations = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 64));
    const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
    BitStream in(bytes.data(), bytes.size());
    for (const uint8_t operation : operations) {
        FUZZ_CHECK(in.GetReadOffset() <= in.GetNumberOfBitsUsed());
        switch (operation % 11) {
            case 0: CheckRead<uint8_t>(in, [&](uint8_t& v) { return in.ReadUInt8(v); }); break;
            case 1: CheckRead<uint16_t>(in, [&](uint16_t& v) { return in.ReadUInt16(v); }); break;
            case 2: CheckRead<int32_t>(in, [&](int32_t& v) { return in.ReadInt32(v); }); break;
            case 3: CheckRead<float>(in, [&](float& v) { return in.ReadFloat(v); }); break;
            case 4: CheckRead<int64_t>(in, [&](int64_t& v) { return in.ReadInt64(v); }); break;
            case 5: CheckRead<bool>(in, [&](bool& v) { return in.ReadBool(v); }); break;
            case 6: {
                std::string text = "unchanged";
                const size_t maxKeep = operation / 11;
                if (in.ReadString(text, maxKeep)) {
                    FUZZ_CHECK(text.size() <= maxKeep);
                } else {
                    FUZZ_CHECK(text == "unchanged");
                    FUZZ_CHECK(in.GetNumberOfUnreadBits() == 0);
                }
                break;
            }
            case 7: {
                char buffer[24];
                std::memset(buffer, 'Z', sizeof buffer);
                // The modulus keeps the size between 0 and the 24 bytes of the buffer.
                const size_t bufferSize = operation / 11 % (sizeof buffer + 1);
                if (in.ReadString(buffer, bufferSize)) {
                    // With bufferSize 0 memchr finds nothing, so a read into no room must report
                    // failure.
                    FUZZ_CHECK(std::memchr(buffer, '\0', bufferSize) != nullptr);
                } else {
                    FUZZ_CHECK(in.GetNumberOfUnreadBits() == 0);
                }
                break;
            }
            case 8: {
                uint8_t buffer[8] = {};
                // At most 64 bits, which fill the 8 bytes exactly.
                const size_t bits = operation / 11 % 65;
                if (!in.ReadBits(buffer, bits)) FUZZ_CHECK(in.GetNumberOfUnreadBits() == 0);
                break;
            }
            case 9: {
                const size_t unread = in.GetNumberOfUnreadBits();
                const size_t bits = operation / 11;
                if (in.IgnoreBits(bits)) {
                    FUZZ_CHECK(in.GetNumberOfUnreadBits() == unread - bits);
                } else {
                    FUZZ_CHECK(in.GetNumberOfUnreadBits() == 0);
                }
                break;
            }
            default:
                in.AlignReadToByteBoundary();
                FUZZ_CHECK(in.GetReadOffset() % 8 == 0 || in.GetNumberOfUnreadBits() == 0);
                break;
        }
    }
    return 0;
}
