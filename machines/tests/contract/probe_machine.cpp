// A test-only machine that makes every slot observable from outside: the C
// slot-order host calls slots by number and reads back what each one left in
// `values` (cells 0-2 are parameters, cells 3-9 are spare cells).
#include "framework/machine_interface.h"

#include <cstdio>
#include <cstring>

namespace pi = velk::plugin_interface;

namespace {

// The C host reads these rows back field by field through its own copy of the record, so it checks
// the field order as well as the values: the heading's kind, Level's kind, maximum of 100 and
// default of 50, and Mode's name.
const pi::ParameterInfo kHeading{"Probe", "Probe", 0, 0, pi::kParameterHeading, 0};
const pi::ParameterInfo kLevel{"Level", "Output level", 0, 100, pi::kParameterValue, 50};
const pi::ParameterInfo kMode{"Mode", "Mode", 0, 3, pi::kParameterValue, 1};
const pi::ParameterInfo* const kParameters[] = {&kHeading, &kLevel, &kMode};
// The count 3 must match the three rows in kParameters. The C host checks the name, short name,
// command label and the 2 columns through the same mirrored layout.
const pi::MachineInfo kInfo{
    pi::kInterfaceVersion, pi::kMachineEffect, 3, kParameters, "Slot probe", "Probe", "Test", "Help", 2};

// The numbering starts at 3 so these cells follow the three parameter cells. The C host reads them
// as values[3] (rate) up to values[9] (commands).
enum Cell { kRate = 3, kLinesPerMinute, kLastEvent, kLastArgument, kTicks, kPrepares, kCommands };

class mi final : public pi::Machine<mi> {
 public:
  // Pointing values at cells_ makes every cell readable through the object's values member. The
  // defaults written here, 50 and 1, are what a host sees right after CreateMachine.
  mi() {
    values = cells_;
    cells_[1] = kLevel.default_value;
    cells_[2] = kMode.default_value;
  }
  // The destructor reports itself through the host so that a C caller can tell slot 0 ran it. A
  // machine that was never bound skips the message.
  ~mi() {
    if (host) host->ShowMessage("destroyed", "Probe", 0);
  }
  // This needs the host to be bound first. It stores bpm × lines per beat, so 120 and 6 give 720.
  void Prepare() override {
    cells_[kRate] = host->SampleRate();
    cells_[kLinesPerMinute] = host->BeatsPerMinute() * host->LinesPerBeat();
    ++cells_[kPrepares];
  }
  void OnTick() override { ++cells_[kTicks]; }
  void SetParameter(int32_t index, int32_t value) override {
    if (index >= 0 && index < 3) cells_[index] = value;
  }
  // Each left sample is Level + i and each right sample is tracks, so the caller can see that the
  // buffers, count and tracks all arrived. With Level 77 and a count of 5, left holds 77 to 81.
  void Process(float* left, float* right, int32_t count, int32_t tracks) override {
    for (int32_t i = 0; i < count; ++i) {
      left[i] = static_cast<float>(cells_[1] + i);
      right[i] = static_cast<float>(tracks);
    }
  }
  int32_t StateSize() override { return 12; }
  // The 12 bytes are the 11 characters plus the terminating zero, matching StateSize.
  void SaveState(void* data) override { std::memcpy(data, "probe state", 12); }
  void OnCommand() override {
    ++cells_[kCommands];
    host->ShowMessage("probe help", "Probe - Help", 0);
  }
  // Only Level is described. For any other index the buffer is left untouched. snprintf may write
  // up to 16 bytes.
  bool DescribeParameter(char* text, int32_t index, int32_t value) override {
    if (index != 1) return false;
    std::snprintf(text, 16, "%d%%", value);
    return true;
  }
  void TrackEvent(int32_t track, int32_t note, int32_t instrument, int32_t command, int32_t argument) override {
    // Each field gets its own byte. Track 63, note 120, instrument 5 and command 0x0C pack to
    // 0x0C05783F, and any value above 255 spills into the next field.
    cells_[kLastEvent] = track | note << 8 | instrument << 16 | command << 24;
    cells_[kLastArgument] = argument;
  }

 private:
  int32_t cells_[10] = {};
};

}  // namespace

VELK_MACHINE_EXPORT const pi::MachineInfo* GetInfo() { return &kInfo; }
VELK_MACHINE_EXPORT pi::CMachineInterface* CreateMachine() { return new mi; }
// Flag 1 makes slot 0 destroy the machine and free it too. A null pointer is ignored.
VELK_MACHINE_EXPORT void DeleteMachine(pi::CMachineInterface* machine) {
  if (machine) machine->Destroy(1);
}
