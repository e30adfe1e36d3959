// The framework on its own: scales, declarations, the Plugin hooks and the
// number hygiene, with a small machine of the test's own and our host.
#include "framework/plugin/declaration.h"
#include "framework/plugin/helpers.h"
#include "dsp/flush.h"
#include "framework/plugin/plugin.h"
#include "framework/plugin/scale.h"

#include "host/machine_module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace pi = velk::plugin_interface;
namespace plugin = velk::plugin;
namespace helpers = velk::helpers;
namespace dsp = velk::dsp;
using velk::host::HostContext;

namespace {

// ---------------------------------------------------------------- scales

struct ScaleCase {
  // Printed with every failure so a broken case can be told apart.
  const char* name;
  double minimum, maximum;  // real values at positions 0 and 65535
  // Picks which of the two scales built from the same bounds is checked. Exponential cases need a
  // positive minimum, because the expected values use the ratio maximum/minimum.
  bool exponential;
};

class ScaleRoundTrip : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleRoundTrip, PositionsAndRealValuesRoundTrip) {
  const ScaleCase c = GetParam();
  plugin::Linear linear(c.minimum, c.maximum, 65535);
  plugin::Exponential exponential(c.minimum, c.maximum, 65535);
  // Both scales are built every time and one is picked through a base reference, so apply and
  // apply_inverse are called through the Scale interface.
  const plugin::Scale& s = c.exponential ? static_cast<const plugin::Scale&>(exponential) : linear;
  EXPECT_EQ(s.maximum, 65535);
  // The tolerance grows with the maximum: 1e-12 for 0..1, 2e-8 for 20..20000.
  EXPECT_NEAR(s.apply(0), c.minimum, 1e-12 * c.maximum);
  EXPECT_NEAR(s.apply(65535), c.maximum, 1e-12 * c.maximum);
  // Both ends, a nearby position at each end, and the two whole positions around the middle,
  // 32767.5.
  for (double x : {0.0, 1.0, 17.0, 1000.0, 32767.0, 32768.0, 65534.0, 65535.0})
    EXPECT_NEAR(s.apply_inverse(s.apply(x)), x, 1e-6) << c.name << " at " << x;
  for (double f : {0.0, 0.1, 0.5, 0.9, 1.0}) {
    // A real value a fraction of the way along the scale's own measure.
    const double y =
        c.exponential ? c.minimum * std::pow(c.maximum / c.minimum, f) : c.minimum + f * (c.maximum - c.minimum);
    // A fraction f of the way lands at position f * 65535. For example, f = 0.5 in 20..20000 is
    // sqrt(20 * 20000) ≈ 632.46, which must map to 32767.5.
    EXPECT_NEAR(s.apply_inverse(y), f * 65535.0, 1e-6) << c.name;
    EXPECT_NEAR(s.apply(s.apply_inverse(y)), y, 1e-9 * std::fabs(c.maximum)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaleRoundTrip,
                         ::testing::Values(ScaleCase{"linear 0..1", 0.0, 1.0, false},
                                           ScaleCase{"linear 0.01..pi/3", 0.01, M_PI / 3, false},
                                           ScaleCase{"linear -5..5", -5.0, 5.0, false},
                                           ScaleCase{"exponential 20..20000", 20.0, 20000.0, true},
                                           ScaleCase{"exponential 0.125..8", 0.125, 8.0, true},
                                           ScaleCase{"exponential 15pi..22050pi", 15 * M_PI, 22050 * M_PI, true}));

TEST(Scale, ExponentialStepsByAConstantFactorLinearByAConstantAmount) {
  plugin::Exponential e(20.0, 20000.0, 65535);
  plugin::Linear l(-1.0, 3.0, 65535);
  // The ratio maximum/minimum is 1000, spread over 65535 steps.
  const double factor = std::pow(1000.0, 1.0 / 65535.0);
  for (double x : {0.0, 100.0, 40000.0, 65534.0}) {
    EXPECT_NEAR(e.apply(x + 1) / e.apply(x), factor, 1e-12);
    // The span 3 - (-1) = 4, divided evenly over 65535 steps.
    EXPECT_NEAR(l.apply(x + 1) - l.apply(x), 4.0 / 65535.0, 1e-12);
  }
  EXPECT_NEAR(e.apply(65535.0 / 2), std::sqrt(20.0 * 20000.0), 1e-9);  // the geometric middle
}

TEST(Scale, DiscreteIsTheIdentity) {
  plugin::Discrete d(3);
  EXPECT_EQ(d.maximum, 3);
  for (double x : {0.0, 1.0, 2.0, 3.0}) {
    // A discrete scale maps a position straight to the same value in both directions.
    EXPECT_EQ(d.apply(x), x);
    EXPECT_EQ(d.apply_inverse(x), x);
  }
}

TEST(Scale, ExponentialOfZeroIsMinusInfinity) {
  plugin::Exponential e(0.5, 2.0, 65535);
  // Zero lies below any positive minimum, and the inverse returns -inf rather than a clamped
  // position.
  EXPECT_EQ(e.apply_inverse(0.0), -std::numeric_limits<double>::infinity());
}

// ---------------------------------------------------------------- declarations

enum class Kind { kDiscrete, kLinear, kExponential };

struct DefaultCase {
  const char* what;
  Kind kind;
  // The real bounds and default for linear and exponential rows. Discrete rows use only maximum
  // and default, cast to int32.
  double minimum, maximum, default_value;
  int32_t expected_position;
};

class DefaultPosition : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultPosition, FollowsTheRules) {
  const DefaultCase c = GetParam();
  // Value-initialised, so scale starts null and the ASSERT_NE below proves the helper set it.
  plugin::Parameter p{};
  switch (c.kind) {
    case Kind::kDiscrete:
      plugin::discrete(p, "row", static_cast<int32_t>(c.maximum), static_cast<int32_t>(c.default_value));
      break;
    case Kind::kLinear:
      plugin::linear(p, "row", c.minimum, c.maximum, c.default_value);
      break;
    case Kind::kExponential:
      plugin::exponential(p, "row", c.minimum, c.maximum, c.default_value);
      break;
  }
  EXPECT_EQ(p.row.default_value, c.expected_position) << c.what;
  EXPECT_STREQ(p.row.name, "row");
  EXPECT_STREQ(p.row.description, "row");
  EXPECT_EQ(p.row.min_value, 0);
  // Continuous rows always span 65535 positions; a discrete row spans its own maximum.
  EXPECT_EQ(p.row.max_value, c.kind == Kind::kDiscrete ? static_cast<int32_t>(c.maximum) : 65535);
  EXPECT_EQ(p.row.kind, pi::kParameterValue);
  ASSERT_NE(p.scale, nullptr);
  // The scale attached to the row covers the same position range the host sees.
  EXPECT_EQ(p.scale->maximum, p.row.max_value);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DefaultPosition,
    ::testing::Values(
        DefaultCase{"exponential default 0 is position 0", Kind::kExponential, 2 * M_PI / 1e4, 2 * M_PI * 840, 0.0, 0},
        DefaultCase{"exponential default at its minimum", Kind::kExponential, 20.0, 20000.0, 20.0, 0},
        DefaultCase{"exponential default below its minimum", Kind::kExponential, 20.0, 20000.0, 5.0, 0},
        DefaultCase{"exponential default at its maximum", Kind::kExponential, 15 * M_PI, 22050 * M_PI, 22050 * M_PI,
                    65535},
        DefaultCase{"exponential default in the geometric middle", Kind::kExponential, 0.125, 8.0, 1.0, 32767},
        DefaultCase{"linear default at its maximum", Kind::kLinear, 0.0, 1.0, 1.0, 65535},
        DefaultCase{"linear default beyond its maximum", Kind::kLinear, 0.0, 1.0, 7.5, 65535},
        DefaultCase{"linear default below its minimum", Kind::kLinear, 0.01, 1.0, -3.0, 0},
        DefaultCase{"linear default truncated toward zero", Kind::kLinear, 0.0, 1.0, 0.5, 32767},
        DefaultCase{"linear default at a whole position", Kind::kLinear, 0.0, 65535.0, 1234.0, 1234},
        DefaultCase{"discrete default", Kind::kDiscrete, 0, 3, 2, 2},
        DefaultCase{"discrete default beyond its maximum", Kind::kDiscrete, 0, 1, 4, 1}));

// One row of each kind. Its defaults become positions 1, 16383 and 32767, which later tests rely
// on.
void declareThree(plugin::Parameter* p) {
  plugin::discrete(p[0], "mode", 2, 1);
  plugin::linear(p[1], "depth", 0.0, 1.0, 0.25);
  plugin::exponential(p[2], "rate", 1.0, 100.0, 10.0);
}

// Counts declare calls, to show build runs the declaration only once.
int g_declared = 0;
void countingDeclare(plugin::Parameter* p) {
  ++g_declared;
  declareThree(p);
}

TEST(Declaration, BuildsTheRecordOnceAndPointsIntoOneArray) {
  // Static, so the built record outlives the test like a real declaration.
  static plugin::Declaration<3> d;
  g_declared = 0;
  const pi::MachineInfo* info = d.build(pi::kMachineEffect, countingDeclare, "Long Name", "Short", "Someone", 2);
  EXPECT_EQ(d.build(pi::kMachineEffect, countingDeclare, "Long Name", "Short", "Someone", 2), info);
  EXPECT_EQ(g_declared, 1);
  EXPECT_EQ(info->interface_version, 11);
  EXPECT_EQ(info->machine_type, pi::kMachineEffect);
  EXPECT_EQ(info->parameter_count, 3);
  EXPECT_STREQ(info->name, "Long Name");
  EXPECT_STREQ(info->short_name, "Short");
  EXPECT_STREQ(info->author, "Someone");
  EXPECT_STREQ(info->command_label, "Help");
  EXPECT_EQ(info->columns, 2);
  for (int i = 0; i < 3; ++i) {
    // Each row pointer in the record points into the Declaration's own Parameter array.
    EXPECT_EQ(info->parameters[i], &d.parameters[i].row);
    // The scale pointer follows the six members the host reads.
    const auto* bytes = reinterpret_cast<const unsigned char*>(info->parameters[i]);
    const plugin::Scale* scale;
    // memcpy reads the pointer without an unaligned or type-punned load. It only matches if scale
    // sits right after the ParameterInfo with no gap.
    std::memcpy(&scale, bytes + sizeof(pi::ParameterInfo), sizeof scale);
    EXPECT_EQ(scale, d.parameters[i].scale);
    // parameter_of maps a record and an index back to the full Parameter, scale included.
    EXPECT_EQ(&plugin::parameter_of(info, i), &d.parameters[i]);
  }
  EXPECT_EQ(info->parameters[1]->default_value, 16383);  // 0.25 * 65535 = 16383.75
  EXPECT_EQ(info->parameters[2]->default_value, 32767);  // 10 is the geometric middle of 1..100
}

// ---------------------------------------------------------------- the Plugin

const pi::MachineInfo* probeInfo() {
  // Static, so every Probe and Bare shares one record and tests can compare pointers.
  static plugin::Declaration<3> d;
  return d.build(pi::kMachineEffect, declareThree, "Probe Machine", "Probe", "Someone", 1);
}

// Tracks live Probes so the slot-0 test can see that the destructor ran.
int g_probes_alive = 0;

// Records every hook; row 0 describes itself as a word, row 1 not at all,
// row 2 keeps the framework's description.
class Probe final : public plugin::Machine<Probe> {
 public:
  Probe() : Machine(probeInfo()) { ++g_probes_alive; }
  ~Probe() { --g_probes_alive; }

  // Keeps the call order so SetParameter's hook sequence can be checked.
  void on_parameter(const int& index) override { parameters.push_back(index); }
  // For row 1 it writes nothing, which DescribeParameter reports as false.
  void describe_value(std::ostream& out, const int& index) override {
    if (index == 0)
      out << (values[0] == 0 ? "off" : values[0] == 1 ? "on" : "both");
    else if (index == 2)
      Plugin::describe_value(out, index);
  }
  // Captures the rates as they stand when on_init runs, to show Prepare fills them first.
  void on_init() override { ++inits, init_rate = samples_per_second, init_lines = lines_per_second; }
  void on_sample_rate_changed() override { ++rate_changes; }
  void on_tempo_changed() override { ++tempo_changes; }
  void write_help(std::ostream& out) override { out << "probe help\nsecond line\n"; }

  std::vector<int> parameters;
  int inits = 0, rate_changes = 0, tempo_changes = 0;
  double init_rate = 0, init_lines = 0;
};

TEST(Plugin, StartsFromTheDefaultsInBothForms) {
  Probe p;
  EXPECT_EQ(p.info, probeInfo());
  EXPECT_EQ(p.values[0], 1);
  EXPECT_EQ(p.values[1], 16383);
  EXPECT_EQ(p.real_values[0], 1.0);
  // 16383/65535 is just under 0.25, and position 32767 gives 100^(32767/65535) ≈ 9.99965, hence
  // the tolerances.
  EXPECT_NEAR(p.real_values[1], 0.25, 1e-4);
  EXPECT_NEAR(p.real_values[2], 10.0, 1e-3);
  EXPECT_FALSE(p.initialized);
  // Before Prepare nothing has been read from a host.
  EXPECT_EQ(p.samples_per_second, 0.0);
  EXPECT_EQ(p.lines_per_second, 0.0);
}

TEST(Plugin, MembersFollowTheContractMembers) {
  Probe p;
  // The table pointer is the first word of the object. The record pointer is expected at the
  // fourth pointer-sized word and real_values at the fifth.
  const auto* base = reinterpret_cast<const unsigned char*>(static_cast<const pi::CMachineInterface*>(&p));
  const pi::MachineInfo* info;
  std::memcpy(&info, base + 3 * sizeof(void*), sizeof info);
  EXPECT_EQ(info, probeInfo());
  const double* real;
  std::memcpy(&real, base + 4 * sizeof(void*), sizeof real);
  EXPECT_EQ(real, p.real_values);
}

TEST(Plugin, HooksFireOnlyAfterPrepareAndOncePerTick) {
  HostContext host;
  host.sample_rate = 48000;
  host.beats_per_minute = 120;
  host.lines_per_beat = 4;
  Probe p;
  p.host = &host;
  // A poll before Prepare fills the fields silently.
  p.OnTick();
  host.sample_rate = 44100;
  host.beats_per_minute = 150;
  p.OnTick();
  // Two changes polled before Prepare fire no hook at all.
  EXPECT_EQ(p.rate_changes + p.tempo_changes + p.inits, 0);
  p.Prepare();
  EXPECT_EQ(p.inits, 1);
  EXPECT_EQ(p.init_rate, 44100.0);
  // lines per second = 150 * 4 / 60 = 10.
  EXPECT_DOUBLE_EQ(p.init_lines, 150.0 * 4 / 60);
  EXPECT_EQ(p.rate_changes + p.tempo_changes, 0);
  EXPECT_TRUE(p.initialized);
  EXPECT_DOUBLE_EQ(p.seconds_per_sample, 1.0 / 44100);

  p.OnTick();  // nothing changed
  EXPECT_EQ(p.rate_changes + p.tempo_changes, 0);

  host.sample_rate = 96000;
  p.OnTick();
  p.OnTick();
  // Two ticks after one change give one hook: hooks fire on a change, not on every tick.
  EXPECT_EQ(p.rate_changes, 1);
  EXPECT_EQ(p.samples_per_second, 96000.0);
  EXPECT_DOUBLE_EQ(p.seconds_per_sample, 1.0 / 96000);
  EXPECT_EQ(p.tempo_changes, 0);

  struct Tempo {
    int32_t bpm, lpb;
  };
  int expected = 0;
  for (Tempo t : {Tempo{90, 4}, Tempo{90, 6}, Tempo{133, 3}}) {  // one factor, the other, both
    host.beats_per_minute = t.bpm;
    host.lines_per_beat = t.lpb;
    p.OnTick();
    p.OnTick();
    // Products 360, 540 and 399 differ in turn, so each pair counts as exactly one tempo change.
    EXPECT_EQ(p.tempo_changes, ++expected) << t.bpm << " x " << t.lpb;
    EXPECT_EQ(p.beats_per_minute, t.bpm);
    EXPECT_EQ(p.lines_per_beat, t.lpb);
    EXPECT_DOUBLE_EQ(p.lines_per_second, t.bpm * t.lpb / 60.0);
  }
  EXPECT_EQ(p.rate_changes, 1);
  EXPECT_EQ(p.inits, 1);
}

TEST(Plugin, SetParameterKeepsBothFormsThenCallsTheHook) {
  HostContext host;
  Probe p;
  p.host = &host;
  p.Prepare();
  p.SetParameter(2, 65535);
  p.SetParameter(0, 2);
  p.SetParameter(1, 0);
  p.SetParameter(3, 5);  // no such row: ignored
  // Hooks run in the order of the calls. Index 3 equals the row count and reaches no hook.
  EXPECT_EQ(p.parameters, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(p.values[2], 65535);
  // Exponential row 1..100 at its top position.
  EXPECT_NEAR(p.real_values[2], 100.0, 1e-9);
  EXPECT_EQ(p.real_values[0], 2.0);
  EXPECT_EQ(p.real_values[1], 0.0);
}

TEST(Plugin, DescribeParameterWritesWhatDescribeValueWrites) {
  HostContext host;
  Probe p;
  p.host = &host;
  p.Prepare();
  char text[64];
  p.SetParameter(0, 0);
  ASSERT_TRUE(p.DescribeParameter(text, 0, 0));
  EXPECT_STREQ(text, "off");
  // The text follows the current value; the value argument is not consulted.
  p.SetParameter(0, 2);
  ASSERT_TRUE(p.DescribeParameter(text, 0, 0));
  EXPECT_STREQ(text, "both");
  // The framework's own description: the real value, six significant digits.
  p.SetParameter(2, 65535 / 2);
  ASSERT_TRUE(p.DescribeParameter(text, 2, 1));
  EXPECT_STREQ(text, "9.99965");  // 100^(32767/65535)
  // An empty description, and rows that do not exist, answer false and
  // leave the buffer alone.
  for (int32_t index : {1, 3, -1}) {
    std::memset(text, 'x', sizeof text);
    EXPECT_FALSE(p.DescribeParameter(text, index, 0)) << index;
    // Compares the whole buffer, not just up to a terminator, so no byte was written.
    EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, 'x')) << index;
  }
}

TEST(Plugin, CommandShowsTheHelpUnderShortNameAndLabel) {
  HostContext host;
  Probe p;
  p.host = &host;
  p.Prepare();
  p.OnCommand();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "probe help\nsecond line\n");
  // The caption joins the short name "Probe" and the label "Help" with " - ".
  EXPECT_EQ(host.messages[0].caption, "Probe - Help");
  EXPECT_EQ(host.messages[0].style, 0u);
}

// A machine that overrides no hook shows the framework's defaults.
class Bare final : public plugin::Machine<Bare> {
 public:
  // Shares the Probe record, so the only difference is the missing overrides.
  Bare() : Machine(probeInfo()) {}
};

TEST(Plugin, DefaultHelpAndDescriptions) {
  HostContext host;
  Bare b;
  b.host = &host;
  b.Prepare();
  b.OnCommand();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "no help available");
  char text[64];
  b.SetParameter(1, 65535);
  ASSERT_TRUE(b.DescribeParameter(text, 1, 0));
  // Default text for the linear row 0..1 at its top, and for the exponential row at its minimum 1.
  EXPECT_STREQ(text, "1");
  b.SetParameter(2, 0);
  ASSERT_TRUE(b.DescribeParameter(text, 2, 0));
  EXPECT_STREQ(text, "1");
}

TEST(Plugin, ExceptionCarriesItsMessage) {
  try {
    // Caught as std::runtime_error, so Exception must derive from it.
    throw plugin::Plugin::Exception("unknown response type");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "unknown response type");
  }
}

// Calls slot `slot` of a machine's table the way an outside host does: by
// position, with the object as the first argument.
template <class R, class... A>
R callSlot(pi::CMachineInterface* m, int slot, A... args) {
  void** table = *reinterpret_cast<void***>(m);
  // Casts the slot to a free function taking the object first, matching the table layout the test
  // expects.
  return reinterpret_cast<R (*)(pi::CMachineInterface*, A...)>(table[slot])(m, args...);
}

TEST(Plugin, AddedOperationsFollowSlotSeventeenInOrder) {
  HostContext host;
  auto* p = new Probe;
  pi::CMachineInterface* m = p;
  m->host = &host;
  callSlot<void>(m, 1);  // Prepare
  EXPECT_EQ(p->inits, 1);
  callSlot<void>(m, 3, int32_t{2}, int32_t{7});  // SetParameter
  EXPECT_EQ(p->values[2], 7);
  const int index = 1;
  // The hooks take const int&, so a pointer to the index is passed by position.
  callSlot<void>(m, 18, &index);  // on_parameter
  EXPECT_EQ(p->parameters.back(), 1);
  std::ostringstream out;
  const int zero = 0;
  callSlot<void>(m, 19, static_cast<std::ostream*>(&out), &zero);  // describe_value
  EXPECT_EQ(out.str(), "on");
  // Calling on_init directly bumps the count past the one Prepare gave.
  callSlot<void>(m, 20);  // on_init
  EXPECT_EQ(p->inits, 2);
  callSlot<void>(m, 21);  // on_sample_rate_changed
  EXPECT_EQ(p->rate_changes, 1);
  callSlot<void>(m, 22);  // on_tempo_changed
  EXPECT_EQ(p->tempo_changes, 1);
  std::ostringstream help;
  callSlot<void>(m, 23, static_cast<std::ostream*>(&help));  // write_help
  EXPECT_EQ(help.str(), "probe help\nsecond line\n");
  char text[16];
  // Row 0 still holds its default 1, so the text is "on".
  EXPECT_TRUE((callSlot<bool>(m, 14, static_cast<char*>(text), int32_t{0}, int32_t{0})));  // DescribeParameter
  EXPECT_STREQ(text, "on");
  // Slot 0 with the deleting flag runs the machine's destructor and frees it
  // (the sanitizer checks the arrays and the object are freed).
  const int alive = g_probes_alive;
  // Argument 1 asks for deletion. The object is not touched afterwards.
  callSlot<void>(m, 0, int32_t{1});
  EXPECT_EQ(g_probes_alive, alive - 1);
}

// ---------------------------------------------------------------- number hygiene

TEST(Helpers, NumberHygieneZeroesTheDenormalRangeAndRunaways) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double in;
    bool kept;
  };
  // Kept magnitudes run from 2^-1015 to just under 2^1017. Every non-finite value and everything
  // outside that band must come back as 0.
  const Case cases[] = {
      {1.0, true},
      {-32767.0, true},
      {std::ldexp(1.0, -1015), true},  // the smallest kept magnitude
      {-std::ldexp(1.0, -1015), true},
      {std::ldexp(1.99, -1016), false},  // just below it
      {std::ldexp(1.0, -1022), false},   // the smallest normal double
      {std::numeric_limits<double>::denorm_min(), false},
      {-0.0, false},
      {std::ldexp(1.99, 1016), true},  // the largest kept magnitude
      {std::ldexp(1.0, 1017), false},
      {-std::ldexp(1.0, 1017), false},
      {inf, false},
      {-inf, false},
      {nan, false},
  };
  std::vector<double> values;
  for (const Case& c : cases) values.push_back(c.in);
  // Cleans the array in place over the given count.
  dsp::cleanNumbers(values.data(), static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    if (cases[i].kept)
      EXPECT_EQ(values[i], cases[i].in) << i;
    else
      EXPECT_EQ(values[i], 0.0) << i;
  }
}

TEST(Helpers, SamplesNeverComeOutSubnormal) {
  // 1e-39 is below FLT_MIN, so as a float it would be subnormal and must become 0. FLT_MIN itself
  // passes unchanged.
  EXPECT_EQ(dsp::toSample(1e-39), 0.0f);
  EXPECT_EQ(dsp::toSample(-1e-300), 0.0f);
  EXPECT_EQ(dsp::toSample(static_cast<double>(FLT_MIN)), FLT_MIN);
  EXPECT_EQ(dsp::toSample(-1234.5), -1234.5f);
}

TEST(Helpers, PhaseWrapKeepsThePhaseBelowTwoPi) {
  struct Case {
    double in, out;
  };
  // Exactly 2*pi wraps to 0, and inputs several turns above it are reduced fully.
  for (Case c : {Case{1.0, 1.0}, Case{helpers::kTwoPi, 0.0}, Case{helpers::kTwoPi + 0.5, 0.5},
                 Case{5 * helpers::kTwoPi + 0.25, 0.25}}) {
    double p = c.in;
    helpers::wrap_phase(p);
    EXPECT_NEAR(p, c.out, 1e-12) << c.in;
    EXPECT_LT(p, helpers::kTwoPi);
  }
}

}  // namespace
