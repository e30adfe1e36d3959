// Watches the heap while a window is open: the largest single request and the
// highest number of bytes held at once beyond what was held at the start, so a
// test can show that a reader allocates in proportion to its input.
//
// Under AddressSanitizer it installs the sanitizer's malloc and free hooks;
// otherwise it defines malloc and friends in the test executable and forwards
// them to the C library.
#pragma once

#include <cstdint>

struct HeapUse
{
    std::int64_t largestRequest = 0;
    std::int64_t peakHeld = 0;
};

void startHeapWatch();
HeapUse stopHeapWatch();
