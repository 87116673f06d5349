// The connection's first messages, which any address can send before it has proven anything:
// the hello and the welcome read within their bytes and write back to what they read, and the
// password comparison answers as plain equality would.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "handshake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const std::optional<net::Hello> hello = net::ReadHello(data, size)) {
        const std::vector<uint8_t> written = net::WriteHello(*hello);
        const std::optional<net::Hello> again = net::ReadHello(written.data(), written.size());
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->version == hello->version && again->guid == hello->guid &&
                   again->password == hello->password);
    }
    if (const std::optional<net::Guid> guid = net::ReadWelcome(data, size)) {
        const std::vector<uint8_t> written = net::WriteWelcome(*guid);
        const std::optional<net::Guid> again = net::ReadWelcome(written.data(), written.size());
        FUZZ_CHECK(again.has_value() && *again == *guid);
    }
    net::LooksLikeConnectionMessage(data, size);

    FuzzedDataProvider input(data, size);
    const std::string expected = input.ConsumeRandomLengthString(32);
    const std::string given = input.ConsumeRemainingBytesAsString();
    FUZZ_CHECK(net::PasswordsMatch(expected, given) == (expected == given));
    return 0;
}
