// Bytes the process holds on the heap right now, so a test can show that an
// object gave back everything it owned (and nothing it did not).
#ifndef LEXON_TEST_HEAP_IN_USE_H
#define LEXON_TEST_HEAP_IN_USE_H

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define LEXON_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEXON_TEST_ASAN 1
#endif
#endif

#ifdef LEXON_TEST_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Without the sanitizer: glibc's count of bytes in use, which is exact only
// while the per-thread cache is off (GLIBC_TUNABLES=glibc.malloc.tcache_count=0,
// set by the test's registration): a block parked there still counts as used.
inline size_t heap_in_use()
{
#ifdef LEXON_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

#endif
