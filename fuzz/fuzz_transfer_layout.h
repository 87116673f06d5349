#pragma once
// The files the file-transfer fuzz target offers and the addresses its packets come from,
// shared with the seed writer. Its input is packets as fuzz_frames.h cuts them: flag bit 0
// sends one to the offering side, bit 1 makes it come from a stranger rather than the host.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net_types.h"

namespace fuzz_transfer {

struct OfferedFile {
    std::string_view name;
    std::string_view content;
};
inline constexpr OfferedFile kOfferedFiles[] = {
    {"clientplugins/first.lua", "-- offered\n"},
    {"clientplugins/sub/second.dat", "two"},
};

inline constexpr net::SystemAddress kHost{0x7F000001, 7777};
inline constexpr net::SystemAddress kStranger{0x0A000001, 5555};
inline constexpr uint16_t kFirstSetId = 0;

// Packet flags.
inline constexpr uint8_t kToHostsClient = 0;
inline constexpr uint8_t kToOffer = 1;
inline constexpr uint8_t kFromStranger = 2;

}  // namespace fuzz_transfer
