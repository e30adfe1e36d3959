// A small LV2 host on lilv that drives the bundles the way a digital audio
// workstation does: MIDI through the event port, a file through patch:Set,
// state through lilv, and run() under an allocation counter.
#include "host/alloc_counter.h"
#include "host/driver.h"
#include "host/machine_module.h"
#include "host/signals.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace analysis = velk::host::analysis;
constexpr double kRate = 44100.0;
// The General MIDI font the suite's dependencies install; VELK_TEST_SOUNDFONT
// names another.
const char* const kFont = [] {
  const char* other = std::getenv("VELK_TEST_SOUNDFONT");
  return other && *other ? other : "/usr/share/sounds/sf2/TimGM6mb.sf2";
}();
constexpr const char* kUriBase = "urn:zirk-suite:lv2:";

// Interned URIs for the plug-ins' URID map.
struct UridTable {
  std::map<std::string, LV2_URID> ids;
  std::vector<std::string> uris;
  static LV2_URID map(LV2_URID_Map_Handle h, const char* uri) {
    auto* self = static_cast<UridTable*>(h);
    auto it = self->ids.find(uri);
    if (it != self->ids.end()) return it->second;
    self->uris.emplace_back(uri);
    return self->ids[uri] = static_cast<LV2_URID>(self->uris.size());
  }
  static const char* unmap(LV2_URID_Unmap_Handle h, LV2_URID id) {
    auto* self = static_cast<UridTable*>(h);
    return id >= 1 && id <= self->uris.size() ? self->uris[id - 1].c_str() : nullptr;
  }
};

struct World {
  LilvWorld* world = lilv_world_new();
  World() { lilv_world_load_all(world); }
  ~World() { lilv_world_free(world); }
  const LilvPlugin* plugin(const std::string& name) const {
    LilvNode* uri = lilv_new_uri(world, (kUriBase + name).c_str());
    const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    return p;
  }
};

World& world() {
  static World* w = new World;  // lives to the end of the tests
  return *w;
}

std::vector<std::string> bundleMachines() {
  std::vector<std::string> names;
  LILV_FOREACH(plugins, i, lilv_world_get_all_plugins(world().world)) {
    const std::string uri =
        lilv_node_as_uri(lilv_plugin_get_uri(lilv_plugins_get(lilv_world_get_all_plugins(world().world), i)));
    if (uri.rfind(kUriBase, 0) == 0) names.push_back(uri.substr(std::strlen(kUriBase)));
  }
  return names;
}

// One plug-in instance with its buffers: audio at ±1.0, controls at their
// defaults, an event sequence the test fills before each run.
class Rig {
 public:
  explicit Rig(const std::string& name, bool with_worker = true) : name_(name) {
    plugin_ = world().plugin(name);
    if (!plugin_) throw std::runtime_error("no plug-in " + name);
    map_ = LV2_URID_Map{&urids_, UridTable::map};
    unmap_ = LV2_URID_Unmap{&urids_, UridTable::unmap};
    schedule_ = LV2_Worker_Schedule{this, scheduleWork};
    features_store_ = {{LV2_URID__map, &map_}, {LV2_URID__unmap, &unmap_}, {LV2_WORKER__schedule, &schedule_}};
    for (auto& f : features_store_) features_.push_back(&f);
    if (!with_worker) features_.pop_back();
    features_.push_back(nullptr);
    instance_ = lilv_plugin_instantiate(plugin_, kRate, features_.data());
    if (!instance_) throw std::runtime_error("cannot instantiate " + name);
    worker_ =
        static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    lv2_atom_forge_init(&forge_, &map_);

    const uint32_t n = lilv_plugin_get_num_ports(plugin_);
    std::vector<float> mins(n), maxs(n), defs(n);
    lilv_plugin_get_port_ranges_float(plugin_, mins.data(), maxs.data(), defs.data());
    controls_.assign(n, 0.0f);
    LilvWorld* w = world().world;
    LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
    LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
    LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
    LilvNode* atom = lilv_new_uri(w, LV2_ATOM__AtomPort);
    for (uint32_t i = 0; i < n; ++i) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
      const bool is_input = lilv_port_is_a(plugin_, port, input);
      const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin_, port));
      ports_[symbol] = i;
      if (lilv_port_is_a(plugin_, port, audio)) {
        auto& buffers = is_input ? audio_in_ : audio_out_;
        buffers.emplace_back(kBlockCapacity, 0.0f);
        lilv_instance_connect_port(instance_, i, buffers.back().data());
      } else if (lilv_port_is_a(plugin_, port, control)) {
        controls_[i] = std::isnan(defs[i]) ? 0.0f : defs[i];
        lilv_instance_connect_port(instance_, i, &controls_[i]);
      } else if (lilv_port_is_a(plugin_, port, atom)) {
        lilv_instance_connect_port(instance_, i, events_.data());
      }
    }
    for (LilvNode* node : {audio, input, control, atom}) lilv_node_free(node);
    clearEvents();
    lilv_instance_activate(instance_);
  }
  ~Rig() {
    if (instance_) {
      lilv_instance_deactivate(instance_);
      lilv_instance_free(instance_);
    }
  }

  LilvInstance* instance() const { return instance_; }
  const LilvPlugin* plugin() const { return plugin_; }
  LV2_URID_Map* map() { return &map_; }
  LV2_URID_Unmap* unmap() { return &unmap_; }
  const LV2_Feature* const* features() const { return features_.data(); }
  bool generator() const { return audio_in_.empty(); }
  void set(const std::string& symbol, float value) { controls_.at(ports_.at(symbol)) = value; }

  void midi(uint32_t frame, uint8_t a, uint8_t b, uint8_t c) {
    const uint8_t msg[3] = {a, b, c};
    lv2_atom_forge_frame_time(&forge_, frame);
    lv2_atom_forge_atom(&forge_, 3, map_.map(map_.handle, LV2_MIDI__MidiEvent));
    lv2_atom_forge_write(&forge_, msg, 3);
  }
  void noteOn(int key, int velocity = 100, int channel = 0) { midi(0, 0x90 | channel, key, velocity); }
  void noteOff(int key, int channel = 0) { midi(0, 0x80 | channel, key, 0); }
  void controller(int number) { midi(0, 0xB0, number, 0); }
  void tempo(float beats_per_minute) {
    auto id = [&](const char* uri) { return map_.map(map_.handle, uri); };
    lv2_atom_forge_frame_time(&forge_, 0);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge_, &frame, 0, id(LV2_TIME__Position));
    lv2_atom_forge_key(&forge_, id(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge_, beats_per_minute);
    lv2_atom_forge_pop(&forge_, &frame);
  }
  void openFile(const std::filesystem::path& file) {
    const std::string path = file.string();
    auto id = [&](const char* uri) { return map_.map(map_.handle, uri); };
    lv2_atom_forge_frame_time(&forge_, 0);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge_, &frame, 0, id(LV2_PATCH__Set));
    lv2_atom_forge_key(&forge_, id(LV2_PATCH__property));
    lv2_atom_forge_urid(&forge_, id((kUriBase + name_ + "#file").c_str()));
    lv2_atom_forge_key(&forge_, id(LV2_PATCH__value));
    lv2_atom_forge_path(&forge_, path.c_str(), static_cast<uint32_t>(path.size()));
    lv2_atom_forge_pop(&forge_, &frame);
  }

  // Runs `frames` samples in host blocks of `block`; the events go with the
  // first block. Effects read `input` (at ±1.0) when given.
  velk::host::Stereo run(size_t frames, uint32_t block = 512, const velk::host::Stereo* input = nullptr,
                         velk::host::AllocationCounts* counts = nullptr) {
    velk::host::Stereo out(frames);
    for (size_t at = 0; at < frames;) {
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>({block, frames - at, kBlockCapacity}));
      for (size_t c = 0; c < audio_in_.size(); ++c) {
        const std::vector<float>* src = input ? (c == 0 ? &input->left : &input->right) : nullptr;
        for (uint32_t i = 0; i < n; ++i) audio_in_[c][i] = src ? (*src)[at + i] : 0.0f;
      }
      if (counts) velk::host::startCountingAllocations();
      lilv_instance_run(instance_, n);
      if (counts) {
        const auto c = velk::host::stopCountingAllocations();
        counts->allocations += c.allocations;
        counts->deallocations += c.deallocations;
        counts->locks += c.locks;
      }
      clearEvents();
      std::copy_n(audio_out_[0].begin(), n, out.left.begin() + static_cast<long>(at));
      std::copy_n(audio_out_[1].begin(), n, out.right.begin() + static_cast<long>(at));
      at += n;
    }
    return out;
  }

 private:
  static constexpr size_t kBlockCapacity = 8192;

  void clearEvents() {
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(events_.data()), events_.size() * sizeof(uint64_t));
    lv2_atom_forge_sequence_head(&forge_, &sequence_frame_, 0);
  }
  // The work runs at once, in the caller's thread: a host whose worker has
  // finished before the next run.
  static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
    auto* self = static_cast<Rig*>(h);
    if (!self->worker_) return LV2_WORKER_ERR_UNKNOWN;
    return self->worker_->work(lilv_instance_get_handle(self->instance_), respond, self, size, data);
  }
  static LV2_Worker_Status respond(LV2_Worker_Respond_Handle, uint32_t, const void*) { return LV2_WORKER_SUCCESS; }

  std::string name_;
  const LilvPlugin* plugin_ = nullptr;
  LilvInstance* instance_ = nullptr;
  UridTable urids_;
  LV2_URID_Map map_{};
  LV2_URID_Unmap unmap_{};
  LV2_Worker_Schedule schedule_{};
  const LV2_Worker_Interface* worker_ = nullptr;
  std::vector<LV2_Feature> features_store_;
  std::vector<const LV2_Feature*> features_;
  std::map<std::string, uint32_t> ports_;
  std::vector<std::vector<float>> audio_in_, audio_out_;
  std::vector<float> controls_;
  std::vector<uint64_t> events_ = std::vector<uint64_t>(4096);
  LV2_Atom_Forge forge_{};
  LV2_Atom_Forge_Frame sequence_frame_{};
};

double peakOf(const velk::host::Stereo& s, size_t begin = 0, size_t end = SIZE_MAX) {
  return std::max(analysis::peak(s.left, begin, end), analysis::peak(s.right, begin, end));
}

struct Setting {
  const char* symbol;
  float value;
};

struct GeneratorCase {
  const char* machine;
  bool needs_font;
  std::vector<Setting> settings;  // for a clear fundamental
};

// The FM synth's default modulation makes the second harmonic the strongest
// line; with its modulators at depth 0 the carrier alone sounds.
const GeneratorCase kGenerators[] = {{"fm_synth", false, {{"mod1_depth", 0}, {"mod3_depth", 0}}},
                                     {"subtractive_synth", false, {}},
                                     {"additive_synth", false, {}},
                                     {"soundfont_player", true, {}}};

class Generator : public ::testing::TestWithParam<GeneratorCase> {
 protected:
  std::unique_ptr<Rig> rig() {
    auto r = std::make_unique<Rig>(GetParam().machine);
    for (const Setting& s : GetParam().settings) r->set(s.symbol, s.value);
    if (GetParam().needs_font) {
      r->openFile(kFont);
      r->run(64);
    }
    return r;
  }
};

// The note A above middle C (key 69) sounds at 440 Hz, and an octave lower
// at 220 Hz: the strongest line of the spectrum sits on the note.
TEST_P(Generator, StrongestLineAtTheNote) {
  for (const auto& [key, hz] : {std::pair{69, 440.0}, std::pair{57, 220.0}}) {
    auto r = rig();
    r->noteOn(key);
    const velk::host::Stereo out = r->run(static_cast<size_t>(0.6 * kRate));
    const size_t from = static_cast<size_t>(0.1 * kRate);
    ASSERT_GT(peakOf(out, from), 1e-3) << GetParam().machine << " key " << key;
    const double f = analysis::dominantFrequency(out.left, kRate, 50.0, 5000.0, from);
    EXPECT_NEAR(f, hz, hz * 0.02) << GetParam().machine << " key " << key;
  }
}

// A released note dies away while a held one would still sound.
TEST_P(Generator, NoteOffReleases) {
  auto r = rig();
  r->noteOn(69);
  const velk::host::Stereo held = r->run(static_cast<size_t>(0.3 * kRate));
  const double level = peakOf(held, static_cast<size_t>(0.2 * kRate));
  ASSERT_GT(level, 1e-3);
  r->noteOff(69);
  const velk::host::Stereo after = r->run(static_cast<size_t>(4.0 * kRate));
  EXPECT_LT(peakOf(after, static_cast<size_t>(3.5 * kRate)), level * 1e-3) << GetParam().machine;
}

// All-notes-off silences at once every voice, also ones that are held.
TEST_P(Generator, AllNotesOffSilences) {
  auto r = rig();
  for (int key : {60, 64, 67}) r->noteOn(key);
  ASSERT_GT(peakOf(r->run(static_cast<size_t>(0.3 * kRate))), 1e-3);
  r->controller(LV2_MIDI_CTL_ALL_NOTES_OFF);
  const velk::host::Stereo after = r->run(static_cast<size_t>(0.5 * kRate));
  EXPECT_LT(peakOf(after, static_cast<size_t>(0.1 * kRate)), 1e-5) << GetParam().machine;
  // And the machine plays again afterwards.
  r->noteOn(69);
  EXPECT_GT(peakOf(r->run(static_cast<size_t>(0.3 * kRate))), 1e-3) << GetParam().machine;
}

// Velocity reaches the machines that have a per-note volume.
TEST(Velocity, SoftNotesAreQuieter) {
  for (const char* name : {"fm_synth", "soundfont_player"}) {
    double level[2] = {};
    for (int i = 0; i < 2; ++i) {
      Rig r(name);
      if (std::string(name) == "soundfont_player") {
        r.openFile(kFont);
        r.run(64);
      }
      r.noteOn(69, i == 0 ? 127 : 24);
      level[i] = peakOf(r.run(static_cast<size_t>(0.3 * kRate)));
    }
    EXPECT_GT(level[1], 0.0) << name;
    EXPECT_LT(level[1], level[0] * 0.5) << name;
  }
}

// A program change picks the SoundFont player's instrument on that channel:
// the same note sounds otherwise, and like a fresh player on program 0.
TEST(ProgramChange, PicksTheInstrument) {
  auto play = [](int program) {
    Rig r("soundfont_player");
    r.openFile(kFont);
    r.run(64);
    if (program >= 0) r.midi(0, 0xC0, static_cast<uint8_t>(program), 0);
    r.noteOn(60);
    return r.run(static_cast<size_t>(0.3 * kRate));
  };
  const velk::host::Stereo plain = play(-1);
  ASSERT_GT(peakOf(plain), 1e-3);
  EXPECT_EQ(play(0).left, plain.left);
  const velk::host::Stereo other = play(40);
  EXPECT_GT(peakOf(other), 1e-3);
  EXPECT_NE(other.left, plain.left);
}

// Seventeen held notes over sixteen voices: the oldest note gives way, the
// others keep sounding. The FM synth as a plain sine held at full level.
TEST(Voices, OldestNoteIsStolen) {
  Rig r("fm_synth");
  for (const Setting& s : std::initializer_list<Setting>{{"mod1_depth", 0},
                                                         {"mod3_depth", 0},
                                                         {"vca_attack", 16},
                                                         {"vca_decay", 16},
                                                         {"vca_s_level", 256},
                                                         {"vca_s_length", 65536}})
    r.set(s.symbol, s.value);
  auto hz = [](int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); };
  for (int key = 60; key < 92; key += 2) r.noteOn(key);  // sixteen notes, a whole tone apart
  const velk::host::Stereo before = r.run(static_cast<size_t>(0.3 * kRate));
  r.noteOn(100);
  const velk::host::Stereo after = r.run(static_cast<size_t>(0.3 * kRate));
  const size_t from = static_cast<size_t>(0.05 * kRate);
  const double oldest = analysis::magnitudeAt(before.left, hz(60), kRate, from);
  const double next = analysis::magnitudeAt(before.left, hz(62), kRate, from);
  ASSERT_GT(oldest, 1e-3);
  EXPECT_LT(analysis::magnitudeAt(after.left, hz(60), kRate, from), oldest * 0.05);
  EXPECT_GT(analysis::magnitudeAt(after.left, hz(62), kRate, from), next * 0.5);
  EXPECT_GT(analysis::magnitudeAt(after.left, hz(100), kRate, from), next * 0.5);
}

INSTANTIATE_TEST_SUITE_P(Lv2, Generator, ::testing::ValuesIn(kGenerators),
                         [](const auto& info) { return std::string(info.param.machine); });

// The SoundFont chosen through the file parameter comes back with the
// session: saved by lilv to a folder, read back, restored into a new instance.
TEST(SoundFontState, FileSurvivesSaveAndRestore) {
  ASSERT_TRUE(std::filesystem::exists(kFont));
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lv2-state-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  // The session's own copy of the font: what a host does with files of a
  // state is up to it, never to be tried on the system's font.
  const std::filesystem::path fonts = dir / "fonts";
  const std::filesystem::path session = dir / "session";
  const std::filesystem::path scratch = dir / "scratch";
  for (const auto& d : {fonts, session, scratch}) std::filesystem::create_directories(d);
  const std::filesystem::path font = fonts / "font.sf2";
  std::filesystem::copy_file(kFont, font);
  {
    Rig a("soundfont_player");
    a.openFile(font);
    a.run(64);
    // As a host saves a session: scratch, copy, link and save folders.
    LilvState* state = lilv_state_new_from_instance(a.plugin(), a.instance(), a.map(), scratch.c_str(), session.c_str(),
                                                    session.c_str(), session.c_str(), nullptr, nullptr,
                                                    LV2_STATE_IS_POD, a.features());
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(lilv_state_save(world().world, a.map(), a.unmap(), state, nullptr, session.c_str(), "state.ttl"), 0);
    lilv_state_free(state);
  }
  ASSERT_TRUE(std::filesystem::exists(font));
  Rig fresh("soundfont_player");
  fresh.noteOn(69);
  EXPECT_EQ(peakOf(fresh.run(static_cast<size_t>(0.2 * kRate))), 0.0) << "no font, no sound";

  Rig b("soundfont_player");
  LilvState* state = lilv_state_new_from_file(world().world, b.map(), nullptr, (session / "state.ttl").c_str());
  ASSERT_NE(state, nullptr);
  lilv_state_restore(state, b.instance(), nullptr, nullptr, 0, b.features());
  lilv_state_free(state);
  b.noteOn(69);
  const velk::host::Stereo out = b.run(static_cast<size_t>(0.5 * kRate));
  EXPECT_GT(peakOf(out), 1e-3);
  EXPECT_NEAR(analysis::dominantFrequency(out.left, kRate, 50.0, 5000.0, static_cast<size_t>(0.1 * kRate)), 440.0, 9.0);
  std::filesystem::remove_all(dir);
}

// run() neither allocates nor frees nor locks, with notes, tempo lines and
// odd block sizes; effects get noise.
TEST(RealTime, RunAllocatesNothing) {
  ASSERT_NE(*velk::host::allocationCountingMethod(), '\0');
  {  // the counter sees an allocation of this process
    velk::host::startCountingAllocations();
    auto probe = std::make_unique<std::vector<int>>(64);
    const auto seen = velk::host::stopCountingAllocations();
    ASSERT_GT(seen.allocations, 0) << probe->size();
  }
  const std::vector<std::string> machines = bundleMachines();
  ASSERT_FALSE(machines.empty());
  const velk::host::Stereo noise = [] {
    velk::host::Stereo s = velk::host::signals::noise(static_cast<size_t>(kRate), 16384.0f);
    for (auto* ch : {&s.left, &s.right})
      for (float& v : *ch) v /= 32767.0f;
    return s;
  }();
  for (const std::string& name : machines) {
    Rig r(name);
    if (name == "soundfont_player") {
      r.openFile(kFont);
      r.run(64);
    }
    r.run(4096, 512, r.generator() ? nullptr : &noise);  // first touches outside the count
    velk::host::AllocationCounts counts;
    for (uint32_t block : {1u, 37u, 512u, 3000u}) {
      if (r.generator()) {
        r.noteOn(60);
        r.noteOn(67);
      }
      r.run(static_cast<size_t>(0.25 * kRate), block, r.generator() ? nullptr : &noise, &counts);
      if (r.generator()) {
        r.noteOff(60);
        r.noteOff(67);
      }
      r.run(static_cast<size_t>(0.05 * kRate), block, r.generator() ? nullptr : &noise, &counts);
    }
    EXPECT_EQ(counts.allocations + counts.deallocations, 0) << name;
    EXPECT_EQ(counts.locks, 0) << name;
  }
}

// Any block size gives the same output for a machine that does not update
// per block: the adapter's line and chunk splitting is invisible.
TEST(BlockSize, EffectOutputIndependentOfHostBlock) {
  const velk::host::Stereo noise = [] {
    velk::host::Stereo s = velk::host::signals::noise(static_cast<size_t>(0.5 * kRate), 8000.0f, 7);
    for (auto* ch : {&s.left, &s.right})
      for (float& v : *ch) v /= 32767.0f;
    return s;
  }();
  for (const char* name : {"reverb", "compressor", "phaser", "parametric_eq", "modulated_delay"}) {
    const velk::host::Stereo reference = Rig(name).run(noise.size(), 512, &noise);
    for (uint32_t block : {1u, 100u, 5000u}) {
      const velk::host::Stereo out = Rig(name).run(noise.size(), block, &noise);
      EXPECT_EQ(out.left, reference.left) << name << " block " << block;
      EXPECT_EQ(out.right, reference.right) << name << " block " << block;
    }
  }
}

// The host's tempo sets the tracker's line rate: a tempo-synchronised
// modulation through the plug-in at a host tempo gives the samples
// machine-host's driver gives at that tempo (one-sample blocks on both
// sides, as the filter updates once per block).
TEST(Tempo, HostTempoDrivesTheLines) {
  const char* dirs = std::getenv("LV2_PATH");
  ASSERT_NE(dirs, nullptr);
  const std::string module =
      std::string(dirs).substr(0, std::string(dirs).find(':')) + "/two_pole_filter.lv2/two_pole_filter.so";
  const std::pair<const char*, int32_t> settings[] = {
      {"cutoff_frequency", 30000}, {"resonance", 30000}, {"mod_frequency", 30000}, {"mod_amplitude", 50000}};
  const size_t n = static_cast<size_t>(0.4 * kRate);
  velk::host::Stereo noise = velk::host::signals::noise(n, 8000.0f, 3);
  velk::host::Stereo scaled = noise;
  for (auto* ch : {&scaled.left, &scaled.right})
    for (float& v : *ch) v /= 32767.0f;
  for (auto* ch : {&noise.left, &noise.right})  // what the plug-in hands the machine
    for (float& v : *ch) v = (v / 32767.0f) * 32767.0f;

  std::vector<velk::host::Stereo> outs;
  for (int bpm : {60, 240}) {
    Rig r("two_pole_filter");
    for (const auto& [symbol, value] : settings) r.set(symbol, static_cast<float>(value));
    r.tempo(static_cast<float>(bpm));
    outs.push_back(r.run(n, 1, &scaled));

    auto machine = std::make_shared<velk::host::MachineModule>(module);
    velk::host::MachineInstance m(machine, false);
    m.host().beats_per_minute = bpm;
    m.prepare();
    for (const auto& [symbol, value] : settings) {
      for (int i = 0; i < m.info()->parameter_count; ++i) {
        std::string name = m.info()->parameters[i]->name;
        std::replace(name.begin(), name.end(), ' ', '_');
        name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
        if (name == symbol) m.setParameter(i, value);
      }
    }
    velk::host::Stereo expected = noise;
    velk::host::Driver(m).render(expected, velk::host::fixedBlocks(1));
    for (auto* ch : {&expected.left, &expected.right})
      for (float& v : *ch) v /= 32767.0f;
    EXPECT_EQ(outs.back().left, expected.left) << bpm << " bpm";
    EXPECT_EQ(outs.back().right, expected.right) << bpm << " bpm";
  }
  EXPECT_NE(outs[0].left, outs[1].left) << "the tempo made no difference";
}

}  // namespace
