#include "core/system/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zt {

void keepFreedMemory() {
#if defined(__GLIBC__)
    // Blocks below 16 MB come from the heap, and a heap keeps up to 128 MB free at its top.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}

}  // namespace zt
