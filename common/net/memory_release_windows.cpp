#include "memory_release.h"

#include <malloc.h>

namespace net {

// The C runtime's heap keeps freed blocks until asked to give the unused pages back.
void ReleaseFreedMemory() { _heapmin(); }

}  // namespace net
