// Ban patterns typed on the console: a text reads as a pattern only in its four-part form, and
// a pattern matches exactly the addresses whose parts it names.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "ban_list.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const uint32_t ip = input.ConsumeIntegral<uint32_t>();
    const std::string text = input.ConsumeRemainingBytesAsString();
    const std::optional<net::AddressPattern> pattern = net::ParseAddressPattern(text);
    net::BanList bans;
    FUZZ_CHECK(bans.Add(text, 0) == pattern.has_value());
    if (!pattern) {
        FUZZ_CHECK(!bans.IsBanned(ip));
        return 0;
    }
    bool matches = true;
    for (int part = 0; part < 4; ++part) {
        const int wanted = (*pattern)[static_cast<size_t>(part)];
        FUZZ_CHECK(wanted >= -1 && wanted <= 255);
        const int actual = static_cast<int>((ip >> (24 - 8 * part)) & 0xFF);
        if (wanted != -1 && wanted != actual) matches = false;
    }
    FUZZ_CHECK(net::PatternMatches(*pattern, ip) == matches);
    FUZZ_CHECK(bans.IsBanned(ip) == matches);
    return 0;
}
