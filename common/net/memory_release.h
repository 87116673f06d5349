#pragma once
// Gives the system back the memory that was freed: the C library keeps what a burst of small
// allocations left behind, so without this the resident size stays at the burst's peak.

namespace net {

void ReleaseFreedMemory();

}  // namespace net
