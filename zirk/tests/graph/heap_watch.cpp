/*
 * Measures heap use within a window opened by startHeapWatch and closed by stopHeapWatch.
 * Allocation and free events feed allocated and released, which count only while watching is set.
 * They record the largest single request, the bytes held net of frees since the window opened, and
 * the peak of that figure. Under AddressSanitizer the events come from the sanitizer's hooks.
 * Otherwise malloc, free, calloc, realloc and the aligned allocators are replaced here and forward
 * to the C library's own functions.
 */
#include "tests/graph/heap_watch.h"

#include <atomic>
#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_WATCH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_WATCH_ASAN 1
#endif
#endif

namespace {

std::atomic<bool> watching{false};
std::atomic<std::int64_t> largest{0};
// Reset to zero at start, so frees of blocks allocated before the window can drive it below zero,
// and the peak then counts only net growth.
std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};

void allocated(std::size_t request, std::size_t usable)
{
    if (!watching.load(std::memory_order_relaxed))
        return;
    std::int64_t r = std::int64_t(request);
    std::int64_t l = largest.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads l, so the loop ends once the stored value is at
    // least r. For example, a stored 100 and a request of 300 leave 300.
    while (r > l && !largest.compare_exchange_weak(l, r)) {
    }
    // Counts usable bytes, which can exceed the request, so that the amount added here equals the
    // amount a later free takes off.
    const std::int64_t now = held.fetch_add(std::int64_t(usable)) + std::int64_t(usable);
    std::int64_t p = peak.load(std::memory_order_relaxed);
    while (now > p && !peak.compare_exchange_weak(p, now)) {
    }
}

void released(std::size_t usable)
{
    if (watching.load(std::memory_order_relaxed))
        held.fetch_sub(std::int64_t(usable));
}

} // namespace

#ifdef HEAP_WATCH_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void*);

namespace {
void mallocHook(const volatile void*, std::size_t size)
{
    // The sanitizer gives only the requested size here, so it counts as both the request and the
    // bytes held.
    allocated(size, size);
}
void freeHook(const volatile void* p)
{
    // Asks the sanitizer for the block's size so that the free removes what the allocation added.
    if (p)
        released(__sanitizer_get_allocated_size(p));
}
struct Install
{
    Install() { __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook); }
} install;
} // namespace
#else
extern "C" {
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size)
{
    void* p = __libc_malloc(size);
    if (p)
        allocated(size, malloc_usable_size(p));
    return p;
}
void free(void* p)
{
    if (p)
        released(malloc_usable_size(p));
    __libc_free(p);
}
void* calloc(std::size_t n, std::size_t size)
{
    void* p = __libc_calloc(n, size);
    if (p)
        allocated(n * size, malloc_usable_size(p));
    return p;
}
void* realloc(void* old, std::size_t size)
{
    // The old block's size is read before realloc, because the old pointer must not be used after
    // a successful call.
    const std::size_t before = old ? malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, size);
    // On failure the old block stays allocated, so nothing is counted.
    if (p) {
        released(before);
        allocated(size, malloc_usable_size(p));
    }
    return p;
}
void* memalign(std::size_t alignment, std::size_t size)
{
    void* p = __libc_memalign(alignment, size);
    if (p)
        allocated(size, malloc_usable_size(p));
    return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    // Only power-of-two multiples of the pointer size are accepted as alignments. For example, 24
    // fails the power-of-two test.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* p = memalign(alignment, size);
    // A null result for a zero size is not treated as a failure.
    if (!p && size)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}
#endif

// The counters are cleared before watching is set, so no event from the new window can land in
// stale totals.
void startHeapWatch()
{
    largest = 0;
    held = 0;
    peak = 0;
    watching = true;
}

HeapUse stopHeapWatch()
{
    watching = false;
    return {largest.load(), peak.load()};
}
