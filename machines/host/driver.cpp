#include "driver.h"

#include "alloc_counter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VELK_HAVE_MXCSR 1
#endif

namespace velk::host {

void clearUnderflowFlags() {
#ifdef VELK_HAVE_MXCSR
  _mm_setcsr(_mm_getcsr() & ~0x12u);  // DE (denormal operand) and UE (underflow)
#endif
}

bool underflowFlagsSet() {
#ifdef VELK_HAVE_MXCSR
  return (_mm_getcsr() & 0x12u) != 0;
#else
  return false;
#endif
}

void BlockReport::merge(const BlockReport& o) {
  blocks += o.blocks;
  non_finite += o.non_finite;
  beyond_bound += o.beyond_bound;
  subnormal_samples += o.subnormal_samples;
  underflow_flags += o.underflow_flags;
  allocations += o.allocations;
  locks += o.locks;
  host_calls += o.host_calls;
  if (first_problem.empty()) first_problem = o.first_problem;
}

BlockSizer fixedBlocks(int size) {
  return [size](int room) { return std::max(1, std::min(size, room)); };
}

BlockSizer cyclingBlocks(std::vector<int> sizes) {
  auto at = std::make_shared<size_t>(0);
  return [sizes, at](int room) {
    int s = sizes[(*at)++ % sizes.size()];
    return std::max(1, std::min(s, room));
  };
}

BlockSizer randomBlocks(uint64_t seed, int largest) {
  auto r = std::make_shared<Random>(seed);
  return [r, largest](int room) { return std::max(1, std::min(r->integer(1, largest), room)); };
}

void Driver::render(Stereo& io, const BlockSizer& sizer, BlockReport* report, const BlockCheck& check,
                    const std::function<void(size_t)>& before_block) {
  const long line = std::max(1L, std::lround(machine_.host().samplesPerLine()));
  const size_t n = io.size();
  char why[200];
  for (size_t at = 0; at < n;) {
    if (line_pos_ == 0) {
      machine_.tick();
      if (on_line) on_line(line_number_);
      ++line_number_;
    }
    int room = static_cast<int>(std::min<long>(line - line_pos_, static_cast<long>(n - at)));
    int count = sizer(room);
    if (before_block) before_block(at);
    float* l = io.left.data() + at;
    float* r = io.right.data() + at;
    if (!report) {
      machine_.process(l, r, count, tracks_);
    } else {
      const long calls_before = machine_.host().calls;
      clearUnderflowFlags();
      if (check.realtime) startCountingAllocations();
      machine_.process(l, r, count, tracks_);
      AllocationCounts ac;
      if (check.realtime) ac = stopCountingAllocations();
      const bool flags = underflowFlagsSet();
      ++report->blocks;
      if (check.realtime) {
        long host_calls = machine_.host().calls - calls_before;
        report->allocations += ac.allocations + ac.deallocations;
        report->locks += ac.locks;
        report->host_calls += host_calls;
        if (ac.total() + host_calls && report->first_problem.empty()) {
          std::snprintf(why, sizeof why,
                        "Process of %d samples made %ld allocations, %ld frees, %ld locks, %ld host calls",
                        count, ac.allocations, ac.deallocations, ac.locks, host_calls);
          report->first_problem = why;
        }
      }
      if (check.subnormals && flags) {
        ++report->underflow_flags;
        if (report->first_problem.empty()) {
          std::snprintf(why, sizeof why, "denormal/underflow flag set by Process at sample %zu", at);
          report->first_problem = why;
        }
      }
      for (int i = 0; i < count; ++i) {
        for (float v : {l[i], r[i]}) {
          if (check.values && !std::isfinite(v)) {
            if (report->non_finite++ == 0 && report->first_problem.empty()) {
              std::snprintf(why, sizeof why, "non-finite sample %g at %zu", v, at + i);
              report->first_problem = why;
            }
          } else if (check.values && std::fabs(v) > check.bound) {
            if (report->beyond_bound++ == 0 && report->first_problem.empty()) {
              std::snprintf(why, sizeof why, "sample %g at %zu beyond %g", v, at + i, check.bound);
              report->first_problem = why;
            }
          } else if (check.subnormals && analysis::isSubnormal(v)) {
            if (report->subnormal_samples++ == 0 && report->first_problem.empty()) {
              std::snprintf(why, sizeof why, "subnormal sample %g at %zu", v, at + i);
              report->first_problem = why;
            }
          }
        }
      }
    }
    at += static_cast<size_t>(count);
    line_pos_ += count;
    if (line_pos_ >= line) line_pos_ = 0;
  }
}

}  // namespace velk::host
