#include "free_port_platform.h"
#include "windows_sockets.h"

namespace test_support {

bool LoopbackPortIsFree(uint16_t port, bool tcp) {
    if (!StartWindowsSockets()) return false;
    const SOCKET handle = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (handle == INVALID_SOCKET) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool free = bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    closesocket(handle);
    return free;
}

uint32_t OwnProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

}  // namespace test_support
