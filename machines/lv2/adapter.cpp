// One LV2 plug-in for any machine module. The same binary is copied into
// every bundle as NAME_lv2.so; it finds its machine by its own file name and
// loads NAME.so from the bundle. Samples cross at ±1.0 on the LV2 side and
// at the machines' ±32767 inside; MIDI notes become track events; OnTick
// comes at every sequencer line of the host's (or the default) tempo.
#include "machine_traits.h"
#include "port_layout.h"

#include <file_open_dialog_interface.h>
#include <machine_interface.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Gives the two exported entry points C names and default visibility, so they can be looked up by
// name with dlsym: the host looks up lv2_descriptor, and the machine looks up the file-dialog
// function.
#define VELK_LV2_EXPORT extern "C" __attribute__((visibility("default")))

namespace velk::lv2 {
namespace {

// Largest stretch handed to Process at once; longer runs are split.
constexpr int kChunk = 1024;
// The factor between the host's ±1.0 samples and the machines' scale. Render multiplies by it on
// the way in and divides by it on the way out.
constexpr float kScale = pi::kFullScale;

// The answer to the machine's file dialog while the adapter presses its
// command button for a file parameter (one per thread: loads run on the
// host's worker thread or in restore).
thread_local const char* t_dialog_answer = nullptr;

// dladdr on the address of a function in this module reports the shared object that function was
// loaded from. The result is empty when dladdr fails or gives no file name.
std::string ownPath() {
  Dl_info where{};
  if (dladdr(reinterpret_cast<void*>(&ownPath), &where) && where.dli_fname) return where.dli_fname;
  return {};
}

// NAME from ".../NAME_lv2.so".
std::string machineNameFromPath(const std::string& path) {
  // When there is no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole string
  // is kept. For example, ".../Foo.lv2/Foo_lv2.so" becomes "Foo_lv2.so" and then "Foo". A bare
  // "_lv2.so" or any other suffix gives the empty name.
  std::string file = path.substr(path.find_last_of('/') + 1);
  const std::string suffix = "_lv2.so";
  if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
    return file.substr(0, file.size() - suffix.size());
  return {};
}

// The callbacks handed to the machine. Messages only go to stderr and always answer 0. The adapter
// updates rate in open and beats_per_minute in setTempo.
class Host final : public pi::HostCallbacks {
 public:
  int32_t ShowMessage(const char* text, const char* caption, uint32_t) override {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return 0;
  }
  int32_t SampleRate() override { return rate; }
  int32_t BeatsPerMinute() override { return beats_per_minute; }
  int32_t LinesPerBeat() override { return kLinesPerBeat; }

  int32_t rate = 44100;
  int32_t beats_per_minute = kDefaultBeatsPerMinute;
};

// One per generator track. Channel and key tie the track to the MIDI note it plays, and command
// and argument hold the volume column sent with the note-on so the note-off can repeat it. Stamp
// orders the voices when noteOn has to choose one.
struct Voice {
  bool held = false;
  int channel = 0;
  int key = -1;
  int command = 0;
  int argument = 0;
  uint64_t stamp = 0;  // when it last started or was released
};

// Mapped once in open. Every field stays zero when the host gives no URID map.
struct Urids {
  LV2_URID atom_object, atom_blank, atom_path, atom_chunk, atom_float, atom_double, atom_int, atom_long;
  LV2_URID midi_event, time_position, time_bpm, patch_set, patch_property, patch_value;
  LV2_URID file_parameter, state_block, state_file;
};

class Adapter {
 public:
  bool open(const std::string& name, double rate, const char* bundle, const LV2_Feature* const* features);
  ~Adapter();

  void connect(uint32_t port, void* data);
  void activate();
  void run(uint32_t frames);
  LV2_Worker_Status work(const void* data, uint32_t size);
  LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_Feature* const* features);
  LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                           const LV2_Feature* const* features);

 private:
  void applyControls();
  void render(uint32_t from, uint32_t to);
  void handleEvent(const LV2_Atom_Event& ev);
  void handleMidi(const uint8_t* msg, uint32_t size);
  void handleObject(const LV2_Atom_Object* obj);
  void noteOn(int channel, int key, int velocity);
  void noteOff(int channel, int key);
  void silenceAll();
  void setTempo(double bpm);
  bool loadFile(const char* path);

  std::string name_;
  MachineTraits traits_{};
  PortLayout layout_;
  void* module_ = nullptr;
  // A second handle on this module, opened global so the machine can resolve the dialog symbol. It
  // is closed last in the destructor.
  void* self_global_ = nullptr;
  pi::DeleteMachineFunction delete_ = nullptr;
  pi::CMachineInterface* machine_ = nullptr;
  Host host_;

  const float* in_[2] = {nullptr, nullptr};
  float* out_[2] = {nullptr, nullptr};
  const LV2_Atom_Sequence* events_ = nullptr;
  std::vector<const float*> controls_;
  std::vector<int32_t> sent_;  // the value each control port last gave the machine
  std::vector<float> left_, right_;

  // setTempo keeps this at least 1, so each pass of render's loop advances by at least one sample.
  long line_ = 1;      // samples per sequencer line
  long line_pos_ = 0;  // samples into the current line
  Voice voices_[kVoices];
  // A counter that only grows and gives each voice its stamp. All voices start at stamp 0, so the
  // first picks go in track order.
  uint64_t clock_ = 0;

  LV2_URID_Map* map_ = nullptr;
  LV2_Worker_Schedule* schedule_ = nullptr;
  Urids u_{};
  std::atomic<bool> loading_{false};  // the worker owns the machine until it clears this
  // Holds the path from a patch:Set until the worker runs. Paths of 4097 bytes or more (counting
  // the terminator) are refused before they reach it.
  char pending_[4097] = {};
  // The last path handed to the machine's command, or the one restored with a state block. save
  // stores it.
  std::string file_;
};

// Steps run in a fixed order: features, URIDs, the global self-handle (before the machine module
// loads), the module and its symbols, the port layout, then the machine. The rate must be set
// before the machine is created and tempo is computed. On false, instantiate deletes the adapter,
// and the destructor closes whatever was opened.
bool Adapter::open(const std::string& name, double rate, const char* bundle, const LV2_Feature* const* features) {
  name_ = name;
  traits_ = traitsOf(name.c_str());
  // The feature list ends with a null pointer.
  for (int i = 0; features && features[i]; ++i) {
    if (!std::strcmp(features[i]->URI, LV2_URID__map)) map_ = static_cast<LV2_URID_Map*>(features[i]->data);
    if (!std::strcmp(features[i]->URI, LV2_WORKER__schedule))
      schedule_ = static_cast<LV2_Worker_Schedule*>(features[i]->data);
  }
  // Without a map, generators are refused below, and effects run without reading events, because
  // run checks map_.
  if (map_) {
    auto m = [&](const char* uri) { return map_->map(map_->handle, uri); };
    u_ = Urids{m(LV2_ATOM__Object),
               m(LV2_ATOM__Blank),
               m(LV2_ATOM__Path),
               m(LV2_ATOM__Chunk),
               m(LV2_ATOM__Float),
               m(LV2_ATOM__Double),
               m(LV2_ATOM__Int),
               m(LV2_ATOM__Long),
               m(LV2_MIDI__MidiEvent),
               m(LV2_TIME__Position),
               m(LV2_TIME__beatsPerMinute),
               m(LV2_PATCH__Set),
               m(LV2_PATCH__property),
               m(LV2_PATCH__value),
               m(fileParameterUri(name).c_str()),
               m(kStateBlockUri),
               m(kStateFileUri)};
  }
  if (traits_.command_loads_file) {
    // The machine's file dialog is a symbol it looks up in the process; make
    // this module's answer to it visible there before the machine loads.
    const std::string self = ownPath();
    // RTLD_NOLOAD loads no second copy: it only returns a handle to the module already in memory
    // and promotes its symbols to global scope.
    if (!self.empty()) self_global_ = dlopen(self.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
  }
  std::string dir = bundle ? bundle : "";
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // For example, bundle "/x/Foo.lv2" and name "Foo" give "/x/Foo.lv2/Foo.so". A missing bundle
  // path means the name is looked up by dlopen's own search.
  const std::string path = dir + name + ".so";
  module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), dlerror());
    return false;
  }
  auto get_info = reinterpret_cast<pi::GetInfoFunction>(dlsym(module_, "GetInfo"));
  auto create = reinterpret_cast<pi::CreateMachineFunction>(dlsym(module_, "CreateMachine"));
  // DeleteMachine is optional. Without it the destructor falls back to the machine's Destroy(1).
  delete_ = reinterpret_cast<pi::DeleteMachineFunction>(dlsym(module_, "DeleteMachine"));
  if (!get_info || !create) {
    std::fprintf(stderr, "%s: %s is not a machine module\n", name.c_str(), path.c_str());
    return false;
  }
  const pi::MachineInfo* info = get_info();
  layout_ = layoutOf(*info);
  if (layout_.generator && !map_) {
    std::fprintf(stderr, "%s: the host offers no URID map\n", name.c_str());
    return false;
  }
  controls_.assign(layout_.controls.size(), nullptr);
  left_.assign(kChunk, 0.0f);
  right_.assign(kChunk, 0.0f);

  // The host rate is rounded to whole hertz, so 48000.0 becomes 48000.
  host_.rate = static_cast<int32_t>(std::lround(rate));
  machine_ = create();
  // The host is set before Prepare, so the machine can call its callbacks from Prepare on.
  machine_->host = &host_;
  machine_->Prepare();
  sent_.clear();
  // sent_ starts from the machine's own values, so applyControls calls SetParameter only for ports
  // whose value differs from them.
  for (const ControlPort& p : layout_.controls) sent_.push_back(machine_->values[p.row]);
  // Needs host_.rate, set above. It stays at the default tempo until the host sends a
  // time:Position.
  setTempo(kDefaultBeatsPerMinute);
  return true;
}

Adapter::~Adapter() {
  // The machine is deleted before dlclose because its code lives in the module.
  if (machine_) {
    if (delete_) {
      delete_(machine_);
    } else {
      machine_->Destroy(1);
    }
  }
  if (module_) dlclose(module_);
  if (self_global_) dlclose(self_global_);
}

// A port index is matched against every role in the layout. Indices that match none are ignored.
void Adapter::connect(uint32_t port, void* data) {
  for (int c = 0; c < 2; ++c) {
    if (port == layout_.audio_in[c]) in_[c] = static_cast<const float*>(data);
    if (port == layout_.audio_out[c]) out_[c] = static_cast<float*>(data);
  }
  if (port == layout_.events) events_ = static_cast<const LV2_Atom_Sequence*>(data);
  for (size_t i = 0; i < layout_.controls.size(); ++i)
    if (layout_.controls[i].index == port) controls_[i] = static_cast<const float*>(data);
}

void Adapter::activate() {
  // A host activates after instantiating and again after a pause: no note
  // of before may go on sounding.
  line_pos_ = 0;
  // Effects keep their state; only generators are stopped here.
  if (layout_.generator) machine_->StopAll();
  for (Voice& v : voices_) v = Voice{};
}

void Adapter::setTempo(double bpm) {
  // The tempo is clamped to 1..1000 beats per minute, so the divisor below is never zero.
  host_.beats_per_minute = std::clamp(static_cast<int32_t>(std::lround(bpm)), 1, 1000);
  // As the tracker counts: whole samples per line from the tempo it reports.
  line_ = std::max(1L, std::lround(host_.rate * 60.0 / (host_.beats_per_minute * kLinesPerBeat)));
  // A faster tempo can shorten the line below the current position. Restarting the line keeps
  // render's count of line_ minus line_pos_ positive.
  if (line_pos_ >= line_) line_pos_ = 0;
}

// Control ports are read once per run, before any event. A NaN or infinite value keeps the last
// value sent. The float is clamped as a double before lround so that huge values cannot overflow
// the integer cast. For a port of 0..127, 200.7 gives 127 and 3.5 gives 4.
void Adapter::applyControls() {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (!controls_[i]) continue;
    const ControlPort& p = layout_.controls[i];
    const float f = *controls_[i];
    const int32_t v = std::isfinite(f)
                          ? std::clamp(static_cast<int32_t>(std::lround(std::clamp<double>(f, p.minimum, p.maximum))),
                                       p.minimum, p.maximum)
                          : sent_[i];
    if (v != sent_[i]) {
      sent_[i] = v;
      machine_->SetParameter(p.row, v);
    }
  }
}

// Splits [from, to) at line ends and at kChunk, calling OnTick at the start of each line. With
// line_ 5513, line_pos_ 5000 and 1024 frames, the first pass renders 513 samples, then the line
// restarts, OnTick fires, and 511 follow.
void Adapter::render(uint32_t from, uint32_t to) {
  while (from < to) {
    if (line_pos_ == 0) machine_->OnTick();
    const int count = static_cast<int>(std::min<long>({static_cast<long>(to - from), line_ - line_pos_, kChunk}));
    float* l = left_.data();
    float* r = right_.data();
    // Generators, and effects with either input unconnected, start each chunk from silence.
    if (layout_.generator || !in_[0] || !in_[1]) {
      std::fill_n(l, count, 0.0f);
      std::fill_n(r, count, 0.0f);
    } else {
      for (int i = 0; i < count; ++i) {
        l[i] = in_[0][from + i] * kScale;
        r[i] = in_[1][from + i] * kScale;
      }
    }
    // The last argument is the number of tracks: kVoices for generators, pi::kTrackCount for
    // effects.
    machine_->Process(l, r, count, layout_.generator ? kVoices : pi::kTrackCount);
    // With either output unconnected the machine still runs and keeps its timing; only the samples
    // are dropped.
    if (out_[0] && out_[1]) {
      for (int i = 0; i < count; ++i) {
        out_[0][from + i] = l[i] / kScale;
        out_[1][from + i] = r[i] / kScale;
      }
    }
    line_pos_ += count;
    if (line_pos_ >= line_) line_pos_ = 0;
    from += static_cast<uint32_t>(count);
  }
}

void Adapter::run(uint32_t frames) {
  // While a load is running, the machine is not touched at all: not even controls or tempo events
  // are taken.
  if (loading_.load(std::memory_order_acquire)) {
    // The worker is loading a file into the machine: stay out of its way.
    for (float* o : out_)
      if (o) std::fill_n(o, frames, 0.0f);
    return;
  }
  applyControls();
  uint32_t at = 0;
  if (events_ && map_) {
    LV2_ATOM_SEQUENCE_FOREACH(events_, ev) {
      // Event times are clamped into [at, frames], so an out-of-order or late event never makes
      // render go backwards or past the block.
      const uint32_t when = static_cast<uint32_t>(std::clamp<int64_t>(ev->time.frames, at, frames));
      render(at, when);
      at = when;
      handleEvent(*ev);
      // handleEvent may just have scheduled a load. The rest of the block is then silent and later
      // events are dropped.
      if (loading_.load(std::memory_order_acquire)) {
        for (float* o : out_)
          if (o) std::fill_n(o + at, frames - at, 0.0f);
        return;
      }
    }
  }
  render(at, frames);
}

void Adapter::handleEvent(const LV2_Atom_Event& ev) {
  if (ev.body.type == u_.midi_event) {
    // MIDI bytes follow the atom header directly.
    handleMidi(reinterpret_cast<const uint8_t*>(&ev.body + 1), ev.body.size);
  } else if (ev.body.type == u_.atom_object || ev.body.type == u_.atom_blank) {
    handleObject(reinterpret_cast<const LV2_Atom_Object*>(&ev.body));
  }
}

void Adapter::handleMidi(const uint8_t* msg, uint32_t size) {
  if (size < 2) return;
  const int status = msg[0] & 0xF0;
  const int channel = msg[0] & 0x0F;
  switch (status) {
    case LV2_MIDI_MSG_NOTE_ON:
      if (size < 3) return;
      // A note-on with velocity 0 is a note-off, as MIDI defines.
      if (msg[2] == 0) {
        noteOff(channel, msg[1]);
      } else {
        noteOn(channel, msg[1], msg[2]);
      }
      break;
    case LV2_MIDI_MSG_NOTE_OFF:
      if (size >= 3) noteOff(channel, msg[1]);
      break;
    case LV2_MIDI_MSG_CONTROLLER:
      // Only the all-notes-off and all-sounds-off controllers are handled; every other controller
      // is ignored.
      if (size >= 3 && (msg[1] == LV2_MIDI_CTL_ALL_NOTES_OFF || msg[1] == LV2_MIDI_CTL_ALL_SOUNDS_OFF)) silenceAll();
      break;
    case LV2_MIDI_MSG_PGM_CHANGE:
      if (traits_.command_loads_file && layout_.generator) {
        // The SoundFont player: row 1 picks the channel, row 3 its program.
        machine_->SetParameter(1, channel);
        machine_->SetParameter(3, msg[1]);
      }
      break;
    default:
      break;
  }
}

// time:Position updates the tempo from a float or double beatsPerMinute. A patch:Set of this
// machine's file parameter hands the path to the worker thread.
void Adapter::handleObject(const LV2_Atom_Object* obj) {
  if (obj->body.otype == u_.time_position) {
    const LV2_Atom* bpm = nullptr;
    lv2_atom_object_get(obj, u_.time_bpm, &bpm, 0);
    if (bpm && bpm->type == u_.atom_float) setTempo(reinterpret_cast<const LV2_Atom_Float*>(bpm)->body);
    if (bpm && bpm->type == u_.atom_double) setTempo(reinterpret_cast<const LV2_Atom_Double*>(bpm)->body);
    return;
  }
  if (obj->body.otype != u_.patch_set || !traits_.command_loads_file) return;
  const LV2_Atom* property = nullptr;
  const LV2_Atom* value = nullptr;
  lv2_atom_object_get(obj, u_.patch_property, &property, u_.patch_value, &value, 0);
  // The URID for atom:URID is mapped on each call rather than kept in u_.
  if (!property || property->type != map_->map(map_->handle, LV2_ATOM__URID)) return;
  if (reinterpret_cast<const LV2_Atom_URID*>(property)->body != u_.file_parameter) return;
  // The atom's size counts the path's bytes, so it must leave room for the terminator in pending_.
  if (!value || value->type != u_.atom_path || value->size == 0 || value->size >= sizeof pending_) return;
  if (!schedule_) return;  // no worker thread: a file can only arrive through state
  // The path is copied out because the event buffer is only valid during this run.
  std::memcpy(pending_, value + 1, value->size);
  pending_[value->size] = '\0';
  // Set before scheduling so that run stops using the machine from now on, and cleared again if
  // the worker refuses the job.
  loading_.store(true, std::memory_order_release);
  const char token = 1;
  if (schedule_->schedule_work(schedule_->handle, sizeof token, &token) != LV2_WORKER_SUCCESS)
    loading_.store(false, std::memory_order_release);
}

void Adapter::noteOn(int channel, int key, int velocity) {
  // MIDI key 69 is A440, so keys shift into the machine's note numbering. If note_of_a440 were 57,
  // key 60 would give note 48. Notes outside 0 to below kNoteOff are dropped.
  const int note = key + traits_.note_of_a440 - 69;
  if (note < 0 || note >= pi::kNoteOff) return;
  // The same key again, else the longest-free voice, else the oldest held one.
  int pick = -1;
  for (int t = 0; t < kVoices && pick < 0; ++t)
    if (voices_[t].held && voices_[t].channel == channel && voices_[t].key == key) pick = t;
  // Among the free voices, the one with the smallest stamp wins: the one released longest ago.
  for (int t = 0; t < kVoices && pick < 0; ++t)
    if (!voices_[t].held) {
      pick = t;
      for (int s = t + 1; s < kVoices; ++s)
        if (!voices_[s].held && voices_[s].stamp < voices_[pick].stamp) pick = s;
    }
  // Every voice is held, so the one that started earliest is taken over.
  if (pick < 0) {
    pick = 0;
    for (int t = 1; t < kVoices; ++t)
      if (voices_[t].stamp < voices_[pick].stamp) pick = t;
  }
  Voice& v = voices_[pick];
  // When a voice is taken from the same channel, the new note on that track replaces the old one,
  // so no note-off is sent.
  if (v.held && v.channel != channel)  // stolen from another channel: release it there
    machine_->TrackEvent(pick, pi::kNoteOff, v.channel, v.command, v.argument);
  v.command = 0;
  v.argument = 0;
  // kVolumeByte maps velocity 1..127 to 3..255, so 127 gives 255 and 64 gives 129. kMidiVelocity
  // passes the velocity through. Otherwise no volume command is sent.
  if (traits_.velocity == Velocity::kVolumeByte) {
    v.command = kVolumeCommand;
    v.argument = std::min(255, 1 + 2 * velocity);
  } else if (traits_.velocity == Velocity::kMidiVelocity) {
    v.command = kVolumeCommand;
    v.argument = velocity;
  }
  v.held = true;
  v.channel = channel;
  v.key = key;
  v.stamp = ++clock_;
  machine_->TrackEvent(pick, note, channel, v.command, v.argument);
}

void Adapter::noteOff(int channel, int key) {
  // Every held voice with this channel and key is released, not only the first.
  for (int t = 0; t < kVoices; ++t) {
    Voice& v = voices_[t];
    if (!v.held || v.channel != channel || v.key != key) continue;
    // The note-on's volume again, so a release keeps the note's loudness.
    machine_->TrackEvent(t, pi::kNoteOff, channel, v.command, v.argument);
    v.held = false;
    v.stamp = ++clock_;
  }
}

// The machine stops all sound at once, so the voices are freed without note-offs; the new stamps
// keep the choice of free voice by age working.
void Adapter::silenceAll() {
  machine_->StopAll();
  for (Voice& v : voices_) {
    v.held = false;
    v.stamp = ++clock_;
  }
}

// Only a regular file is passed on. While OnCommand runs, this thread's dialog answer is the path,
// so the machine's file dialog returns it at once. file_ is updated whatever the machine did with
// the file.
bool Adapter::loadFile(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "%s: no such file: %s\n", name_.c_str(), path);
    return false;
  }
  t_dialog_answer = path;
  machine_->OnCommand();
  t_dialog_answer = nullptr;
  file_ = path;
  return true;
}

LV2_Worker_Status Adapter::work(const void*, uint32_t) {
  // The job's payload is ignored; the path waits in pending_. loading_ is cleared even when the
  // load fails, so run resumes.
  loadFile(pending_);
  loading_.store(false, std::memory_order_release);
  return LV2_WORKER_SUCCESS;
}

// The file path is stored as an abstract path when the host offers mapPath, so it can follow a
// moved session. The machine's own block is stored only when StateSize is positive.
LV2_State_Status Adapter::save(LV2_State_Store_Function store, LV2_State_Handle handle,
                               const LV2_Feature* const* features) {
  if (!map_) return LV2_STATE_ERR_NO_FEATURE;
  LV2_State_Map_Path* map_path = nullptr;
  LV2_State_Free_Path* free_path = nullptr;
  for (int i = 0; features && features[i]; ++i) {
    if (!std::strcmp(features[i]->URI, LV2_STATE__mapPath))
      map_path = static_cast<LV2_State_Map_Path*>(features[i]->data);
    if (!std::strcmp(features[i]->URI, LV2_STATE__freePath))
      free_path = static_cast<LV2_State_Free_Path*>(features[i]->data);
  }
  if (!file_.empty()) {
    // Without mapPath the path is copied with strdup, so every branch below has a string to free.
    char* abstract = map_path ? map_path->abstract_path(map_path->handle, file_.c_str()) : strdup(file_.c_str());
    if (abstract) {
      store(handle, u_.state_file, abstract, std::strlen(abstract) + 1, u_.atom_path,
            LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
      // free_path only releases strings that came from the host's mapPath.
      if (free_path && map_path) {
        free_path->free_path(free_path->handle, abstract);
      } else {
        std::free(abstract);
      }
    }
  }
  const int32_t size = machine_->StateSize();
  if (size > 0) {
    std::vector<uint8_t> block(static_cast<size_t>(size));
    machine_->SaveState(block.data());
    store(handle, u_.state_block, block.data(), block.size(), u_.atom_chunk, LV2_STATE_IS_POD);
  }
  return LV2_STATE_SUCCESS;
}

// The state block is restored before the file. If the block loaded, the stored path is only
// recorded; otherwise a machine whose command loads files loads it. sent_ is then refreshed from
// the machine, so on the next run any control port that differs from the restored values overrides
// them.
LV2_State_Status Adapter::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                  const LV2_Feature* const* features) {
  if (!map_) return LV2_STATE_ERR_NO_FEATURE;
  LV2_State_Map_Path* map_path = nullptr;
  for (int i = 0; features && features[i]; ++i)
    if (!std::strcmp(features[i]->URI, LV2_STATE__mapPath))
      map_path = static_cast<LV2_State_Map_Path*>(features[i]->data);
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  bool block_loaded = false;
  const void* block = retrieve(handle, u_.state_block, &size, &type, &flags);
  // A block is only used when its size equals what the machine reports now; one of another size is
  // ignored.
  if (block && type == u_.atom_chunk && size == static_cast<size_t>(machine_->StateSize()) && size > 0) {
    // The block names its own file (the SoundFont player's does) and loads it.
    machine_->LoadState(block);
    block_loaded = true;
  }
  const void* file = retrieve(handle, u_.state_file, &size, &type, &flags);
  if (file && type == u_.atom_path && size > 0) {
    // strnlen stops at the retrieved size, so a path without a terminator is still bounded.
    const std::string stored(static_cast<const char*>(file), strnlen(static_cast<const char*>(file), size));
    // The host's absolute path is released with free, as is a null pointer when there is none.
    char* absolute = map_path ? map_path->absolute_path(map_path->handle, stored.c_str()) : nullptr;
    const std::string path = absolute ? absolute : stored;
    std::free(absolute);
    if (block_loaded) {
      file_ = path;
    } else if (traits_.command_loads_file) {
      loadFile(path.c_str());
    }
  }
  for (size_t i = 0; i < layout_.controls.size(); ++i) sent_[i] = machine_->values[layout_.controls[i].row];
  return LV2_STATE_SUCCESS;
}

// ---- the C entry points ---------------------------------------------------

Adapter* self(LV2_Handle h) { return static_cast<Adapter*>(h); }

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char* bundle,
                       const LV2_Feature* const* features) {
  const std::string uri = descriptor->URI;
  auto* a = new Adapter;
  // The machine name is the descriptor's URI with the kUriBase prefix removed.
  if (!a->open(uri.substr(std::strlen(kUriBase)), rate, bundle, features)) {
    delete a;
    return nullptr;
  }
  return a;
}

void connectPort(LV2_Handle h, uint32_t port, void* data) { self(h)->connect(port, data); }
void activate(LV2_Handle h) { self(h)->activate(); }
void run(LV2_Handle h, uint32_t frames) { self(h)->run(frames); }
void cleanup(LV2_Handle h) { delete self(h); }

LV2_Worker_Status work(LV2_Handle h, LV2_Worker_Respond_Function, LV2_Worker_Respond_Handle, uint32_t size,
                       const void* data) {
  return self(h)->work(data, size);
}
// The worker sends no response, so there is nothing to do here.
LV2_Worker_Status workResponse(LV2_Handle, uint32_t, const void*) { return LV2_WORKER_SUCCESS; }

LV2_State_Status save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const* features) {
  return self(h)->save(store, handle, features);
}
LV2_State_Status restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                         const LV2_Feature* const* features) {
  return self(h)->restore(retrieve, handle, features);
}

const void* extensionData(const char* uri) {
  // Function-local statics give both interfaces one lifetime with the module. Only the worker
  // interface has no end-of-run callback.
  static const LV2_State_Interface state{save, restore};
  static const LV2_Worker_Interface worker{work, workResponse, nullptr};
  if (!std::strcmp(uri, LV2_STATE__interface)) return &state;
  if (!std::strcmp(uri, LV2_WORKER__interface)) return &worker;
  return nullptr;
}

}  // namespace
}  // namespace velk::lv2

// Offers a single plug-in at index 0. The host gets null for every index when the file's name
// yields no machine name or the URI does not fit.
VELK_LV2_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  using namespace velk::lv2;
  // Built once from this file's own name, in storage that goes with the module.
  static char uri[512];
  // The lambda runs once, on the first call. The URI lives in static storage because the
  // descriptor keeps a pointer to it.
  static const bool named = [] {
    const std::string name = machineNameFromPath(ownPath());
    const std::string full = pluginUri(name);
    if (name.empty() || full.size() >= sizeof uri) return false;
    std::memcpy(uri, full.c_str(), full.size() + 1);
    return true;
  }();
  static const LV2_Descriptor descriptor{uri, instantiate, connectPort, activate, run, nullptr, cleanup, extensionData};
  return index == 0 && named ? &descriptor : nullptr;
}

// Answers the machine's file dialog. It returns 1 with the path copied into the buffer only while
// loadFile on this thread has set an answer and the path with its terminator fits; otherwise it
// returns 0.
VELK_LV2_EXPORT int VelkShowFileOpenDialog(const VelkFileOpenRequest*, char* path, uint32_t path_size) {
  const char* answer = velk::lv2::t_dialog_answer;
  if (!answer) return 0;
  const size_t n = std::strlen(answer);
  if (n + 1 > path_size) return 0;
  std::memcpy(path, answer, n + 1);
  return 1;
}
