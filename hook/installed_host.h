#pragma once
// Inside the hook library: the table the host installed, or null.

#include "host_interface.h"

const HostServices* installedHost();
