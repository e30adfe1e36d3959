// Counts calls to the allocator and to pthread_mutex_lock while a window is
// open, so a driver can prove that Process allocates, frees and locks nothing.
//
// Without AddressSanitizer the counting object defines malloc and friends and
// pthread_mutex_lock in the executable, which the dynamic linker binds ahead
// of the C library for every module, and forwards to the C library. Under
// AddressSanitizer, whose allocator must stay in charge, it installs the
// sanitizer's malloc and free hooks instead (locks are then still counted).
#pragma once

namespace velk::host {

struct AllocationCounts {
  long allocations = 0;
  long deallocations = 0;
  long locks = 0;
  long total() const { return allocations + deallocations + locks; }
};

void startCountingAllocations();
AllocationCounts stopCountingAllocations();
// "sanitizer hooks" or "interposed allocator"; empty when counting is impossible.
const char* allocationCountingMethod();

// Windows: modules bind the allocator and the lock functions through their
// import tables; counting routes those entries of `module` (a loaded module's
// handle) through the counter. Elsewhere it does nothing.
void countCallsOfModule(void* module);

}  // namespace velk::host
