// lv2-peer-bench [--rate HZ] [--block N] [--seconds S] KIND=URI[,SYMBOL=VALUE...]...:
// times LV2 plug-ins side by side through lilv. Each gets the same stereo
// noise at -12 dBFS, its control ports at their defaults (or the values
// given), blocks of N frames, and work it schedules done at once; a plug-in
// with one audio input and output runs as two instances, one per channel, so
// every figure is the cost of one stereo sample frame. Prints ns per stereo
// sample (the median of five timed passes) and, per kind, the ratio of the
// first plug-in named to each of the others.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Capacity of each atom port buffer in 64-bit words: 8192 bytes, kept 8-byte aligned as atom
// sequences need.
constexpr size_t kAtomWords = 1024;

// One URID map and unmap shared by every instance. Ids start at 1 and rise in order of first
// mapping, so id n names names[n-1]; 0 is never handed out.
struct Urids {
  std::map<std::string, LV2_URID> ids;
  std::vector<std::string> names;
  static LV2_URID map(LV2_URID_Map_Handle h, const char* uri) {
    auto* self = static_cast<Urids*>(h);
    auto it = self->ids.find(uri);
    if (it != self->ids.end()) return it->second;
    self->names.emplace_back(uri);
    // The new id is the size after the push, so the first URI gets 1.
    return self->ids[uri] = static_cast<LV2_URID>(self->names.size());
  }
  static const char* unmap(LV2_URID_Unmap_Handle h, LV2_URID id) {
    auto* self = static_cast<Urids*>(h);
    // Ids outside 1..names.size() unmap to nullptr.
    return id >= 1 && id <= self->names.size() ? self->names[id - 1].c_str() : nullptr;
  }
};

// Runs scheduled work at once, in the audio thread: a host whose worker is
// never behind (the work's cost counts in the figure).
struct Worker {
  LilvInstance* instance = nullptr;
  const LV2_Worker_Interface* iface = nullptr;
  // This feature carries `this` as its handle, so the Worker must keep one address once a plug-in
  // holds it. Instance keeps it behind a shared_ptr so that moving an Instance does not move the
  // Worker.
  LV2_Worker_Schedule schedule_feature{this, schedule};
  LV2_Feature feature{LV2_WORKER__schedule, &schedule_feature};
  // The reply goes straight back to work_response in the same call chain, that is, still inside
  // schedule and so inside run(). Without an interface this is a no-op success.
  static LV2_Worker_Status respond(LV2_Worker_Respond_Handle h, uint32_t size, const void* data) {
    auto* w = static_cast<Worker*>(h);
    if (w->iface && w->iface->work_response)
      return w->iface->work_response(lilv_instance_get_handle(w->instance), size, data);
    return LV2_WORKER_SUCCESS;
  }
  static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
    auto* w = static_cast<Worker*>(h);
    // A plug-in that scheduled work but offers no worker interface gets LV2_WORKER_ERR_UNKNOWN.
    if (!w->iface) return LV2_WORKER_ERR_UNKNOWN;
    return w->iface->work(lilv_instance_get_handle(w->instance), respond, w, size, data);
  }
};

// One plug-in instance with its own buffers. in and out hold one block per audio port; controls is
// indexed by port number, and entries of non-control ports stay unused. atoms and atom_is_input
// run in step, in port order.
struct Instance {
  LilvInstance* instance = nullptr;
  std::shared_ptr<Worker> worker;
  std::vector<std::vector<float>> in, out;
  std::vector<float> controls;
  std::vector<std::vector<uint64_t>> atoms;
  std::vector<bool> atom_is_input;
};

// One KIND=URI argument. settings override control defaults by port symbol. ns stays 0 when the
// plug-in is missing or cannot be instantiated, and the report then prints "-".
struct Subject {
  std::string kind, uri;
  std::vector<std::pair<std::string, float>> settings;
  const LilvPlugin* plugin = nullptr;
  std::vector<Instance> instances;
  double ns = 0.0;
  std::string note;
};

}  // namespace

int main(int argc, char** argv) {
  double rate = 48000.0;
  int block = 512;
  double seconds = 10.0;
  std::vector<Subject> subjects;
  // An option needs a value after it. Any other argument holding '=' is a subject; anything else
  // prints usage and exits with 2.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rate" && i + 1 < argc) {
      rate = std::atof(argv[++i]);
    } else if (a == "--block" && i + 1 < argc) {
      block = std::atoi(argv[++i]);
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a.find('=') != std::string::npos) {
      Subject s;
      s.kind = a.substr(0, a.find('='));
      std::string rest = a.substr(a.find('=') + 1);
      const size_t comma = rest.find(',');
      s.uri = rest.substr(0, comma);
      // Each item runs from just past a comma to the next comma, and items without '=' are
      // skipped. For example, "urn:x,gain=3,bad" gives uri "urn:x" and settings {gain, 3}. With no
      // comma the loop never runs.
      for (size_t at = comma; at != std::string::npos;) {
        const size_t next = rest.find(',', at + 1);
        const std::string item = rest.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        const size_t eq = item.find('=');
        if (eq != std::string::npos) s.settings.emplace_back(item.substr(0, eq), std::stof(item.substr(eq + 1)));
        at = next;
      }
      subjects.push_back(s);
    } else {
      std::fprintf(stderr, "usage: lv2-peer-bench [--rate HZ] [--block N] [--seconds S] KIND=URI...\n");
      return 2;
    }
  }
  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);
  const LilvPlugins* all = lilv_world_get_all_plugins(world);
  LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
  LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
  LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
  LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);

  Urids urids;
  LV2_URID_Map map{&urids, Urids::map};
  LV2_URID_Unmap unmap{&urids, Urids::unmap};
  // Both the min and max block length options point at this one value, telling the plug-in every
  // run has exactly `block` frames; pass keeps to that by running whole blocks only. The zeroed
  // last entry ends the option list.
  const int32_t block32 = block;
  const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, Urids::map(&urids, LV2_BUF_SIZE__maxBlockLength),
                                         sizeof(int32_t), Urids::map(&urids, LV2_ATOM__Int), &block32},
                                        {LV2_OPTIONS_INSTANCE, 0, Urids::map(&urids, LV2_BUF_SIZE__minBlockLength),
                                         sizeof(int32_t), Urids::map(&urids, LV2_ATOM__Int), &block32},
                                        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  // These features are shared by all instances; only the worker feature is built per instance.
  LV2_Feature f_map{LV2_URID__map, &map}, f_unmap{LV2_URID__unmap, &unmap},
      f_options{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)},
      f_bounded{LV2_BUF_SIZE__boundedBlockLength, nullptr};

  // Mapped before the timed loop, so the loop does no map lookups.
  const LV2_URID sequence_type = Urids::map(&urids, LV2_ATOM__Sequence);
  const LV2_URID chunk_type = Urids::map(&urids, LV2_ATOM__Chunk);

  // One second of stereo noise at -12 dBFS, fed round and round.
  const size_t noise_len = static_cast<size_t>(rate);
  // Seed 1 gives every plug-in the same noise. A peak of 0.25 is 20·log10(0.25), about -12 dBFS.
  // noise_len is one second of samples.
  std::vector<float> noise[2];
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> dist(-0.25f, 0.25f);
  for (auto& ch : noise) {
    ch.resize(noise_len);
    for (float& v : ch) v = dist(rng);
  }

  for (Subject& s : subjects) {
    LilvNode* uri = lilv_new_uri(world, s.uri.c_str());
    s.plugin = lilv_plugins_get_by_uri(all, uri);
    lilv_node_free(uri);
    if (!s.plugin) {
      s.note = "not installed";
      continue;
    }
    const uint32_t n = lilv_plugin_get_num_ports(s.plugin);
    const uint32_t ins = lilv_plugin_get_num_ports_of_class(s.plugin, audio, input, nullptr);
    LilvNode* output = lilv_new_uri(world, LV2_CORE__OutputPort);
    const uint32_t outs = lilv_plugin_get_num_ports_of_class(s.plugin, audio, output, nullptr);
    lilv_node_free(output);
    // A plug-in with one audio input and one output runs twice, one instance per channel, so its
    // figure covers stereo like the others. Any other shape runs once; for example, 1 in and 2 out
    // runs once with its own note.
    const int copies = ins == 1 && outs == 1 ? 2 : 1;
    std::vector<float> mins(n), maxs(n), defs(n);
    // Ports without a default report NaN, which is set to 0 below.
    lilv_plugin_get_port_ranges_float(s.plugin, mins.data(), maxs.data(), defs.data());
    for (int c = 0; c < copies; ++c) {
      Instance inst;
      inst.worker = std::make_shared<Worker>();
      const LV2_Feature* features[] = {&f_map, &f_unmap, &f_options, &f_bounded, &inst.worker->feature, nullptr};
      inst.instance = lilv_plugin_instantiate(s.plugin, rate, features);
      // A failure leaves fewer instances than copies, and the check after the loop turns that into
      // "cannot instantiate".
      if (!inst.instance) break;
      // The worker interface exists only once the instance does; until it is set, schedule answers
      // LV2_WORKER_ERR_UNKNOWN.
      inst.worker->instance = inst.instance;
      inst.worker->iface = static_cast<const LV2_Worker_Interface*>(
          lilv_instance_get_extension_data(inst.instance, LV2_WORKER__interface));
      inst.controls.assign(n, 0.0f);
      for (uint32_t p = 0; p < n; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(s.plugin, p);
        if (lilv_port_is_a(s.plugin, port, audio)) {
          // Each port is connected to the heap storage of an inner vector. Growing the outer
          // vector moves inner vectors without moving their storage, so the connected pointers
          // stay valid; controls was sized before the loop for the same reason.
          auto& list = lilv_port_is_a(s.plugin, port, input) ? inst.in : inst.out;
          list.emplace_back(static_cast<size_t>(block), 0.0f);
          lilv_instance_connect_port(inst.instance, p, list.back().data());
        } else if (lilv_port_is_a(s.plugin, port, control)) {
          inst.controls[p] = std::isnan(defs[p]) ? 0.0f : defs[p];
          const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(s.plugin, port));
          // A setting names a port by its symbol; if a symbol is given twice, the later value
          // wins.
          for (const auto& [name, value] : s.settings)
            if (name == symbol) inst.controls[p] = value;
          lilv_instance_connect_port(inst.instance, p, &inst.controls[p]);
        } else if (lilv_port_is_a(s.plugin, port, atom)) {
          inst.atoms.emplace_back(kAtomWords, 0);
          inst.atom_is_input.push_back(lilv_port_is_a(s.plugin, port, input));
          lilv_instance_connect_port(inst.instance, p, inst.atoms.back().data());
        } else {
          // Ports of any other class are connected to nullptr.
          lilv_instance_connect_port(inst.instance, p, nullptr);
        }
      }
      lilv_instance_activate(inst.instance);
      // Moving the Instance carries its vectors' storage and its shared Worker along unchanged.
      s.instances.push_back(std::move(inst));
    }
    if (s.instances.size() != static_cast<size_t>(copies)) {
      s.note = "cannot instantiate";
      continue;
    }
    if (copies == 2) s.note = "mono: two instances";
    if (ins == 1 && outs == 2) s.note = "mono in, stereo out";

    // For example, 10 s at 48000 Hz gives 480000 frames per timed pass.
    const size_t frames = static_cast<size_t>(seconds * rate);
    size_t pos = 0;
    // Runs whole blocks until count is reached or passed. For example, count 48000 with block 512
    // runs 94 blocks, that is 48128 frames, while the figure divides by count.
    auto pass = [&](size_t count) {
      for (size_t done = 0; done < count; done += static_cast<size_t>(block)) {
        for (size_t c = 0; c < s.instances.size(); ++c) {
          Instance& inst = s.instances[c];
          for (size_t k = 0; k < inst.in.size(); ++k) {
            // With two mono instances, instance 0 reads left and instance 1 reads right; a stereo
            // plug-in's ports 0 and 1 read left and right.
            const std::vector<float>& src = noise[(c + k) % 2];
            for (int i = 0; i < block; ++i)
              inst.in[k][static_cast<size_t>(i)] = src[(pos + static_cast<size_t>(i)) % noise_len];
          }
          for (size_t k = 0; k < inst.atoms.size(); ++k) {
            // An empty input sequence; an output gets its whole capacity back.
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(inst.atoms[k].data());
            // For an input, sizeof(LV2_Atom_Sequence_Body) is 8 bytes. For an output, 8192 bytes
            // less the 8-byte atom header gives 8184. The buffers are reset before every run
            // because the plug-in rewrites an output header with what it wrote.
            seq->atom.size = inst.atom_is_input[k] ? sizeof(LV2_Atom_Sequence_Body)
                                                   : kAtomWords * sizeof(uint64_t) - sizeof(LV2_Atom);
            seq->atom.type = inst.atom_is_input[k] ? sequence_type : chunk_type;
            seq->body.unit = 0;
            seq->body.pad = 0;
          }
          lilv_instance_run(inst.instance, static_cast<uint32_t>(block));
        }
        // pos advances once per block, after all instances have read the same frames.
        pos = (pos + static_cast<size_t>(block)) % noise_len;
      }
    };
    // One untimed second of frames before timing.
    pass(static_cast<size_t>(rate));  // warm up: caches, first allocations
    std::vector<double> times;
    for (int r = 0; r < 5; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      pass(frames);
      const auto t1 = std::chrono::steady_clock::now();
      // Nanoseconds per frame for the whole pass, so both instances of a mono plug-in count in one
      // figure.
      times.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(frames));
    }
    std::sort(times.begin(), times.end());
    // After sorting the five times, index 2 is the median.
    s.ns = times[2];
    for (Instance& inst : s.instances) {
      lilv_instance_deactivate(inst.instance);
      lilv_instance_free(inst.instance);
    }
  }

  std::printf("%.0f Hz, %d-frame blocks, %.0f s of stereo noise per pass, median of 5 passes\n\n", rate, block,
              seconds);
  // The first subject of each run of equal kinds becomes "ours". A kind that reappears after
  // another starts a new group.
  std::string kind;
  double ours = 0.0;
  for (const Subject& s : subjects) {
    if (s.kind != kind) {
      kind = s.kind;
      ours = s.ns;
      std::printf("%s\n", kind.c_str());
    }
    if (s.ns > 0.0) {
      std::printf("  %-58s %8.1f ns/stereo sample", (s.uri + (s.settings.empty() ? "" : " (set)")).c_str(), s.ns);
      // For example, ours at 200 ns and this at 100 ns prints 2.00. There is no ratio on the first
      // row, or on any row when the first subject did not run.
      if (s.ns != ours && ours > 0.0) std::printf("   ours/this %.2f", ours / s.ns);
    } else {
      std::printf("  %-58s %8s", s.uri.c_str(), "-");
    }
    if (!s.note.empty()) std::printf("   (%s)", s.note.c_str());
    std::printf("\n");
  }
  // The plug-in pointers belong to the world, so the world is freed last.
  for (LilvNode* node : {audio, control, input, atom}) lilv_node_free(node);
  lilv_world_free(world);
  return 0;
}
