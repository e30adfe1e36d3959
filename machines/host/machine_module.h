// Loading a machine module by file and driving its machines in the order of
// calls the contract gives: bind host, Prepare, parameters, OnTick per line,
// TrackEvent, Process in blocks, StopAll, state, delete.
#pragma once

#include <machine_interface.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velk::host {

namespace pi = velk::plugin_interface;

// Our HostCallbacks: a fixed sample rate and tempo, messages kept for
// inspection, and a count of every call so a driver can tell whether a
// machine called the host where it must not.
class HostContext final : public pi::HostCallbacks {
 public:
  struct Message {
    std::string text;
    std::string caption;
    uint32_t style;
  };

  int32_t ShowMessage(const char* text, const char* caption, uint32_t style) override;
  int32_t SampleRate() override;
  int32_t BeatsPerMinute() override;
  int32_t LinesPerBeat() override;

  int32_t sample_rate = 44100;
  int32_t beats_per_minute = 125;
  int32_t lines_per_beat = 4;
  bool echo_messages = false;  // also print messages to stderr
  // Also shows each message elsewhere (a Windows build passes it to the
  // system's message box).
  std::function<void(const Message&)> on_message;

  std::vector<Message> messages;
  long calls = 0;  // every call through any slot
  long sample_rate_calls = 0;
  long tempo_calls = 0;

  double samplesPerLine() const { return sample_rate * 60.0 / (beats_per_minute * lines_per_beat); }
};

// A loaded module. Throws std::runtime_error with a readable reason when the
// file cannot be loaded or lacks GetInfo or CreateMachine.
class MachineModule {
 public:
  explicit MachineModule(const std::string& path);
  ~MachineModule();
  MachineModule(const MachineModule&) = delete;
  MachineModule& operator=(const MachineModule&) = delete;

  const std::string& path() const { return path_; }
  const pi::MachineInfo* info() const { return get_info_(); }
  pi::GetInfoFunction getInfoFunction() const { return get_info_; }
  pi::CreateMachineFunction createFunction() const { return create_; }
  pi::DeleteMachineFunction deleteFunction() const { return delete_; }  // may be null
  bool isGenerator() const { return info()->machine_type == pi::kMachineGenerator; }

  // Every dynamic symbol the module exports (for the export check).
  std::vector<std::string> exportedSymbols() const;

  // Destroys a machine the way a host does: DeleteMachine when exported, slot 0 otherwise.
  void destroy(pi::CMachineInterface* machine) const;

 private:
  std::string path_;
  void* handle_ = nullptr;
  pi::GetInfoFunction get_info_ = nullptr;
  pi::CreateMachineFunction create_ = nullptr;
  pi::DeleteMachineFunction delete_ = nullptr;
};

// One machine object with its host, created, bound and prepared.
class MachineInstance {
 public:
  // Creates the machine, binds `host` (or an own HostContext) and calls Prepare
  // unless prepare is false.
  explicit MachineInstance(std::shared_ptr<MachineModule> module, bool prepare = true, int32_t sample_rate = 44100);
  ~MachineInstance();
  MachineInstance(const MachineInstance&) = delete;
  MachineInstance& operator=(const MachineInstance&) = delete;

  pi::CMachineInterface* machine() const { return machine_; }
  HostContext& host() { return host_; }
  const pi::MachineInfo* info() const { return module_->info(); }
  MachineModule& module() const { return *module_; }

  void prepare();
  void setParameter(int index, int32_t value);
  int32_t value(int index) const { return machine_->values[index]; }
  void setDefaults();  // every value row to its default
  void tick() { machine_->OnTick(); }
  void trackEvent(int track, int note, int instrument = 0, int command = 0, int argument = 0) {
    machine_->TrackEvent(track, note, instrument, command, argument);
  }
  void stopAll() { machine_->StopAll(); }
  // One Process call on the buffers, as given.
  void process(float* left, float* right, int count, int tracks = pi::kTrackCount) {
    machine_->Process(left, right, count, tracks);
  }
  // Processes whole buffers in blocks of `block` samples (the last may be
  // shorter); with `tickLines` an OnTick is delivered at every sequencer line.
  void processBlocks(std::vector<float>& left, std::vector<float>& right, int block, int tracks = pi::kTrackCount);
  std::vector<uint8_t> saveState();
  void loadState(const std::vector<uint8_t>& data);
  std::string describe(int index, int32_t value, bool* answered = nullptr);

 private:
  std::shared_ptr<MachineModule> module_;
  HostContext host_;
  pi::CMachineInterface* machine_ = nullptr;
};

}  // namespace velk::host
