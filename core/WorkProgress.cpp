/*
 * Hands freed heap back to the system through glibc's malloc_trim; elsewhere it does nothing.
 */
#include "core/WorkProgress.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void PNX_ReturnFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
