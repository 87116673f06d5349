// The folder download's messages as both sides read them: each stays inside its packet, and
// one that reads whole writes back to the same bytes.

#include <vector>

#include "bit_stream.h"
#include "file_transfer_wire.h"
#include "fuzz_check.h"

namespace {

using namespace net::file_wire;

template <typename Message>
void CheckMessage(const uint8_t* data, size_t size) {
    Message first;
    if (!Read(data, size, first)) return;
    BitStream out;
    Write(out, first);
    Message second;
    FUZZ_CHECK(Read(out.GetData(), out.GetNumberOfBytesUsed(), second));
    BitStream rewritten;
    Write(rewritten, second);
    FUZZ_CHECK(out.GetNumberOfBitsUsed() == rewritten.GetNumberOfBitsUsed());
    FUZZ_CHECK(std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed()) ==
               std::vector<uint8_t>(rewritten.GetData(), rewritten.GetData() + rewritten.GetNumberOfBytesUsed()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckMessage<DownloadRequest>(data, size);
    CheckMessage<FileList>(data, size);
    CheckMessage<ChunkAck>(data, size);
    CheckMessage<FileMissing>(data, size);
    FileChunk chunk;
    if (Read(data, size, chunk)) {
        FUZZ_CHECK(chunk.length <= size);
        FUZZ_CHECK(chunk.length == 0 || (chunk.data >= data && chunk.data + chunk.length <= data + size));
    }
    return 0;
}
