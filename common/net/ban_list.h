#pragma once
// Address patterns refused at the handshake: four dotted parts, each a number or "*".

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace net {

// -1 in a part matches every value.
using AddressPattern = std::array<int, 4>;

// "a.b.c.d" with "*" for any part; a trailing "*" also covers the parts left out ("10.*").
// Nothing for a text that is no such pattern.
std::optional<AddressPattern> ParseAddressPattern(std::string_view text);
bool PatternMatches(const AddressPattern& pattern, uint32_t ip);

class BanList {
public:
    using Clock = std::chrono::steady_clock;

    // False when the text is no pattern. 0 ms never expires.
    bool Add(std::string_view pattern, uint32_t milliseconds, Clock::time_point now = Clock::now());
    bool IsBanned(uint32_t ip, Clock::time_point now = Clock::now()) const;

private:
    struct Entry {
        AddressPattern pattern;
        std::optional<Clock::time_point> expires;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace net
