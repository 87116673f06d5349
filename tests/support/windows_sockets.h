#pragma once
// Windows Sockets must be started once in a process before its first socket.

#include <winsock2.h>

namespace test_support {

inline bool StartWindowsSockets() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace test_support
