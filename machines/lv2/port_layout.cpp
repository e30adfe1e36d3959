/*
 * Turns a machine's parameter table into LV2 port numbers, symbols and ranges. layoutOf numbers
 * the fixed ports first (for a generator the event port and then the two audio outputs; for an
 * effect the four audio ports and then the event port), then gives each value row a control port
 * in row order. Each control's symbol comes from symbolFrom and is made unique against the fixed
 * symbols and the earlier controls. pluginUri and fileParameterUri build URIs from kUriBase and
 * the module name.
 */
#include "port_layout.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace velk::lv2 {

// A generator has 3 fixed ports and an effect 5, with the controls after them; for example, an
// effect with 4 controls has 9 ports.
uint32_t PortLayout::portCount() const { return (generator ? 3u : 5u) + static_cast<uint32_t>(controls.size()); }

namespace {

// What a row is called: its name, or its description when the name is empty.
std::string labelOf(const pi::ParameterInfo& row) {
  const std::string name = row.name ? row.name : "";
  // The description is used only when the name is null or empty.
  return name.empty() && row.description ? row.description : name;
}

}  // namespace

bool isValueRow(const pi::ParameterInfo& row) {
  // A row whose maximum is not above its minimum has nothing to change, so it gets no port.
  return row.kind == pi::kParameterValue && row.max_value > row.min_value;
}

// Each run of other characters becomes one underscore; leading underscores are never written and
// trailing ones are trimmed. For example, "2nd Osc. Level" gives "2nd_osc_level" and then
// "p2nd_osc_level".
std::string symbolFrom(const std::string& text) {
  std::string s;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      s += static_cast<char>(std::tolower(c));
    } else if (!s.empty() && s.back() != '_') {
      s += '_';
    }
  }
  while (!s.empty() && s.back() == '_') s.pop_back();
  if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) s.insert(0, "p");
  return s;
}

PortLayout layoutOf(const pi::MachineInfo& info) {
  PortLayout layout;
  layout.generator = info.machine_type == pi::kMachineGenerator;
  uint32_t next = 0;
  if (layout.generator) {
    layout.events = next++;
  } else {
    layout.audio_in[0] = next++;
    layout.audio_in[1] = next++;
  }
  layout.audio_out[0] = next++;
  layout.audio_out[1] = next++;
  if (!layout.generator) layout.events = next++;  // tempo only, and optional

  // A name used by more than one row ("Level" under two headings) takes
  // its heading on every such row; a clash left after that takes a number.
  std::vector<std::string> headings(static_cast<size_t>(info.parameter_count));
  std::map<std::string, int> uses;
  std::string heading;
  for (int i = 0; i < info.parameter_count; ++i) {
    const pi::ParameterInfo& row = *info.parameters[i];
    if (row.kind == pi::kParameterHeading) heading = row.name ? row.name : "";
    headings[static_cast<size_t>(i)] = heading;
    if (isValueRow(row)) ++uses[symbolFrom(labelOf(row))];
  }
  std::set<std::string> taken{kInLeft, kInRight, kOutLeft, kOutRight, kEvents};
  for (int i = 0; i < info.parameter_count; ++i) {
    const pi::ParameterInfo& row = *info.parameters[i];
    if (!isValueRow(row)) continue;
    ControlPort port;
    port.row = i;
    port.index = next++;
    port.minimum = row.min_value;
    port.maximum = row.max_value;
    // For example, a default of 300 on a 0..255 row becomes 255.
    port.fallback = std::clamp(row.default_value, row.min_value, row.max_value);
    port.toggled = row.min_value == 0 && row.max_value == 1;
    std::string label = labelOf(row);
    const std::string& under = headings[static_cast<size_t>(i)];
    // Two "Level" rows under "VCA" and "VCF" become "vca_level" and "vcf_level".
    if (uses[symbolFrom(label)] > 1 && !under.empty() && !symbolFrom(under).empty()) label = under + " " + label;
    std::string symbol = symbolFrom(label);
    if (symbol.empty()) symbol = "row_" + std::to_string(i);
    const std::string base = symbol;
    // A symbol that still clashes gets a suffix counting from 2 ("level_2"), and its label gets "
    // 2".
    for (int n = 2; taken.count(symbol); ++n) symbol = base + "_" + std::to_string(n);
    if (symbol != base) label += " " + symbol.substr(base.size() + 1);
    taken.insert(symbol);
    port.symbol = symbol;
    port.name = label.empty() ? symbol : label;
    layout.controls.push_back(port);
  }
  return layout;
}

std::string pluginUri(const std::string& machine) { return kUriBase + machine; }

std::string fileParameterUri(const std::string& machine) { return pluginUri(machine) + "#file"; }

}  // namespace velk::lv2
