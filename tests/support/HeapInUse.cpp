#include "HeapInUse.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <malloc.h>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's runtime gives its count; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#ifndef __SANITIZE_ADDRESS__
// The allocation functions of the program itself take the place of the C library's for every
// library it loads; they hand each call on to glibc's own and keep the sum of what is held.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* p);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<qint64> g_inUse{0};

void* counted(void* p) {
  if (p) g_inUse.fetch_add(qint64(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}

}  // namespace

extern "C" {

void* malloc(size_t size) { return counted(__libc_malloc(size)); }

void free(void* p) {
  if (!p) return;
  g_inUse.fetch_sub(qint64(malloc_usable_size(p)), std::memory_order_relaxed);
  __libc_free(p);
}

void* calloc(size_t n, size_t size) { return counted(__libc_calloc(n, size)); }

void* realloc(void* p, size_t size) {
  const qint64 before = p ? qint64(malloc_usable_size(p)) : 0;
  void* q = __libc_realloc(p, size);
  // A failed reallocation leaves the block as it was; one to size 0 frees it.
  if (q || size == 0) g_inUse.fetch_sub(before, std::memory_order_relaxed);
  return counted(q);
}

void* memalign(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = counted(__libc_memalign(alignment, size));
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t size) { return counted(__libc_memalign(4096, size)); }

}  // extern "C"

qint64 heapInUse() {
  return g_inUse.load(std::memory_order_relaxed);
}
#else
// Under AddressSanitizer the allocation functions are the sanitizer's, which counts the bytes
// held itself (a freed block waiting in its quarantine is counted as freed).
qint64 heapInUse() {
  return qint64(__sanitizer_get_current_allocated_bytes());
}
#endif

std::optional<qint64> heapLeftBy(const std::function<bool()>& action, int times, int warmUp) {
  for (int i = 0; i < warmUp; ++i)
    if (!action()) return std::nullopt;
  const qint64 before = heapInUse();
  for (int i = 0; i < times; ++i)
    if (!action()) return std::nullopt;
  return heapInUse() - before;
}
