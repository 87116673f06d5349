/*
 * Keeps the host's service table as one atomic pointer, which the forwarding functions read on
 * each call.
 */
#include "host_interface.h"

#include <atomic>

#include "installed_host.h"

namespace {
std::atomic<const HostServices*> currentHost{nullptr};
}

const HostServices* installedHost() { return currentHost.load(std::memory_order_acquire); }

extern "C" {

HOOK_API void hookInstallHost(const HostServices* services) {
    // The release store pairs with the acquire load in installedHost: a thread that sees the
    // pointer also sees the table contents written before it.
    currentHost.store(services, std::memory_order_release);
}

HOOK_API const HostServices* hookInstalledHost() { return installedHost(); }
}
