#include <atomic>
#include <stdexcept>

#include "free_port_platform.h"
#include "server_process.h"

namespace test_support {

namespace {

// Below the systems' ephemeral ranges (Linux's from 32768, Windows' from 49152), so that a
// client socket bound to port 0 by another test between the choice and the server's own bind
// never takes the port. Each process starts at its own place, spread by its process id, so
// that tests started side by side do not try the same ports first.
constexpr uint32_t kFirstPort = 20000;
constexpr uint32_t kPortCount = 12000;

uint16_t FindFreePort(bool tcp) {
    static std::atomic<uint32_t> next{OwnProcessId() * 97 % kPortCount};
    for (uint32_t tries = 0; tries < kPortCount; ++tries) {
        const auto port = static_cast<uint16_t>(kFirstPort + next.fetch_add(1) % kPortCount);
        if (LoopbackPortIsFree(port, tcp)) return port;
    }
    throw std::runtime_error("no free port");
}

}  // namespace

uint16_t FindFreeUdpPort() { return FindFreePort(false); }

uint16_t FindFreeTcpPort() { return FindFreePort(true); }

}  // namespace test_support
