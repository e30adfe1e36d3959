/*
 * Implements the framework side of the machine slots: it keeps each parameter in raw and scaled
 * form, polls the host for rate and tempo, and forwards events to the derived machine's hooks.
 * Prepare must run first: it reads rate and tempo silently, then calls on_init and sets
 * initialized. After that, OnTick reports changes through on_sample_rate_changed and
 * on_tempo_changed. SetParameter and DescribeParameter reject out-of-range indices before touching
 * the arrays.
 */
#include "plugin/plugin.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <sstream>

namespace velk::plugin {

Plugin::Plugin(const pi::MachineInfo* machine_info) : info(machine_info), real_values(nullptr) {
  const int count = info->parameter_count;
  // At least one element each, so a machine with no parameters still gets arrays; the ()
  // zero-fills them before the defaults are copied in.
  values = new int32_t[static_cast<size_t>(count > 0 ? count : 1)]();
  real_values = new double[static_cast<size_t>(count > 0 ? count : 1)]();
  for (int i = 0; i < count; ++i) {
    values[i] = info->parameters[i]->default_value;
    real_values[i] = scale(i).apply(values[i]);
  }
}

Plugin::~Plugin() {
  delete[] values;
  delete[] real_values;
  values = nullptr;
  real_values = nullptr;
}

void Plugin::Prepare() {
  // The first poll fills rate and tempo silently: nothing is initialised yet.
  Plugin::OnTick();
  on_init();
  initialized = true;
}

void Plugin::OnTick() {
  if (!host) return;
  const int32_t rate = host->SampleRate();
  // A rate of zero or below is ignored, and the previous rate is kept.
  if (rate > 0 && rate != samples_per_second) {
    samples_per_second = rate;
    seconds_per_sample = 1.0 / rate;
    if (initialized) on_sample_rate_changed();
  }
  const bool lines_changed = host->LinesPerBeat() != lines_per_beat;
  const bool beats_changed = host->BeatsPerMinute() != beats_per_minute;
  if (lines_changed || beats_changed) {
    lines_per_beat = host->LinesPerBeat();
    beats_per_minute = host->BeatsPerMinute();
    // For example, 4 lines per beat at 120 beats per minute gives 8 lines per second.
    lines_per_second = static_cast<double>(lines_per_beat) * beats_per_minute / 60.0;
    if (initialized) on_tempo_changed();  // once, however many factors changed
  }
}

void Plugin::SetParameter(int32_t index, int32_t value) {
  if (index < 0 || index >= info->parameter_count) return;
  values[index] = value;
  real_values[index] = scale(index).apply(value);
  const int i = index;
  on_parameter(i);
}

// The text comes from the current real value; `value` is not consulted.
bool Plugin::DescribeParameter(char* text, int32_t index, int32_t /*value*/) {
  if (!text || index < 0 || index >= info->parameter_count) return false;
  std::ostringstream out;
  const int i = index;
  describe_value(out, i);
  const std::string s = out.str();
  if (s.empty()) return false;
  // At most 63 characters plus the NUL, so text must hold 64 bytes.
  const size_t n = std::min(s.size(), kDescriptionLimit);
  std::memcpy(text, s.data(), n);
  text[n] = '\0';
  return true;
}

void Plugin::OnCommand() {
  if (!host) return;
  std::ostringstream help;
  write_help(help);
  const std::string caption = std::string(info->short_name) + " - " + info->command_label;
  host->ShowMessage(help.str().c_str(), caption.c_str(), 0);
}

void Plugin::on_parameter(const int&) {}

void Plugin::describe_value(std::ostream& out, const int& index) { out << real_values[index]; }

void Plugin::on_init() {}

void Plugin::on_sample_rate_changed() {}

void Plugin::on_tempo_changed() {}

void Plugin::write_help(std::ostream& out) { out << "no help available"; }

}  // namespace velk::plugin
