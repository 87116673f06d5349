/*
 * Turns dotted texts into four-part patterns and keeps them in a list, each with an optional end
 * time, against which addresses are checked. Adding parses its text before taking the mutex;
 * adding and checking both hold it while they use the list.
 */
#include "ban_list.h"

#include <charconv>

namespace net {

std::optional<AddressPattern> ParseAddressPattern(std::string_view text) {
    AddressPattern pattern{-1, -1, -1, -1};
    size_t part = 0;
    bool lastWasWildcard = false;
    while (true) {
        // A fifth part ends here, even the empty one after the final dot of "1.2.3.4.".
        if (part == 4) return std::nullopt;
        size_t dot = text.find('.');
        std::string_view piece = text.substr(0, dot);
        if (piece == "*") {
            lastWasWildcard = true;
        } else {
            int value = -1;
            auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
            if (piece.empty() || error != std::errc() || end != piece.data() + piece.size() || value < 0 || value > 255)
                return std::nullopt;
            pattern[part] = value;
            lastWasWildcard = false;
        }
        ++part;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    // "10.*" leaves {10, -1, -1, -1} and passes; "10.1" and "*.5" stop short without a final "*"
    // and fail.
    if (part < 4 && !lastWasWildcard) return std::nullopt;
    return pattern;
}

bool PatternMatches(const AddressPattern& pattern, uint32_t ip) {
    for (int i = 0; i < 4; ++i) {
        int octet = static_cast<int>((ip >> (24 - 8 * i)) & 0xFFu);
        if (pattern[i] != -1 && pattern[i] != octet) return false;
    }
    return true;
}

bool BanList::Add(std::string_view text, uint32_t milliseconds, Clock::time_point now) {
    auto pattern = ParseAddressPattern(text);
    if (!pattern) return false;
    Entry entry{*pattern, std::nullopt};
    if (milliseconds != 0) entry.expires = now + std::chrono::milliseconds(milliseconds);
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    return true;
}

bool BanList::IsBanned(uint32_t ip, Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_)
        if ((!entry.expires || now < *entry.expires) && PatternMatches(entry.pattern, ip)) return true;
    return false;
}

}  // namespace net
