/*
 * Counts allocator calls, frees and pthread_mutex_lock calls made between startCountingAllocations
 * and stopCountingAllocations, using relaxed atomic counters that are bumped only while g_counting
 * is true. Without AddressSanitizer it defines malloc, free, calloc, realloc, memalign,
 * aligned_alloc and posix_memalign itself; each counts and then forwards to the matching __libc_
 * entry point. Under the sanitizer it registers the sanitizer's malloc and free hooks instead.
 * pthread_mutex_lock is defined in both builds and forwards to the next definition found through
 * dlsym. A static Init object resolves that lock and installs the hooks during static
 * initialisation.
 */
#include "alloc_counter.h"

#if defined(_WIN32)
#include "alloc_counter_win32.inc"
#else

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define VELK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELK_ASAN 1
#endif
#endif

namespace {

// Gate for every counter: start resets the counts before setting it, and stop clears it before
// reading them.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<long> g_deallocations{0};
std::atomic<long> g_locks{0};

inline void countAllocation() {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
inline void countDeallocation() {
  if (g_counting.load(std::memory_order_relaxed)) g_deallocations.fetch_add(1, std::memory_order_relaxed);
}

using LockFunction = int (*)(pthread_mutex_t*);
LockFunction g_real_lock = nullptr;

LockFunction realLock() {
  // RTLD_NEXT skips this file's own pthread_mutex_lock; a lookup in the default scope would find
  // this override again and recurse.
  if (!g_real_lock) g_real_lock = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  return g_real_lock;
}

#ifdef VELK_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
void mallocHook(const volatile void*, size_t) { countAllocation(); }
void freeHook(const volatile void* p) {
  if (p) countDeallocation();
}
bool g_hooks_installed = false;
#endif

// Resolve everything before anyone counts, so that counting itself never allocates.
struct Init {
  Init() {
    realLock();
#ifdef VELK_ASAN
    // A nonzero result is taken as success, and allocationCountingMethod reports the outcome.
    g_hooks_installed = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook) != 0;
#endif
  }
} g_init;

}  // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  if (g_counting.load(std::memory_order_relaxed)) g_locks.fetch_add(1, std::memory_order_relaxed);
  return realLock()(mutex);
}

#ifndef VELK_ASAN
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size) {
  countAllocation();
  return __libc_malloc(size);
}
void free(void* p) {
  // free of null is not counted, so deallocations match real releases.
  if (p) countDeallocation();
  __libc_free(p);
}
void* calloc(size_t n, size_t size) {
  countAllocation();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
  countAllocation();
  return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
  countAllocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  countAllocation();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  // Rejects, with the EINVAL value and without counting, an alignment that is not a power-of-two
  // multiple of sizeof(void*); e.g. 24 on a 64-bit build passes the first test, but 24 & 23 = 16
  // fails the second.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  countAllocation();
  void* p = __libc_memalign(alignment, size);
  // A null result is reported as out of memory only for a nonzero size.
  if (!p && size) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
#endif

namespace velk::host {

void startCountingAllocations() {
  // The counts are reset before counting turns on, so one window's counts never mix with
  // another's.
  g_allocations = 0;
  g_deallocations = 0;
  g_locks = 0;
  g_counting = true;
}

AllocationCounts stopCountingAllocations() {
  g_counting = false;
  AllocationCounts c;
  c.allocations = g_allocations;
  c.deallocations = g_deallocations;
  c.locks = g_locks;
  return c;
}

const char* allocationCountingMethod() {
#ifdef VELK_ASAN
  return g_hooks_installed ? "sanitizer hooks" : "";
#else
  return "interposed allocator";
#endif
}

}  // namespace velk::host

#endif  // !_WIN32

#if !defined(_WIN32)
namespace velk::host {
void countCallsOfModule(void*) {}
}  // namespace velk::host
#endif
