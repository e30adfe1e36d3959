/*
 * Runs a fixed sequence of checks against one machine module, writing each outcome as a PASS, FAIL
 * or INFO line and counting it in a summary. A Validation loads the module and checks its exports
 * and description record, and stops there if the record cannot be used. Otherwise it makes fresh
 * instances through make() and drives them with Driver renders to cover lifecycle, stimuli,
 * parameters, block sizes, descriptions, events, generator behaviour, state and the independence
 * of instances. One Random seeded from the options feeds every check, so results depend on the
 * seed and on the order of checks. Block reports from the checked renders are merged into one
 * real-time tally that the last check judges, and every instance's deleter adds up how often the
 * machine asked for its sample rate.
 */
#include "validator.h"

#include "alloc_counter.h"
#include "driver.h"
#include "machine_module.h"
#include "signals.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

namespace velk::host {

namespace {

namespace pi = velk::plugin_interface;

constexpr float kTiny = 1.2e-38f;  // just above the smallest normal float
// mixedBlocks cycles through these sizes, and block-size invariance tries each one against the
// one-block-per-line reference. Sizes such as 3, 7, 127 and 1000 do not divide 256.
const std::vector<int> kBlockSizes{1, 2, 3, 7, 127, 256, 1000, 4096};

// A row name in quotes, for messages.
std::string quoted(const char* name, const char* before = "") {
  std::string s(before);
  s += '"';
  s += name;
  s += '"';
  return s;
}

std::string fmt(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Block sizes from the fixed list in turn, with a random size after every round.
BlockSizer mixedBlocks(uint64_t seed) {
  // The counter and generator sit behind shared pointers, so every copy of the returned function
  // advances the same sequence. Each round of nine calls takes a random size from 1 to 4096 on its
  // ninth call. The result is clamped to the room offered and to at least 1, so the first three
  // calls give 1, 2 and 3 samples when there is room.
  auto r = std::make_shared<Random>(seed);
  auto at = std::make_shared<size_t>(0);
  return [r, at](int room) {
    size_t i = (*at)++ % (kBlockSizes.size() + 1);
    int s = i < kBlockSizes.size() ? kBlockSizes[i] : r->integer(1, 4096);
    return std::max(1, std::min(s, room));
  };
}

// Takes all the room offered; this is the reference render that block-size invariance is measured
// against.
BlockSizer wholeLines() {
  return [](int room) { return room; };
}

class Validation {
 public:
  Validation(const std::string& path, const ValidateOptions& options, std::ostream& out)
      : path_(path), opt_(options), out_(out), random_(options.seed) {}

  ValidateSummary run();

 private:
  using Instance = std::shared_ptr<MachineInstance>;

  // pass, fail and info each write one line and raise one counter of summary_.
  void pass(const std::string& check, const std::string& detail = {}) {
    ++summary_.passed;
    out_ << "PASS " << check << (detail.empty() ? "" : ": ") << detail << "\n";
  }
  void fail(const std::string& check, const std::string& detail) {
    ++summary_.failed;
    out_ << "FAIL " << check << ": " << detail << "\n";
  }
  void info(const std::string& check, const std::string& detail) {
    ++summary_.info;
    out_ << "INFO " << check << ": " << detail << "\n";
  }
  void expect(bool ok, const std::string& check, const std::string& good, const std::string& bad) {
    if (ok)
      pass(check, good);
    else
      fail(check, bad);
  }

  // The deleter adds the host's sample-rate call count to rate_calls_ before deleting. It captures
  // this, so no instance may outlive the Validation. Passing prepare = false gives an instance
  // that is bound but not prepared.
  Instance make(int rate = 44100, bool prepare = true) {
    auto* raw = new MachineInstance(module_, prepare, rate);
    return Instance(raw, [this](MachineInstance* m) {
      rate_calls_ += m->host().sample_rate_calls;
      delete m;
    });
  }

  // Every value row: index, or all when none.
  std::vector<int> valueRows() const {
    // Keeps value rows whose range holds more than one value. Headings, null entries and 0..0
    // spacers are skipped, so these are the rows worth setting.
    std::vector<int> rows;
    for (int i = 0; i < info_->parameter_count; ++i) {
      const pi::ParameterInfo* p = info_->parameters[i];
      if (p && p->kind == pi::kParameterValue && p->max_value > p->min_value) rows.push_back(i);
    }
    return rows;
  }
  const pi::ParameterInfo& row(int i) const { return *info_->parameters[i]; }

  // Block checks for a render; underflow flags may be demoted to information.
  BlockCheck checks(bool subnormals = true) const {
    BlockCheck c;
    c.subnormals = subnormals;
    return c;
  }
  // Folds a report of one stretch into the real-time totals and answers
  // whether values and subnormals were clean.
  bool judge(const BlockReport& r, bool subnormals, std::string* why) {
    // The original report goes into the real-time totals before any change, so allocations, locks
    // and host calls count even when the values fail.
    realtime_.merge(r);
    BlockReport copy = r;
    // With the flags exemption, flagged calls are tallied in flag_blocks_ for the closing note and
    // zeroed in a copy, so they no longer fail the check.
    if (opt_.underflow_flags_info) {
      flag_blocks_ += copy.underflow_flags;
      copy.underflow_flags = 0;
    }
    bool ok = copy.valuesOk() && (!subnormals || copy.subnormalsOk());
    if (!ok && why) {
      std::ostringstream s;
      if (copy.non_finite) s << copy.non_finite << " non-finite samples; ";
      if (copy.beyond_bound) s << copy.beyond_bound << " samples beyond the bound; ";
      if (subnormals && copy.subnormal_samples) s << copy.subnormal_samples << " subnormal samples; ";
      if (subnormals && copy.underflow_flags) s << copy.underflow_flags << " calls set the underflow flags; ";
      s << "first: " << r.first_problem;
      *why = s.str();
    }
    return ok;
  }

  // Generators need notes to make sound: a chord on a few tracks at line 0.
  std::function<void(long)> notesAtStart(MachineInstance& m, int base_note = 48) {
    if (!generator_) return {};
    return [&m, base_note](long line) {
      if (line == 0)
        for (int t = 0; t < 4; ++t) m.trackEvent(t, base_note + 4 * t);
    };
  }

  void checkExports();
  bool checkDescription();
  void checkLifecycle();
  void checkZeroCount();
  void checkStimuli(int rate, size_t rate_index);
  void checkParameters();
  void checkBlockInvariance();
  void checkDescribe();
  void checkEvents();
  void checkGenerator();
  void checkState();
  void checkTwoMachines();
  void checkRealtime();

  std::string path_;
  ValidateOptions opt_;
  std::ostream& out_;
  Random random_;
  ValidateSummary summary_;
  std::shared_ptr<MachineModule> module_;
  const pi::MachineInfo* info_ = nullptr;
  bool generator_ = false;
  BlockReport realtime_;
  long rate_calls_ = 0;
  long flag_blocks_ = 0;
};

ValidateSummary Validation::run() {
  try {
    // If loading fails, the run ends with that single failure, because every later check needs
    // module_ and info_.
    module_ = std::make_shared<MachineModule>(path_);
  } catch (const std::exception& e) {
    fail("load", e.what());
    return summary_;
  }
  pass("load", path_);
  info_ = module_->info();
  checkExports();
  // Without a usable record there are no parameter rows to read, so nothing further runs.
  if (!checkDescription()) {
    out_ << "the description record is unusable; no further checks\n";
    return summary_;
  }
  // Set only once the record has passed, because every check from here on branches on it.
  generator_ = info_->machine_type == pi::kMachineGenerator;
  checkLifecycle();
  checkZeroCount();
  for (size_t i = 0; i < opt_.sample_rates.size(); ++i) checkStimuli(opt_.sample_rates[i], i);
  checkParameters();
  checkBlockInvariance();
  checkDescribe();
  checkEvents();
  if (generator_) checkGenerator();
  checkState();
  checkTwoMachines();
  checkRealtime();
  // By now every instance made in the checks has been destroyed and has added its rate queries. A
  // zero therefore means no machine in any check asked for its rate.
  if (rate_calls_ == 0)
    info("sample rate", "the machine never asks the host for its sample rate: it assumes a fixed rate");
  if (opt_.underflow_flags_info)
    info("underflow flags",
         std::to_string(flag_blocks_) + " Process calls left the denormal/underflow flags set (reported, not failed: " +
             (opt_.underflow_flags_reason.empty() ? std::string("by request") : opt_.underflow_flags_reason) + ")");
  return summary_;
}

void Validation::checkExports() {
  // Only these three names may be exported; GetInfo and CreateMachine are required and
  // DeleteMachine is optional.
  static const std::set<std::string> allowed{"GetInfo", "CreateMachine", "DeleteMachine"};
  std::vector<std::string> extra;
  bool has_get = false, has_create = false;
  for (const std::string& s : module_->exportedSymbols()) {
    if (s == "GetInfo") has_get = true;
    if (s == "CreateMachine") has_create = true;
    if (!allowed.count(s)) extra.push_back(s);
  }
  std::string list;
  // At most eight extra names are listed, followed by an ellipsis when there are more.
  for (size_t i = 0; i < extra.size() && i < 8; ++i) list += (i ? ", " : "") + extra[i];
  if (extra.size() > 8) list += ", ...";
  expect(extra.empty() && has_get && has_create, "exports",
         std::string("GetInfo, CreateMachine") + (module_->deleteFunction() ? ", DeleteMachine" : "") +
             " and nothing else",
         extra.empty() ? "GetInfo or CreateMachine is not in the dynamic symbol table"
                       : std::to_string(extra.size()) + " more symbols exported: " + list);
  if (!module_->deleteFunction())
    info("exports", "no DeleteMachine: machines are destroyed through slot 0 with flag 1");
}

bool Validation::checkDescription() {
  // GetInfo is called again and the two pointers are compared, so the record must be one lasting
  // object.
  const pi::MachineInfo* again = module_->getInfoFunction()();
  expect(again == info_, "description", "GetInfo returns the same record every time",
         "GetInfo returned a different record the second time");
  const pi::MachineInfo& mi = *info_;
  expect(mi.interface_version == pi::kInterfaceVersion, "description", "interface version 11",
         "interface version " + std::to_string(mi.interface_version) + ", not 11");
  expect(mi.machine_type == pi::kMachineEffect || mi.machine_type == pi::kMachineGenerator, "description",
         mi.machine_type == pi::kMachineEffect ? "an effect (type 0)" : "a generator (type 3)",
         "machine type " + std::to_string(mi.machine_type) + " is neither 0 nor 3");
  // The command label may be empty but not null, while the name and short name need at least one
  // character.
  bool texts = mi.name && mi.short_name && mi.author && mi.command_label && mi.name[0] && mi.short_name[0];
  expect(texts, "description",
         texts ? std::string("\"") + mi.name + "\", \"" + mi.short_name + "\", by \"" + mi.author + "\", command \"" +
                     mi.command_label + "\""
               : "",
         "name, short name, author and command label must all be texts, the names not empty");
  expect(mi.columns >= 1, "description", std::to_string(mi.columns) + " columns",
         "columns " + std::to_string(mi.columns) + " below 1");
  // A negative count or a missing array leaves nothing to walk. That makes this the only
  // description fault that returns false and ends the run.
  if (mi.parameter_count < 0 || (mi.parameter_count > 0 && !mi.parameters)) {
    fail("description", "parameter count " + std::to_string(mi.parameter_count) + " without a parameter array");
    return false;
  }
  int bad = 0;
  for (int i = 0; i < mi.parameter_count; ++i) {
    const pi::ParameterInfo* p = mi.parameters[i];
    std::string where = "row " + std::to_string(i);
    std::string problem;
    if (!p) {
      fail("parameters", where + " is a null pointer");
      ++bad;
      continue;
    }
    // The checks form one else-if chain, so only the first problem of a row is reported.
    if (!p->name || !p->description)
      problem = "name and description must be texts";
    else if (p->kind == pi::kParameterHeading) {
      if (p->min_value != 0 || p->max_value != 0 || p->default_value != 0)
        problem = "a heading row has range 0..0 and default 0";
    } else if (p->kind == pi::kParameterValue) {
      if (p->min_value > p->max_value)
        problem = "minimum above maximum";
      else if (p->default_value < p->min_value || p->default_value > p->max_value)
        problem = "default " + std::to_string(p->default_value) + " outside " + std::to_string(p->min_value) + ".." +
                  std::to_string(p->max_value);
      else if (!p->name[0] && !p->description[0] && (p->min_value != 0 || p->max_value != 0))
        problem = "a row without texts is a spacer and has range 0..0";
    } else {
      problem = "kind " + std::to_string(p->kind) + " is neither 1 (heading) nor 2 (value)";
    }
    if (!problem.empty()) {
      fail("parameters", where + (p->name ? quoted(p->name, " ") : "") + ": " + problem);
      ++bad;
    }
  }
  if (bad == 0) pass("parameters", std::to_string(mi.parameter_count) + " rows consistent");
  // Rows with problems are reported, but they do not stop the run as long as the array exists.
  return bad == 0 || mi.parameter_count == 0 || mi.parameters;
}

void Validation::checkLifecycle() {
  // A fresh machine: values allocated and at the defaults, host left alone.
  {
    // CreateMachine is called directly, not through MachineInstance, so the state is seen before
    // any host binding or Prepare.
    pi::CMachineInterface* m = module_->createFunction()();
    if (!m) {
      fail("lifecycle", "CreateMachine returned null");
      return;
    }
    bool host_null = m->host == nullptr;
    bool values_ok = info_->parameter_count == 0 || m->values != nullptr;
    std::string wrong;
    // Only the first row that is off its default goes into the message, and values is read only
    // when it is not null.
    if (values_ok)
      for (int i : valueRows())
        if (m->values[i] != row(i).default_value && wrong.empty())
          wrong = quoted(row(i).name) + " starts at " + std::to_string(m->values[i]) + ", its default is " +
                  std::to_string(row(i).default_value);
    module_->destroy(m);
    expect(values_ok && wrong.empty() && host_null, "fresh machine", "values at the defaults, host not set",
           !values_ok   ? "values is null"
           : !host_null ? "CreateMachine wrote host"
                        : wrong);
  }
  // Each of the 100 rounds uses a different rate (44100 to 44199) and noise seed, and its instance
  // is deleted at the end of the iteration.
  for (int i = 0; i < 100; ++i) {
    auto m = make(44100 + i, true);
    m->setDefaults();
    Stereo s = signals::noise(64, 1000.0f, static_cast<uint64_t>(i) + 1);
    m->process(s.left.data(), s.right.data(), 64);
  }
  pass("lifecycle", "100 create, prepare, process, delete cycles");
  {
    pi::CMachineInterface* m = module_->createFunction()();
    // These cover deleting a raw machine that never got a host, and a bound instance that was
    // never prepared, which is deleted when `bound` leaves the scope.
    module_->destroy(m);  // never bound, never prepared
    auto bound = make(44100, false);
  }
  pass("lifecycle", "machines deleted before binding and before Prepare");
  if (auto del = module_->deleteFunction()) {
    // Runs only when the module exports DeleteMachine.
    del(nullptr);
    pass("lifecycle", "DeleteMachine(null) does nothing");
  }
}

void Validation::checkZeroCount() {
  auto m = make();
  m->setDefaults();
  // The warm-up leaves state in the machine, and a held note on a generator, so a zero-length call
  // has something it could write out.
  if (generator_) m->trackEvent(0, 60);
  Stereo warm = signals::noise(512, 8000.0f);
  m->process(warm.left.data(), warm.right.data(), 512);
  float left[16], right[16];
  // The distinct sentinels 1234.5 to 1249.5 reveal any write, even one of a plausible sample
  // value.
  for (int i = 0; i < 16; ++i) left[i] = right[i] = 1234.5f + i;
  m->process(left, right, 0);
  bool same = true;
  for (int i = 0; i < 16; ++i) same = same && left[i] == 1234.5f + i && right[i] == 1234.5f + i;
  expect(same, "sample_count 0", "the buffers are left untouched", "Process with 0 samples wrote the buffers");
}

void Validation::checkStimuli(int rate, size_t rate_index) {
  const std::string check = "stimuli at " + std::to_string(rate) + " Hz";
  // One instance and one driver run all the phases in order, so state carries from one stimulus
  // into the next.
  auto m = make(rate);
  Driver d(*m);
  const size_t n = static_cast<size_t>(rate);
  // Each rate gets its own block-size seed, so different rates see different random sizes.
  BlockSizer sizer = mixedBlocks(opt_.seed + rate_index);
  BlockReport values_report, clean_report;
  int phase_note = 40;

  struct Phase {
    const char* name;
    Stereo signal;
    bool subnormals;
  };
  Stereo tiny(n / 2);
  // Alternating ±kTiny keeps the input at the bottom of the normal float range with both signs.
  for (size_t i = 0; i < tiny.size(); ++i) tiny.left[i] = tiny.right[i] = (i & 1) ? -kTiny : kTiny;
  std::vector<Phase> phases;
  // With n samples per second the phases are: 0.25 s silence, 0.5 s impulse, 0.5 s full-scale DC,
  // 1 s noise, 0.5 s square at 441 Hz, 0.5 s tiny values, then 1 + 9 s of silence. Those last two
  // make up the ten seconds named in the messages.
  phases.push_back({"silence", signals::silence(n / 4), true});
  phases.push_back({"impulse", signals::impulse(n / 2), true});
  phases.push_back({"DC", signals::dc(n / 2, 32767.0f), true});
  phases.push_back({"noise", signals::noise(n, 32767.0f, opt_.seed + 7), true});
  phases.push_back({"square", signals::square(n / 2, 441.0, rate, 32767.0f), true});
  // Subnormal checks are off for the tiny values and for the second after them, where such values
  // come from the input itself.
  phases.push_back({"tiny values", std::move(tiny), false});
  // The first second after the tiny values lets a machine flush what it holds.
  phases.push_back({"silence after tiny values", signals::silence(n), false});
  phases.push_back({"ten seconds of silence", signals::silence(9 * n), true});

  bool first_silence_exact = true;
  std::string why;
  bool ok = true;
  for (size_t p = 0; p < phases.size(); ++p) {
    Phase& ph = phases[p];
    bool sent = false;
    if (generator_) {
      // Notes in the sounding phases, released before the silences.
      bool sounding = p >= 1 && p <= 5;
      int note = phase_note + static_cast<int>(p) * 5;
      d.on_line = [&, note, sounding](long) {
        if (sent) return;
        sent = true;
        for (int t = 0; t < 4; ++t) m->trackEvent(t, sounding ? note + 3 * t : pi::kNoteOff);
      };
    }
    BlockReport r;
    d.render(ph.signal, sizer, &r, checks(ph.subnormals));
    std::string w;
    if (!judge(r, ph.subnormals, &w)) {
      // Only the first failing phase is named in the message.
      if (ok) why = std::string(ph.name) + ": " + w;
      ok = false;
    }
    // Only effects are held to exact silence in the first phase; a generator gets note-offs there.
    if (p == 0 && !generator_)
      first_silence_exact = analysis::peak(ph.signal.left) == 0.0 && analysis::peak(ph.signal.right) == 0.0;
  }
  expect(ok, check,
         "silence, impulse, DC, noise, square, tiny values, ten seconds of silence: finite, bounded, no subnormals",
         why);
  if (!generator_)
    expect(first_silence_exact, check, "silence into a fresh machine gives exact silence",
           "silence into a fresh machine gave sound");
  if (generator_) return;

  // The tail must die away to exact silence.
  const size_t limit = static_cast<size_t>(opt_.tail_limit_seconds * rate);
  size_t zeros = 0, fed = 0;
  double last_peak = 0.0;
  BlockReport tail;
  while (zeros < n && fed < limit) {
    Stereo s = signals::silence(8192);
    d.render(s, fixedBlocks(4096), &tail, checks(true));
    for (size_t i = 0; i < s.size(); ++i) {
      if (s.left[i] == 0.0f && s.right[i] == 0.0f)
        ++zeros;
      else
        zeros = 0, last_peak = std::max(std::fabs(s.left[i]), std::fabs(s.right[i]));
    }
    fed += s.size();
  }
  std::string tail_why;
  if (!judge(tail, true, &tail_why)) fail(check, "while the tail died away: " + tail_why);
  // The time reported is when the final run of zeros began, rounded up to 0.1 s, plus the 10 s of
  // silence already fed. With fed 65536 and zeros 44100 at 44100 Hz, 21436 samples are 0.49 s,
  // which rounds up to 0.5, giving 10.5 s.
  expect(zeros >= n, check,
         "silence in gives exact silence out " + fmt(std::ceil(10.0 * (fed - zeros) / rate) / 10.0 + 10.0) +
             " s after the stimuli",
         "still sounding after " + fmt(opt_.tail_limit_seconds + 10.0) + " s of silence (last |sample| " +
             fmt(last_peak) + ")");
}

void Validation::checkParameters() {
  const std::vector<int> rows = valueRows();
  const int rate = 44100;
  const size_t n = rate / 2;
  // Each render uses a new driver on the given instance. The input is n/4 samples of impulse, n/2
  // of full-scale noise and n/2 of silence (5512, 11025 and 11025 at 44100 Hz), rendered in mixed
  // block sizes drawn from the shared generator.
  auto render = [&](MachineInstance& m, std::string* why) {
    Driver d(m);
    d.on_line = notesAtStart(m);
    Stereo s = signals::impulse(n / 4);
    s.append(signals::noise(n / 2, 32767.0f, random_.next()));
    s.append(signals::silence(n / 2));
    BlockReport r;
    d.render(s, mixedBlocks(random_.next()), &r, checks());
    return judge(r, true, why);
  };
  // Each row alone at its minimum, maximum, default and two random values.
  int failures = 0;
  for (int i : rows) {
    const pi::ParameterInfo& p = row(i);
    // Five values per row: the minimum, the maximum, the default and two random values in range.
    for (int32_t v : {p.min_value, p.max_value, p.default_value, random_.integer(p.min_value, p.max_value),
                      random_.integer(p.min_value, p.max_value)}) {
      auto m = make(rate);
      m->setDefaults();
      m->setParameter(i, v);
      std::string why;
      // A set value must read back unchanged from values; a mismatch counts as a failure, but the
      // render still runs.
      if (m->value(i) != v) {
        fail("parameters", quoted(p.name) + " set to " + std::to_string(v) + " reads back " +
                               std::to_string(m->value(i)) + " in values");
        ++failures;
      }
      if (!render(*m, &why)) {
        fail("parameters", quoted(p.name) + " = " + std::to_string(v) + ": " + why);
        ++failures;
        // After the first render failure the row's remaining values are skipped, so one bad row
        // gives one render message.
        break;
      }
    }
  }
  if (failures == 0)
    pass("parameters", "every row at its minimum, maximum, default and random values: finite, no subnormals");
  // All rows at their bounds at once.
  failures = 0;
  for (int round = 0; round < 8; ++round) {
    auto m = make(rate);
    for (int i : rows) {
      // Round 0 sets every row to its minimum, round 1 every row to its maximum, and rounds 2 to 7
      // choose per row at random. The instance is not reset to its defaults first, so rows outside
      // valueRows keep the values it was created with.
      bool high = round == 0 ? false : round == 1 ? true : (random_.next() & 1);
      m->setParameter(i, high ? row(i).max_value : row(i).min_value);
    }
    std::string why;
    if (!render(*m, &why)) {
      fail("parameters", "all rows at their bounds (round " + std::to_string(round) + "): " + why);
      ++failures;
      break;
    }
  }
  if (failures == 0) pass("parameters", "all rows at their bounds at once: finite, no subnormals");
  // Changes between sub-blocks.
  failures = 0;
  for (int every : {1, 10, 100, 1000}) {
    auto m = make(rate);
    m->setDefaults();
    Driver d(*m);
    d.on_line = notesAtStart(*m);
    Stereo s = signals::noise(n, 32767.0f, random_.next());
    BlockReport r;
    // Between blocks of `every` samples the callback moves one random row to a random value in its
    // range.
    d.render(s, fixedBlocks(every), &r, checks(), [&](size_t) {
      if (rows.empty()) return;
      int i = rows[random_.next() % rows.size()];
      m->setParameter(i, random_.integer(row(i).min_value, row(i).max_value));
    });
    std::string why;
    if (!judge(r, true, &why)) {
      fail("parameters", "random changes every " + std::to_string(every) + " samples: " + why);
      ++failures;
    }
  }
  if (failures == 0) pass("parameters", "random changes every 1, 10, 100 and 1000 samples: finite, no subnormals");
}

void Validation::checkBlockInvariance() {
  // An exempt machine skips the whole comparison and only notes the reason.
  if (opt_.block_dependent) {
    info("block sizes",
         "the machine updates once per block by design: block-size invariance not checked" +
             (opt_.block_dependent_reason.empty() ? std::string() : " (" + opt_.block_dependent_reason + ")"));
    return;
  }
  const std::vector<int> rows = valueRows();
  const int rate = 44100;
  double worst = 0.0;
  std::string where;
  // There are three parameter sets, the defaults and then two random ones, and the worst
  // difference over all of them is reported.
  for (int set = 0; set < 3; ++set) {
    std::vector<int32_t> values;
    for (int i : rows)
      values.push_back(set == 0 ? row(i).default_value : random_.integer(row(i).min_value, row(i).max_value));
    Stereo input = signals::impulse(rate / 8);
    input.append(signals::noise(rate / 2, 20000.0f, random_.next()));
    input.append(signals::silence(rate / 2));
    // Each render starts a fresh instance with the same values and its own copy of the same input,
    // so any difference comes from the block sizes alone. For generators a note starts every 8
    // lines on tracks 0 to 3 in turn and stops 5 lines later.
    auto renderWith = [&](const BlockSizer& sizer) {
      auto m = make(rate);
      m->setDefaults();
      for (size_t k = 0; k < rows.size(); ++k) m->setParameter(rows[k], values[k]);
      Driver d(*m);
      if (generator_)
        d.on_line = [&m](long line) {
          if (line % 8 == 0) m->trackEvent(static_cast<int>(line / 8) % 4, 36 + static_cast<int>(line % 48));
          if (line % 8 == 5) m->trackEvent(static_cast<int>(line / 8) % 4, pi::kNoteOff);
        };
      Stereo s = input;
      BlockReport r;
      // Subnormals are not judged here; the report only goes into the real-time totals.
      d.render(s, sizer, &r, checks(false));
      realtime_.merge(r);
      return s;
    };
    Stereo reference = renderWith(wholeLines());
    // Differences are taken relative to the reference's left peak, with a floor of 1. A peak of
    // 20000 therefore lets samples differ by at most 0.02 under the 1e-6 limit.
    double scale = std::max(1.0, analysis::peak(reference.left));
    for (int b : kBlockSizes) {
      Stereo s = renderWith(fixedBlocks(b));
      for (size_t i = 0; i < s.size(); ++i) {
        double diff = std::max(std::fabs(s.left[i] - reference.left[i]), std::fabs(s.right[i] - reference.right[i]));
        if (diff / scale > worst) {
          worst = diff / scale;
          where = "blocks of " + std::to_string(b) + ", sample " + std::to_string(i);
        }
      }
    }
    Stereo s = renderWith(randomBlocks(random_.next()));
    for (size_t i = 0; i < s.size(); ++i) {
      double diff = std::max(std::fabs(s.left[i] - reference.left[i]), std::fabs(s.right[i] - reference.right[i]));
      if (diff / scale > worst) {
        worst = diff / scale;
        where = "random blocks, sample " + std::to_string(i);
      }
    }
  }
  expect(worst <= 1e-6, "block sizes", "blocks of 1 to 4096 and random sizes give the output of one block per line",
         "output depends on the block size: relative difference " + fmt(worst) + " (" + where + ")");
}

void Validation::checkDescribe() {
  auto m = make();
  m->setDefaults();
  int answered = 0, problems = 0;
  // New rows stop after five problems, but the row in progress finishes all its values, so the
  // total can pass five.
  for (int i = 0; i < info_->parameter_count && problems < 5; ++i) {
    const pi::ParameterInfo& p = row(i);
    std::vector<int32_t> vs{p.min_value, p.max_value, p.default_value};
    for (int k = 0; k < 3; ++k) vs.push_back(random_.integer(p.min_value, p.max_value));
    for (int32_t v : vs) {
      m->setParameter(i, v);
      char buffer[256];
      // The buffer is filled with 0xA5 first, so a false answer that still wrote something can be
      // told apart from one that did not.
      std::memset(buffer, 0xA5, sizeof buffer);
      bool ok = m->machine()->DescribeParameter(buffer, i, v);
      std::string where = quoted(p.name) + " at " + std::to_string(v);
      if (ok) {
        ++answered;
        const void* nul = std::memchr(buffer, 0, sizeof buffer);
        size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - buffer) : sizeof buffer;
        if (!nul) {
          fail("DescribeParameter", where + ": no NUL within 256 bytes");
          ++problems;
        } else if (len >= 64) {
          fail("DescribeParameter", where + ": text of " + std::to_string(len) + " characters is not short");
          ++problems;
        }
      } else {
        bool untouched = true;
        for (unsigned char c : buffer) untouched = untouched && c == 0xA5;
        if (!untouched) {
          fail("DescribeParameter", where + ": answered false but wrote the buffer");
          ++problems;
        }
      }
    }
    // The default is restored, so each row is described while the others sit at their defaults.
    m->setParameter(i, p.default_value);
  }
  if (problems == 0)
    pass("DescribeParameter",
         std::to_string(answered) + " texts short and NUL-terminated; the buffer untouched whenever it answered false");
}

void Validation::checkEvents() {
  // Every track, every note byte (120 = off), random instrument, command and argument.
  auto m = make();
  m->setDefaults();
  Driver d(*m);
  long event_count = 0;
  d.on_line = [&](long line) {
    for (int t = 0; t < pi::kTrackCount; ++t) {
      // The note steps by 7 per line. Because 7 is coprime to 256, each track meets every byte
      // over 256 lines, including 120 (off) and the bytes above it. Instrument, command and
      // argument are random bytes.
      int note = static_cast<int>((line * 7 + t * 13) % 256);
      m->trackEvent(t, note, random_.integer(0, 255), random_.integer(0, 255), random_.integer(0, 255));
      ++event_count;
    }
  };
  Stereo s = signals::noise(44100 * 3, 16000.0f, random_.next());
  BlockReport r;
  d.render(s, mixedBlocks(random_.next()), &r, checks());
  std::string why;
  expect(judge(r, true, &why), "track events",
         std::to_string(event_count) + " events on all 64 tracks, notes 0..255, random commands: finite, no subnormals",
         why);
}

void Validation::checkGenerator() {
  const int rate = 44100;
  // Note-off without note-on.
  {
    auto m = make(rate);
    m->setDefaults();
    Driver d(*m);
    d.on_line = [&](long line) {
      if (line == 0)
        for (int t = 0; t < pi::kTrackCount; ++t) m->trackEvent(t, pi::kNoteOff);
    };
    Stereo s = signals::noise(rate / 2, 10000.0f);
    BlockReport r;
    d.render(s, mixedBlocks(random_.next()), &r, checks());
    std::string why;
    bool ok = judge(r, true, &why);
    double p = std::max(analysis::peak(s.left), analysis::peak(s.right));
    expect(ok && p < 1.0, "generator", "note-off without note-on: silence",
           ok ? "note-off without note-on gave sound (peak " + fmt(p) + ")" : why);
  }
  // A note flood on all 64 tracks, then StopAll.
  auto flood = [&](MachineInstance& m, uint64_t seed) {
    // On each line every track has a one-in-three chance of a random note from 0 to 119, over one
    // second. The generator is local, so a seed reproduces the flood.
    Random r(seed);
    Driver d(m);
    d.on_line = [&](long) {
      for (int t = 0; t < pi::kTrackCount; ++t)
        if (r.next() % 3 == 0) m.trackEvent(t, r.integer(0, 119));
    };
    Stereo s = signals::silence(rate);
    BlockReport rep;
    d.render(s, mixedBlocks(seed), &rep, checks());
    return rep;
  };
  auto phrase = [&](MachineInstance& m) {
    Driver d(m);
    d.on_line = [&](long line) {
      // Tracks 0 to 7 take turns with a note every 4 lines, each stopped 2 lines later. The render
      // uses fixed 256-sample blocks, so two machines receive identical calls.
      if (line % 4 == 0) m.trackEvent(static_cast<int>(line / 4) % 8, 48 + static_cast<int>(line % 24));
      if (line % 4 == 2) m.trackEvent(static_cast<int>(line / 4) % 8, pi::kNoteOff);
    };
    Stereo s = signals::silence(rate);
    BlockReport rep;
    d.render(s, fixedBlocks(256), &rep, checks());
    realtime_.merge(rep);
    return s;
  };
  auto m = make(rate);
  m->setDefaults();
  BlockReport rep = flood(*m, random_.next());
  std::string why;
  bool flood_ok = judge(rep, true, &why);
  double flood_peak = 0.0;
  // StopAll is sent directly, outside any render, before the half second of silence.
  m->stopAll();
  {
    Driver d(*m);
    Stereo s = signals::silence(rate / 2);
    BlockReport r2;
    d.render(s, fixedBlocks(256), &r2, checks());
    judge(r2, true, nullptr);
    // The peak is measured from sample 256 onward, which gives the first block time to fade after
    // StopAll.
    flood_peak = std::max(analysis::peak(s.left, 256), analysis::peak(s.right, 256));
  }
  expect(flood_ok, "generator", "note flood on all 64 tracks: finite, no subnormals", why);
  expect(flood_peak < 1.0, "generator", "StopAll silences every voice",
         "still sounding after StopAll (peak " + fmt(flood_peak) + " after the first block)");
  Stereo after = phrase(*m);
  auto fresh = make(rate);
  fresh->setDefaults();
  // The same phrase on a fresh machine is the reference; the flooded machine may differ from it by
  // at most 0.5 per sample.
  Stereo clean = phrase(*fresh);
  double diff = 0.0;
  for (size_t i = 0; i < after.size(); ++i)
    diff = std::max({diff, std::fabs(static_cast<double>(after.left[i]) - clean.left[i]),
                     std::fabs(static_cast<double>(after.right[i]) - clean.right[i])});
  expect(diff <= 0.5, "generator", "after StopAll the machine plays like a fresh one",
         "after StopAll the output differs from a fresh machine's by up to " + fmt(diff));
}

void Validation::checkState() {
  auto a = make();
  a->setDefaults();
  // Random values make the saved state differ from a machine left at its defaults.
  for (int i : valueRows()) a->setParameter(i, random_.integer(row(i).min_value, row(i).max_value));
  const int32_t size = a->machine()->StateSize();
  if (size < 0) {
    fail("state", "StateSize is negative (" + std::to_string(size) + ")");
    return;
  }
  // A size of zero means the machine keeps everything in its parameter values, so there is nothing
  // more to compare.
  if (size == 0) {
    pass("state", "no state beyond the parameter values (StateSize 0)");
    return;
  }
  std::vector<uint8_t> saved = a->saveState();
  auto b = make();
  // b gets a's parameter values before the load, so only the state block can make the two machines
  // differ.
  for (int i : valueRows()) b->setParameter(i, a->value(i));
  b->loadState(saved);
  std::vector<uint8_t> again = b->saveState();
  expect(again == saved, "state",
         "save, load into a new machine, save gives the same " + std::to_string(size) + " bytes",
         "the second save differs from the first");
  auto sound = [&](MachineInstance& m) {
    Driver d(m);
    d.on_line = notesAtStart(m);
    Stereo s = signals::noise(22050, 10000.0f, 99);
    BlockReport r;
    d.render(s, fixedBlocks(256), &r, checks());
    realtime_.merge(r);
    return s;
  };
  // Both machines render the same noise (seed 99) with the same notes in the same blocks, so their
  // outputs must match bit for bit.
  Stereo sa = sound(*a), sb = sound(*b);
  expect(sa.left == sb.left && sa.right == sb.right, "state", "the loaded machine sounds the same",
         "the loaded machine sounds different");
  // Damaged blocks: refused through ShowMessage, machine still usable.
  Random r(opt_.seed + 3);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
  damaged.push_back({"an empty (all zero) block", std::vector<uint8_t>(saved.size(), 0)});
  std::vector<uint8_t> truncated = saved;
  // Zeroes the second half of the block and keeps its size; a one-byte block becomes all zero.
  std::fill(truncated.begin() + static_cast<long>(truncated.size() / 2), truncated.end(), 0);
  damaged.push_back({"a truncated block", truncated});
  std::vector<uint8_t> noise(saved.size());
  for (auto& byte : noise) byte = static_cast<uint8_t>(r.next());
  damaged.push_back({"a random block", noise});
  for (auto& [what, data] : damaged) {
    auto m = make();
    m->setDefaults();
    // A refusal is recognised by the host's message list growing during loadState.
    size_t messages = m->host().messages.size();
    m->loadState(data);
    bool refused = m->host().messages.size() > messages;
    Driver d(*m);
    d.on_line = notesAtStart(*m);
    Stereo s = signals::noise(22050, 10000.0f, 5);
    BlockReport rep;
    d.render(s, fixedBlocks(256), &rep, checks());
    std::string why;
    bool ok = judge(rep, true, &why);
    expect(refused && ok, "state", what + " is refused with a message and the machine stays usable",
           !refused ? what + " was taken without a message" : what + ": " + why);
  }
}

void Validation::checkTwoMachines() {
  const std::vector<int> rows = valueRows();
  auto a = make(), b = make(), c = make();
  for (auto* m : {a.get(), b.get(), c.get()}) m->setDefaults();
  for (int i : rows) a->setParameter(i, random_.integer(row(i).min_value, row(i).max_value));
  // a differs from b and c in its note offset, parameters and input. A static shared in the module
  // would therefore carry a's activity into b.
  auto events = [this](MachineInstance& m, int offset) {
    return [&m, offset, this](long line) {
      if (!generator_) return;
      if (line % 4 == 0) m.trackEvent(static_cast<int>(line / 4) % 4, 40 + offset + static_cast<int>(line % 30));
    };
  };
  Driver da(*a), db(*b), dc(*c);
  da.on_line = events(*a, 7);
  db.on_line = events(*b, 0);
  dc.on_line = events(*c, 0);
  Stereo input = signals::noise(44100, 20000.0f, 4242);
  // a gets a 300 Hz square at another level than b's noise.
  Stereo other = signals::square(44100, 300.0, 44100, 30000.0f);
  Stereo out_b(0), out_c = input;
  // a and b interleaved block by block, c alone afterwards.
  for (size_t at = 0; at < input.size(); at += 256) {
    size_t n = std::min<size_t>(256, input.size() - at);
    Stereo xa(n), xb(n);
    std::copy_n(other.left.begin() + static_cast<long>(at), n, xa.left.begin());
    std::copy_n(other.right.begin() + static_cast<long>(at), n, xa.right.begin());
    std::copy_n(input.left.begin() + static_cast<long>(at), n, xb.left.begin());
    std::copy_n(input.right.begin() + static_cast<long>(at), n, xb.right.begin());
    da.render(xa, fixedBlocks(256));
    db.render(xb, fixedBlocks(256));
    out_b.append(xb);
  }
  dc.render(out_c, fixedBlocks(256));
  expect(out_b.left == out_c.left && out_b.right == out_c.right, "two machines",
         "a machine interleaved with another of the same module gives the output it gives alone",
         "machines of one module interfere: interleaved output differs from the same machine alone");
}

void Validation::checkRealtime() {
  const char* method = allocationCountingMethod();
  // Without counting the check still runs on whatever the reports hold, and the method shows as
  // untracked.
  if (!*method) {
    info("real time", "allocation counting is not available in this build");
  }
  std::ostringstream s;
  // Only renders whose reports reached realtime_ through judge or merge are counted here.
  s << realtime_.blocks << " Process calls";
  std::ostringstream bad;
  bad << realtime_.allocations << " allocations or frees, " << realtime_.locks << " locks and " << realtime_.host_calls
      << " host calls inside Process; first: " << realtime_.first_problem;
  expect(realtime_.realtimeOk(), "real time",
         s.str() + " made no allocation, no free, no lock and no host call (" + (*method ? method : "untracked") + ")",
         bad.str());
}

}  // namespace

ValidateSummary validateMachine(const std::string& path, const ValidateOptions& options, std::ostream& out) {
  Validation v(path, options, out);
  ValidateSummary s;
  // An exception from any check ends the run here and counts as one failure.
  try {
    s = v.run();
  } catch (const std::exception& e) {
    out << "FAIL validator: " << e.what() << "\n";
    s.failed += 1;
  }
  out << (s.failed ? "FAILED: " : "PASSED: ") << s.passed << " passed, " << s.failed << " failed, " << s.info
      << " notes\n";
  return s;
}

}  // namespace velk::host
