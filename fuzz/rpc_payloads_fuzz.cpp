// Named calls as both sides read them: the frame reader stays inside the packet, and every
// call of the catalogue whose payload reads whole writes back to the same bytes.

#include <string>
#include <vector>

#include "bit_stream.h"
#include "fuzz_check.h"
#include "rpc_catalogue.h"

namespace {

std::vector<uint8_t> Bytes(const BitStream& stream) {
    return {stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()};
}

template <class Call>
void CheckCall(const uint8_t* payload, size_t length) {
    BitStream in(payload, length);
    Call first;
    if (!ReadRpcPayload(in, first)) return;
    BitStream out;
    WriteRpcPayload(out, first);
    BitStream again(out.GetData(), out.GetNumberOfBytesUsed());
    Call second;
    FUZZ_CHECK(ReadRpcPayload(again, second));
    BitStream rewritten;
    WriteRpcPayload(rewritten, second);
    FUZZ_CHECK(Bytes(out) == Bytes(rewritten));
}

template <class... Calls>
void CheckEveryCall(RpcList<Calls...>*, const uint8_t* payload, size_t length) {
    (CheckCall<Calls>(payload, length), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name = "unchanged";
    size_t offset = 12345;
    if (ReadRpcFrame(data, size, name, offset)) {
        FUZZ_CHECK(offset <= size);
        // A frame written from what was read reads back the same.
        BitStream payload(data + offset, size - offset);
        BitStream frame;
        WriteRpcFrame(frame, name, payload);
        std::string nameAgain;
        size_t offsetAgain = 0;
        FUZZ_CHECK(ReadRpcFrame(frame.GetData(), frame.GetNumberOfBytesUsed(), nameAgain, offsetAgain));
        FUZZ_CHECK(nameAgain == name);
        FUZZ_CHECK(frame.GetNumberOfBytesUsed() - offsetAgain == size - offset);
        CheckEveryCall(static_cast<RpcCatalogue*>(nullptr), data + offset, size - offset);
    } else {
        FUZZ_CHECK(name == "unchanged" && offset == 12345);
        CheckEveryCall(static_cast<RpcCatalogue*>(nullptr), data, size);
    }
    return 0;
}
