#include "loopback_addresses.h"

namespace test_support {

bool LoopbackAddressesSendAsBound() { return true; }

}  // namespace test_support
