#pragma once
// The one TCP exchange of the master-list announcement, kept apart from the request so the
// platform's socket calls live in one file per platform.

#include <string>

// Connects to host:port (IPv4), sends the whole request, reads one reply of at most
// 512 bytes and closes. Connect, send and the reply wait are each bounded by timeoutMs.
// False when any step fails; the caller has nothing to do about it.
bool ExchangeWithMasterList(const std::string& host, int port, const std::string& request, int timeoutMs);
