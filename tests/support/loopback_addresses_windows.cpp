#include "loopback_addresses.h"

#include <windows.h>

namespace test_support {

bool LoopbackAddressesSendAsBound() {
    // wine's own ntdll tells it apart from Windows'.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
}

}  // namespace test_support
