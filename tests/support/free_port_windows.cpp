#include <stdexcept>

#include "server_process.h"
#include "windows_sockets.h"

namespace test_support {

namespace {

uint16_t FindFreePort(int type) {
    if (!StartWindowsSockets()) throw std::runtime_error("no Windows Sockets");
    const SOCKET handle = socket(AF_INET, type, 0);
    if (handle == INVALID_SOCKET) throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof address;
    if (bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(handle);
        throw std::runtime_error("no free port");
    }
    closesocket(handle);
    return ntohs(address.sin_port);
}

}  // namespace

uint16_t FindFreeUdpPort() { return FindFreePort(SOCK_DGRAM); }

uint16_t FindFreeTcpPort() { return FindFreePort(SOCK_STREAM); }

}  // namespace test_support
