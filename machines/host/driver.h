// Drives a machine through a stretch of audio the way a tracker does: an
// OnTick at the start of every sequencer line, Process in blocks that never
// cross a line, and optional checks on every block (finite, bounded, no
// subnormals, no floating-point underflow flags, no allocation, no host call).
#pragma once

#include "machine_module.h"
#include "signals.h"

#include <functional>
#include <string>
#include <vector>

namespace velk::host {

struct BlockCheck {
  bool values = true;      // NaN, infinity and the bound
  bool subnormals = true;  // subnormal output samples and the processor's underflow flags
  bool realtime = true;    // allocation, locks and host calls inside Process
  double bound = 1.0e6;    // |sample| above this is not sane at the ±32767 scale
};

struct BlockReport {
  long blocks = 0;
  long non_finite = 0;
  long beyond_bound = 0;
  long subnormal_samples = 0;
  long underflow_flags = 0;  // Process calls after which the denormal/underflow flags were set
  long allocations = 0;
  long locks = 0;
  long host_calls = 0;
  std::string first_problem;

  bool valuesOk() const { return non_finite == 0 && beyond_bound == 0; }
  bool subnormalsOk() const { return subnormal_samples == 0 && underflow_flags == 0; }
  bool realtimeOk() const { return allocations == 0 && locks == 0 && host_calls == 0; }
  void merge(const BlockReport& other);
};

// Returns the size of the next block (at least 1); called with the room left
// in the current line.
using BlockSizer = std::function<int(int room)>;
BlockSizer fixedBlocks(int size);
BlockSizer cyclingBlocks(std::vector<int> sizes);
BlockSizer randomBlocks(uint64_t seed, int largest = 4096);

class Driver {
 public:
  explicit Driver(MachineInstance& machine, int tracks = plugin_interface::kTrackCount)
      : machine_(machine), tracks_(tracks) {}

  // Processes `io` in place. `before_block(offset)` runs before each block
  // (parameter changes, events) when given.
  void render(Stereo& io, const BlockSizer& sizer, BlockReport* report = nullptr, const BlockCheck& check = {},
              const std::function<void(size_t)>& before_block = {});

  // Samples into the current sequencer line; the next render continues it.
  long linePosition() const { return line_pos_; }

  // Runs right after OnTick at the start of every line, with the line's number
  // (track events belong here: a tracker sends them at line starts).
  std::function<void(long line)> on_line;

 private:
  MachineInstance& machine_;
  int tracks_;
  long line_pos_ = 0;
  long line_number_ = 0;
};

// What timeProcess measured.
struct ProcessTiming {
  size_t samples = 0;
  double busy_ns = 0.0;                     // inside Process, over all blocks
  std::vector<double> block_ns_per_sample;  // of each whole block
  bool finite = true;                       // the output stayed finite

  double meanNsPerSample() const;
  // The median whole block: blocks that lost the processor to other work
  // stretch the mean but not the median. The mean when no block was whole.
  double medianNsPerSample() const;
};

// Times Process over `samples` samples of noise at half full scale (one
// second of it at the machine's rate, fed round and round), in blocks of
// `block` that never cross a sequencer line, with OnTick at every line. A
// generator gets a note on each of its first `voices` tracks every 16 lines.
ProcessTiming timeProcess(MachineInstance& machine, size_t samples, int block, int voices);

// Processor floating-point status: clear and read the denormal-operand and
// underflow flags (x86 SSE; elsewhere always clear).
void clearUnderflowFlags();
bool underflowFlagsSet();

}  // namespace velk::host
