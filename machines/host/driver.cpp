/*
 * Implements the Driver's line-aware render loop, the block-size policies it uses, the processor
 * underflow-flag helpers and a timing loop for Process. render walks the buffer in blocks chosen
 * by a BlockSizer from the room left in the current line, calling tick and on_line whenever a line
 * begins. With a report, it wraps each process call in the allocation counter and the
 * underflow-flag check, then scans the block's output. line_pos_ and line_number_ persist across
 * render calls, so consecutive renders continue one timeline. timeProcess keeps the same line
 * rules without checks and times each process call with steady_clock.
 */
#include "driver.h"

#include "alloc_counter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VELK_HAVE_MXCSR 1
#endif

namespace velk::host {

// The flags are sticky, so they are cleared before each Process; underflowFlagsSet afterwards then
// reflects that call alone.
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
  // Keeps a problem already recorded; only an empty one takes the other report's.
  if (first_problem.empty()) first_problem = o.first_problem;
}

BlockSizer fixedBlocks(int size) {
  // Never more than the room and never less than 1: fixedBlocks(256) with 100 samples left in the
  // line gives 100.
  return [size](int room) { return std::max(1, std::min(size, room)); };
}

BlockSizer cyclingBlocks(std::vector<int> sizes) {
  // The position lives in a shared_ptr, so copies of the returned function advance one shared
  // cycle; {64, 1000} gives 64, then min(1000, room), then 64 again.
  auto at = std::make_shared<size_t>(0);
  return [sizes, at](int room) {
    int s = sizes[(*at)++ % sizes.size()];
    return std::max(1, std::min(s, room));
  };
}

BlockSizer randomBlocks(uint64_t seed, int largest) {
  // The generator is shared the same way, so every copy draws from one sequence fixed by the seed.
  auto r = std::make_shared<Random>(seed);
  return [r, largest](int room) { return std::max(1, std::min(r->integer(1, largest), room)); };
}

void Driver::render(Stereo& io, const BlockSizer& sizer, BlockReport* report, const BlockCheck& check,
                    const std::function<void(size_t)>& before_block) {
  // Samples per line rounded to a whole number and at least 1; e.g. 5512.5 rounds to 5513.
  const long line = std::max(1L, std::lround(machine_.host().samplesPerLine()));
  const size_t n = io.size();
  char why[200];
  for (size_t at = 0; at < n;) {
    // A line starts whenever line_pos_ is 0, including the first block a new Driver renders, so
    // tick and on_line run before any Process of that line.
    if (line_pos_ == 0) {
      machine_.tick();
      if (on_line) on_line(line_number_);
      ++line_number_;
    }
    // The room is capped by the rest of the line and by the samples left in io, so a block that
    // keeps within it never crosses a line or runs past the buffer.
    int room = static_cast<int>(std::min<long>(line - line_pos_, static_cast<long>(n - at)));
    int count = sizer(room);
    if (before_block) before_block(at);
    float* l = io.left.data() + at;
    float* r = io.right.data() + at;
    if (!report) {
      machine_.process(l, r, count, tracks_);
    } else {
      // Host calls are counted as the difference across the Process call.
      const long calls_before = machine_.host().calls;
      clearUnderflowFlags();
      // The window brackets only process, so the report's own bookkeeping is never charged to the
      // machine.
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
        // Any nonzero count records the first problem; the message gives allocations and frees
        // separately, though the report adds them into one total.
        if (ac.total() + host_calls && report->first_problem.empty()) {
          std::snprintf(why, sizeof why,
                        "Process of %d samples made %ld allocations, %ld frees, %ld locks, %ld host calls", count,
                        ac.allocations, ac.deallocations, ac.locks, host_calls);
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
      // Each sample is classed once, in this order: non-finite, beyond the bound, subnormal; a NaN
      // is never also counted as beyond the bound.
      for (int i = 0; i < count; ++i) {
        for (float v : {l[i], r[i]}) {
          if (check.values && !std::isfinite(v)) {
            // The post-increment test keeps only the first such sample's message, and only when no
            // earlier problem was recorded.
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

// Divides by every sample, so short blocks at line ends count too.
double ProcessTiming::meanNsPerSample() const { return busy_ns / static_cast<double>(samples); }

double ProcessTiming::medianNsPerSample() const {
  if (block_ns_per_sample.empty()) return meanNsPerSample();
  std::vector<double> sorted = block_ns_per_sample;
  // nth_element finds the middle without a full sort; with an even count this is the upper middle
  // value, e.g. the third smallest of four.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  return sorted[sorted.size() / 2];
}

ProcessTiming timeProcess(MachineInstance& m, size_t samples, int block, int voices) {
  const bool generator = m.module().isGenerator();
  // One second of noise with a fixed seed, read round and round through `at`.
  const Stereo source = signals::noise(static_cast<size_t>(m.host().sample_rate), 16384.0f, 12345);
  std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
  const size_t line = static_cast<size_t>(std::max(1L, std::lround(m.host().samplesPerLine())));
  ProcessTiming timing;
  timing.samples = samples;
  timing.block_ns_per_sample.reserve(samples / static_cast<size_t>(block) + 1);
  double sink = 0.0;
  size_t done = 0, in_line = 0, at = 0;
  long line_no = 0;
  while (done < samples) {
    if (in_line == 0) {
      m.tick();
      if (generator && line_no++ % 16 == 0)
        for (int t = 0; t < voices; ++t) m.trackEvent(t, 36 + (t * 7 + static_cast<int>(line_no)) % 48);
    }
    // The smallest of the block size, the samples left and the rest of the line, so blocks ending
    // a line or the run come out short.
    const size_t n = std::min({static_cast<size_t>(block), samples - done, line - in_line});
    for (size_t i = 0; i < n; ++i) {
      left[i] = source.left[at];
      right[i] = source.right[at];
      if (++at == source.size()) at = 0;
    }
    const auto t0 = std::chrono::steady_clock::now();
    // Processed in place; the next block overwrites left and right with fresh noise.
    m.process(left.data(), right.data(), static_cast<int>(n));
    const auto t1 = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
    timing.busy_ns += ns;
    // Only whole blocks enter the median, so every value in it covers the same number of samples.
    if (n == static_cast<size_t>(block)) timing.block_ns_per_sample.push_back(ns / block);
    // Summing each block's first output sample keeps the output in use; a NaN or infinity there
    // carries into sink and clears finite.
    sink += left[0];
    done += n;
    in_line += n;
    if (in_line >= line) in_line = 0;
  }
  timing.finite = std::isfinite(sink);
  return timing;
}

}  // namespace velk::host
