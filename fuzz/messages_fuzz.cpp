// The system's own messages as every side reads them from a packet: the identifier rule stays
// inside the packet, and a message that reads whole writes back to bytes that read the same.

#include <cstring>
#include <string>
#include <vector>

#include "bit_stream.h"
#include "fuzz_check.h"
#include "protocol.h"

namespace {

std::vector<uint8_t> Bytes(const BitStream& stream) {
    return {stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()};
}

// Read, write, read again, write again: both writes must give the same bytes.
template <typename Message, typename Write, typename Read>
void CheckRoundTrip(const uint8_t* payload, size_t length, Write write, Read read) {
    BitStream in(payload, length);
    Message first;
    if (!read(first, in)) return;
    BitStream out;
    write(first, out);
    BitStream firstBytes = out;
    // The writers put the identifier first; the readers start behind it.
    BitStream again(out.GetData() + 1, out.GetNumberOfBytesUsed() - 1);
    Message second;
    FUZZ_CHECK(read(second, again));
    BitStream rewritten;
    write(second, rewritten);
    FUZZ_CHECK(Bytes(firstBytes) == Bytes(rewritten));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t id = GetPacketIdentifier(data, size);
    const size_t offset = PayloadOffset(data, size);
    FUZZ_CHECK(offset <= size);
    if (size == 0) FUZZ_CHECK(id == kNoPacketIdentifier);

    const uint8_t* payload = data + offset;
    const size_t length = size - offset;
    CheckRoundTrip<JoinRequest>(
        payload, length, [](const JoinRequest& m, BitStream& out) { m.Write(out); },
        [](JoinRequest& m, BitStream& in) { return m.Read(in); });
    CheckRoundTrip<JoinReply>(
        payload, length, [](const JoinReply& m, BitStream& out) { m.Write(out); },
        [](JoinReply& m, BitStream& in) { return m.Read(in); });
    CheckRoundTrip<PlayerSyncData>(
        payload, length, [](const PlayerSyncData& m, BitStream& out) { m.Write(out); },
        [](PlayerSyncData& m, BitStream& in) { return m.Read(in); });
    for (const VehicleSyncForm form : {VehicleSyncForm::kClient, VehicleSyncForm::kRelay}) {
        CheckRoundTrip<VehicleSyncData>(
            payload, length, [form](const VehicleSyncData& m, BitStream& out) { m.Write(out, form); },
            [form](VehicleSyncData& m, BitStream& in) { return m.Read(in, form); });
    }
    CheckRoundTrip<PlayerLeft>(
        payload, length, [](const PlayerLeft& m, BitStream& out) { m.Write(out); },
        [](PlayerLeft& m, BitStream& in) { return m.Read(in); });
    CheckRoundTrip<ChatMessage>(
        payload, length, [](const ChatMessage& m, BitStream& out) { m.Write(out); },
        [](ChatMessage& m, BitStream& in) { return m.Read(in); });

    // What a reader keeps of a text is what the caller allows.
    BitStream capped(payload, length);
    JoinRequest join;
    if (join.Read(capped, JoinRequest::kServerNameKeep)) FUZZ_CHECK(join.name.size() <= JoinRequest::kServerNameKeep);

    RawTextPacket text;
    text.Read(data, size, 127);
    FUZZ_CHECK(text.text.size() <= 127 && text.text.size() <= size);
    FUZZ_CHECK(text.text.find('\0') == std::string::npos);
    return 0;
}
