#include "port_layout.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace velk::lv2 {

uint32_t PortLayout::portCount() const {
  return (generator ? 3u : 4u) + static_cast<uint32_t>(controls.size());
}

bool isValueRow(const pi::ParameterInfo& row) {
  return row.kind == pi::kParameterValue && row.max_value > row.min_value;
}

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

  std::set<std::string> taken{kInLeft, kInRight, kOutLeft, kOutRight, kEvents};
  std::string heading;
  for (int i = 0; i < info.parameter_count; ++i) {
    const pi::ParameterInfo& row = *info.parameters[i];
    const std::string name = row.name ? row.name : "";
    if (row.kind == pi::kParameterHeading) {
      heading = name;
      continue;
    }
    if (!isValueRow(row)) continue;
    ControlPort port;
    port.row = i;
    port.index = next++;
    port.minimum = row.min_value;
    port.maximum = row.max_value;
    port.fallback = std::clamp(row.default_value, row.min_value, row.max_value);
    port.toggled = row.min_value == 0 && row.max_value == 1;
    std::string label = name.empty() && row.description ? row.description : name;
    // The same label twice (two "Level" rows under two headings) takes its
    // heading, then a number, so every symbol stays unique and stable.
    std::string symbol = symbolFrom(label);
    if (symbol.empty()) symbol = "row_" + std::to_string(i);
    if (taken.count(symbol) && !heading.empty()) {
      symbol = symbolFrom(heading + " " + label);
      label = heading + " " + label;
    }
    for (int n = 2; taken.count(symbol); ++n) {
      const std::string numbered = symbolFrom(label) + "_" + std::to_string(n);
      if (!taken.count(numbered)) {
        symbol = numbered;
        label += " " + std::to_string(n);
      }
    }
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
