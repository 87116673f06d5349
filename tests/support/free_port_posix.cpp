#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "server_process.h"

namespace test_support {

namespace {

uint16_t FindFreePort(int type) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("no free port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace

uint16_t FindFreeUdpPort() { return FindFreePort(SOCK_DGRAM); }

uint16_t FindFreeTcpPort() { return FindFreePort(SOCK_STREAM); }

}  // namespace test_support
