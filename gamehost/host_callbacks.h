#pragma once
// The host's side of the hook library's table: every entry finds the one active GameHost.

#include "host_interface.h"

namespace gamehost {

const HostServices& hostServices();

}  // namespace gamehost
