/*
 * Turns addresses, GUIDs and connection statistics into text for people to read. Unassigned values
 * give a fixed name instead of a number.
 */
#include "net_types.h"

#include <cinttypes>
#include <cstdio>

namespace net {

std::string SystemAddress::ToString(bool withPort, char portDelimiter) const {
    if (!IsAssigned()) return "UNASSIGNED_SYSTEM_ADDRESS";
    char text[32];
    if (withPort)
        std::snprintf(text, sizeof text, "%u.%u.%u.%u%c%u", ip >> 24, (ip >> 16) & 0xFFu, (ip >> 8) & 0xFFu,
                      ip & 0xFFu, portDelimiter, static_cast<unsigned>(port));
    else
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFFu, (ip >> 8) & 0xFFu, ip & 0xFFu);
    return text;
}

std::string Guid::ToString() const {
    if (!IsAssigned()) return "UNASSIGNED_RAKNET_GUID";
    return std::to_string(g);
}

void StatisticsToString(const Statistics* statistics, char* buffer, size_t bufferSize, int verbosityLevel) {
    if (buffer == nullptr || bufferSize == 0) return;
    // The buffer is ended before the statistics are checked, so a null pointer leaves an empty
    // string rather than old contents.
    buffer[0] = '\0';
    if (statistics == nullptr) return;
    const Statistics& s = *statistics;
    if (verbosityLevel <= 0) {
        std::snprintf(buffer, bufferSize,
                      "Bytes sent                 %" PRIu64 "\n"
                      "Bytes received             %" PRIu64 "\n"
                      "Packet loss                %.1f%%\n",
                      s.bytesSent, s.bytesReceived, static_cast<double>(s.packetLossPercent));
        return;
    }
    // Every level above 0 gives this same full text; snprintf cuts it to the buffer and still ends
    // it. Seconds are rounded down, so 1999 ms shows as 1 s.
    std::snprintf(buffer, bufferSize,
                  "Bytes sent                 %" PRIu64 "\n"
                  "Bytes received             %" PRIu64 "\n"
                  "Messages sent              %" PRIu64 "\n"
                  "Messages received          %" PRIu64 "\n"
                  "Packets resent             %" PRIu64 "\n"
                  "Packet loss                %.1f%%\n"
                  "Last ping                  %u ms\n"
                  "Average ping               %u ms\n"
                  "Connected for              %" PRIu64 " s\n",
                  s.bytesSent, s.bytesReceived, s.messagesSent, s.messagesReceived, s.packetsResent,
                  static_cast<double>(s.packetLossPercent), s.lastPingMs, s.averagePingMs, s.connectedMs / 1000);
}

}  // namespace net
