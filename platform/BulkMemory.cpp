#include "platform/BulkMemory.h"

#include <malloc.h>

void keepFreedMemoryForReuse()
{
    // Blocks up to this size come from the heap, which keeps them when freed ...
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    // ... until this much lies free at its top.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}
