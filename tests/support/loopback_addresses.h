#pragma once

namespace test_support {

// Whether a socket bound to a loopback address other than 127.0.0.1 (127.0.0.2, say) sends from
// that address, so that tests can play clients of many addresses. Windows does; wine binds such a
// socket to any address, and it sends from 127.0.0.1.
bool LoopbackAddressesSendAsBound();

}  // namespace test_support
