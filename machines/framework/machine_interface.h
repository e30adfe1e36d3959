// The binary contract between a machine module and the host that loads it.
//
// Everything here crosses the boundary between separately built modules, so
// member order, member widths and the order of virtual slots are fixed. Never
// reorder, insert or remove a member or a virtual operation; a machine class
// may only append virtual operations of its own after slot 17.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velk::plugin_interface {

constexpr int32_t kInterfaceVersion = 11;

// MachineInfo::machine_type
constexpr int32_t kMachineEffect = 0;     // transforms the signal routed into it
constexpr int32_t kMachineGenerator = 3;  // makes sound from notes

// ParameterInfo::kind
constexpr int32_t kParameterHeading = 1;  // a label with no value, range 0..0
constexpr int32_t kParameterValue = 2;    // a value (a spacer is one with empty texts, range 0..0)

// TrackEvent arguments
constexpr int kTrackCount = 64;    // generators keep per-track state for tracks 0..63
constexpr int32_t kNoteOff = 120;  // 0..119 start a note, 120 releases it, above carries no note
constexpr int32_t kNoNote = 255;   // the machines' own mark for an empty note

// Samples are floats at the scale of 16-bit audio.
constexpr float kFullScale = 32767.0f;

// One row of a machine's parameter table.
struct ParameterInfo {
  const char* name;         // label beside the control
  const char* description;  // longer description, often equal to name
  int32_t min_value;
  int32_t max_value;
  int32_t kind;  // kParameterHeading or kParameterValue
  int32_t default_value;
};

// The static description of a machine library, returned by GetInfo.
struct MachineInfo {
  int32_t interface_version;  // kInterfaceVersion
  int32_t machine_type;       // kMachineEffect or kMachineGenerator
  int32_t parameter_count;
  const ParameterInfo* const* parameters;  // parameter_count rows, in display order
  const char* name;
  const char* short_name;
  const char* author;
  const char* command_label;  // caption of the host's command button
  int32_t columns;            // columns of the host's parameter window
};

// The host's object, reached through CMachineInterface::host. Eight slots.
// Machines call slot 0 for messages and slots 5-7 for rate and tempo; slots
// 1-4 belong to the host. A machine never calls the host from Process.
class HostCallbacks {
 public:
  virtual int32_t ShowMessage(const char* text, const char* caption, uint32_t style) = 0;  // slot 0
  virtual void HostReserved1() {}                                                          // slot 1
  virtual void HostReserved2() {}                                                          // slot 2
  virtual void HostReserved3() {}                                                          // slot 3
  virtual void HostReserved4() {}                                                          // slot 4
  virtual int32_t SampleRate() = 0;                                                        // slot 5
  virtual int32_t BeatsPerMinute() = 0;                                                    // slot 6
  virtual int32_t LinesPerBeat() = 0;                                                      // slot 7

 protected:
  // Not virtual: a virtual destructor would add slots to the table.
  ~HostCallbacks() = default;
};

// The base of every machine object. The table of virtual operations is the
// first member, then `values`, then `host`; machine classes append their own
// state after these.
class CMachineInterface {
 public:
  // Slot 0: the destructor entry. Destroys the object and frees its memory
  // when bit 0 of `deleting` is set. This is an ordinary virtual operation on
  // purpose: a C++ virtual destructor occupies two slots and would move every
  // later slot. Derive machines from Machine<Derived> below, which implements
  // it for the derived class.
  virtual void Destroy(int32_t deleting) {
    this->~CMachineInterface();
    if (deleting & 1) ::operator delete(static_cast<void*>(this));
  }
  virtual void Prepare() {}                                           // slot 1
  virtual void OnTick() {}                                            // slot 2
  virtual void SetParameter(int32_t /*index*/, int32_t /*value*/) {}  // slot 3
  virtual void Process(float* /*left*/, float* /*right*/, int32_t /*sample_count*/, int32_t /*track_count*/) {
  }                                                                                                       // slot 4
  virtual void StopAll() {}                                                                               // slot 5
  virtual void LoadState(const void* /*data*/) {}                                                         // slot 6
  virtual void SaveState(void* /*data*/) {}                                                               // slot 7
  virtual int32_t StateSize() { return 0; }                                                               // slot 8
  virtual void OnCommand() {}                                                                             // slot 9
  virtual void ReservedA(int32_t) {}                                                                      // slot 10
  virtual bool ReservedB(int32_t) { return false; }                                                       // slot 11
  virtual void ReservedC(int32_t, int32_t, int32_t) {}                                                    // slot 12
  virtual void ReservedD(uint32_t) {}                                                                     // slot 13
  virtual bool DescribeParameter(char* /*text*/, int32_t /*index*/, int32_t /*value*/) { return false; }  // slot 14
  virtual bool ReservedE(uint32_t, uint32_t, uint32_t) { return false; }                                  // slot 15
  virtual void TrackEvent(int32_t /*track*/, int32_t /*note*/, int32_t /*instrument*/, int32_t /*command*/,
                          int32_t /*argument*/) {}  // slot 16
  virtual void ReservedF() {}                       // slot 17

  int32_t* values = nullptr;      // current value of every parameter, by index; owned by the machine
  HostCallbacks* host = nullptr;  // written by the host before Prepare; never by the machine

 protected:
  CMachineInterface() = default;
  ~CMachineInterface() = default;  // not virtual, see slot 0
  CMachineInterface(const CMachineInterface&) = delete;
  CMachineInterface& operator=(const CMachineInterface&) = delete;
};

// Implements slot 0 for a concrete machine class:
//   class mi final : public Machine<mi> { ... };
// CreateMachine returns `new mi`; slot 0 runs ~mi() and frees the memory.
template <class Derived>
class Machine : public CMachineInterface {
 public:
  void Destroy(int32_t deleting) override {
    Derived* self = static_cast<Derived*>(this);
    self->~Derived();
    if (deleting & 1) ::operator delete(static_cast<void*>(self));
  }
};

// The exported entry points, by name.
using GetInfoFunction = const MachineInfo* (*)();
using CreateMachineFunction = CMachineInterface* (*)();
using DeleteMachineFunction = void (*)(CMachineInterface*);

// Layout checks. Offsets follow from the natural alignment of 32-bit integers
// and pointers of the platform.
constexpr std::size_t kPointer = sizeof(void*);
constexpr std::size_t alignUp(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }

static_assert(sizeof(int32_t) == 4 && sizeof(float) == 4, "32-bit integers and floats");
static_assert(offsetof(ParameterInfo, name) == 0);
static_assert(offsetof(ParameterInfo, description) == kPointer);
static_assert(offsetof(ParameterInfo, min_value) == 2 * kPointer);
static_assert(offsetof(ParameterInfo, max_value) == 2 * kPointer + 4);
static_assert(offsetof(ParameterInfo, kind) == 2 * kPointer + 8);
static_assert(offsetof(ParameterInfo, default_value) == 2 * kPointer + 12);
static_assert(sizeof(ParameterInfo) == 2 * kPointer + 16);

static_assert(offsetof(MachineInfo, interface_version) == 0);
static_assert(offsetof(MachineInfo, machine_type) == 4);
static_assert(offsetof(MachineInfo, parameter_count) == 8);
static_assert(offsetof(MachineInfo, parameters) == alignUp(12, kPointer));
static_assert(offsetof(MachineInfo, name) == alignUp(12, kPointer) + kPointer);
static_assert(offsetof(MachineInfo, short_name) == alignUp(12, kPointer) + 2 * kPointer);
static_assert(offsetof(MachineInfo, author) == alignUp(12, kPointer) + 3 * kPointer);
static_assert(offsetof(MachineInfo, command_label) == alignUp(12, kPointer) + 4 * kPointer);
static_assert(offsetof(MachineInfo, columns) == alignUp(12, kPointer) + 5 * kPointer);
static_assert(sizeof(MachineInfo) == alignUp(alignUp(12, kPointer) + 5 * kPointer + 4, kPointer));

// CMachineInterface and HostCallbacks are polymorphic, so offsetof on them is
// only conditionally supported; GCC and clang give the single-inheritance
// layout, which is what the contract fixes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CMachineInterface, values) == kPointer, "table of virtual operations first");
static_assert(offsetof(CMachineInterface, host) == 2 * kPointer);
#pragma GCC diagnostic pop
static_assert(sizeof(CMachineInterface) == 3 * kPointer);
static_assert(sizeof(HostCallbacks) == kPointer);

// What a 32-bit Windows host reads, in plain numbers. Member functions there
// use the host's convention (object pointer in ECX, callee pops the
// arguments), which is what the compiler gives member functions on this
// target; the cross build's checks read it back from the disassembly.
#if defined(_WIN32) && defined(__i386__)
static_assert(sizeof(void*) == 4 && alignof(void*) == 4 && alignof(int32_t) == 4);
static_assert(sizeof(ParameterInfo) == 24 && offsetof(ParameterInfo, min_value) == 8 &&
              offsetof(ParameterInfo, max_value) == 12 && offsetof(ParameterInfo, kind) == 16 &&
              offsetof(ParameterInfo, default_value) == 20);
static_assert(sizeof(MachineInfo) == 36 && offsetof(MachineInfo, parameters) == 12 &&
              offsetof(MachineInfo, name) == 16 && offsetof(MachineInfo, short_name) == 20 &&
              offsetof(MachineInfo, author) == 24 && offsetof(MachineInfo, command_label) == 28 &&
              offsetof(MachineInfo, columns) == 32);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(CMachineInterface) == 12 && offsetof(CMachineInterface, values) == 4 &&
              offsetof(CMachineInterface, host) == 8);
#pragma GCC diagnostic pop
static_assert(sizeof(HostCallbacks) == 4);
#endif

}  // namespace velk::plugin_interface

// What every machine module exports, with C linkage and default visibility;
// everything else in a module stays hidden. DeleteMachine is optional: a host
// destroys machines of a module without it through slot 0 with flag 1.
// On Windows the names go into the DLL's export table undecorated (plain C
// calling convention); nothing else is exported.
#if defined(_WIN32)
#define VELK_MACHINE_EXPORT extern "C" __declspec(dllexport)
#else
#define VELK_MACHINE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo();
VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine();
VELK_MACHINE_EXPORT void DeleteMachine(velk::plugin_interface::CMachineInterface* machine);

// A module's entry points in one line at the end of its source:
//   VELK_MACHINE_ENTRY_POINTS(&kInfo, mi)            GetInfo and CreateMachine
//   VELK_MACHINE_ENTRY_POINTS_AND_DELETE(&kInfo, mi) the same and DeleteMachine
// `info` is an expression giving the module's MachineInfo*, `Class` the
// machine class (fully qualified) that CreateMachine makes with new.
#define VELK_MACHINE_ENTRY_POINTS(info, Class)                                                \
  VELK_MACHINE_EXPORT const velk::plugin_interface::MachineInfo* GetInfo() { return (info); } \
  VELK_MACHINE_EXPORT velk::plugin_interface::CMachineInterface* CreateMachine() { return new Class; }
#define VELK_MACHINE_ENTRY_POINTS_AND_DELETE(info, Class)                                      \
  VELK_MACHINE_ENTRY_POINTS(info, Class)                                                       \
  VELK_MACHINE_EXPORT void DeleteMachine(velk::plugin_interface::CMachineInterface* machine) { \
    if (machine) machine->Destroy(1);                                                          \
  }
