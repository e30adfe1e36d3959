// lv2-turtle MACHINE.so BUNDLE_DIR: writes manifest.ttl and NAME.ttl of the
// machine's LV2 bundle from its own description (MachineInfo, ParameterInfo
// and DescribeParameter), so the Turtle never drifts from the machine.
#include "machine_traits.h"
#include "port_layout.h"

#include <machine_module.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace velk::lv2;
using velk::host::MachineInstance;
using velk::host::MachineModule;

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04X", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Strips the directory and only the last extension: "/a/Foo.so" gives "Foo", and "Foo.v2.so" gives
// "Foo.v2".
std::string baseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool hasLetter(const std::string& s) {
  for (unsigned char c : s)
    if (std::isalpha(c)) return true;
  return false;
}

// Named values of a row with a small range: every value described, at least
// one by a word (a waveform, a mode), not only by its number.
constexpr int kMostScalePoints = 16;
// Each value of the range is set on the machine, then described. Any value without an answer, with
// empty text or with text already used gives no points at all. The points are only kept when at
// least one text has a letter, so "Sine", "Square" and "Saw" become labels, while "0", "1" and "2"
// do not.
std::vector<std::pair<int32_t, std::string>> scalePoints(MachineInstance& m, const ControlPort& port) {
  std::vector<std::pair<int32_t, std::string>> points;
  // A range of 0..15 has 16 values and passes; 0..16 has 17 and gets no points.
  if (port.maximum - port.minimum + 1 > kMostScalePoints) return points;
  bool worded = false;
  std::set<std::string> seen;
  for (int32_t v = port.minimum; v <= port.maximum; ++v) {
    m.setParameter(port.row, v);  // framework machines describe their current value
    bool answered = false;
    const std::string text = m.describe(port.row, v, &answered);
    if (!answered || text.empty() || !seen.insert(text).second) return {};
    worded = worded || hasLetter(text);
    points.emplace_back(v, text);
  }
  // The row goes back to its default so later rows are described against the defaults.
  m.setParameter(port.row, port.fallback);
  return worded ? points : decltype(points){};
}

void audioPort(std::ostream& o, uint32_t index, bool input, const char* symbol, const char* name) {
  o << "    [\n        a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
    << "        lv2:index " << index << " ;\n        lv2:symbol " << quoted(symbol) << " ;\n"
    << "        lv2:name " << quoted(name) << "\n    ]";
}

}  // namespace

// Exits with 2 on wrong usage, 1 on any exception or failed write, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lv2-turtle MACHINE.so BUNDLE_DIR\n");
    return 2;
  }
  try {
    const std::string module_path = argv[1];
    const std::string bundle = argv[2];
    const std::string name = baseName(module_path);
    // Shared because the machine instance made from it keeps the module alive.
    auto module = std::make_shared<MachineModule>(module_path);
    const velk::plugin_interface::MachineInfo& info = *module->info();
    const PortLayout layout = layoutOf(info);
    const MachineTraits traits = traitsOf(name.c_str());
    const std::string uri = pluginUri(name);
    MachineInstance machine(module);
    // Defaults are set first so that scalePoints describes each row with the others at their
    // defaults.
    machine.setDefaults();

    std::ofstream manifest(bundle + "/manifest.ttl");
    manifest << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
             << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
             << "<" << uri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << name << "_lv2.so> ;\n"
             << "    rdfs:seeAlso <" << name << ".ttl> .\n";

    std::ostringstream o;
    o << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
      << "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
      << "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
      << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
      << "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
      << "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
      << "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
      << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
      << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
      << "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
      << "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
      << "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n\n";
    // Declares the file parameter that patch:Set messages to the adapter must name.
    if (traits.command_loads_file) {
      o << "<" << fileParameterUri(name) << ">\n    a lv2:Parameter ;\n"
        << "    rdfs:label " << quoted(traits.file_label) << " ;\n"
        << "    rdfs:range atom:Path .\n\n";
    }
    // The author field's first line names the authors; some machines add
    // notes and usage text after it, kept as the plug-in's comment.
    const std::string author = info.author ? info.author : "";
    // When there is no newline, find gives npos and the whole field counts as the authors.
    const std::string authors = author.substr(0, author.find('\n'));
    o << "<" << uri << ">\n    a lv2:Plugin , doap:Project , "
      << (layout.generator ? "lv2:InstrumentPlugin" : "lv2:UtilityPlugin") << " ;\n    doap:name " << quoted(info.name)
      << " ;\n    lv2:shortName " << quoted(std::string(info.short_name).substr(0, 16)) << " ;\n";
    if (!authors.empty()) o << "    doap:maintainer [ a foaf:Person ; foaf:name " << quoted(authors) << " ] ;\n";
    // The full field becomes the comment only when it has more than the first line.
    if (author != authors) o << "    rdfs:comment " << quoted(author) << " ;\n";
    o << ""
      << "    lv2:optionalFeature lv2:hardRTCapable , work:schedule ;\n";
    // Generators need the map, matching the adapter, which refuses a generator when the host gives
    // none.
    if (layout.generator) o << "    lv2:requiredFeature urid:map ;\n";
    o << "    lv2:extensionData state:interface";
    if (traits.command_loads_file) o << " , work:interface";
    o << " ;\n";
    if (traits.command_loads_file) o << "    patch:writable <" << fileParameterUri(name) << "> ;\n";
    o << "    lv2:port\n";
    bool first = true;
    // Writes the comma between port blocks, except before the first.
    auto next = [&] {
      if (!first) o << " ,\n";
      first = false;
    };
    // For generators this port carries MIDI and is written before the outputs. For effects it only
    // carries tempo, is optional, and is written after the audio ports. Its index comes from the
    // layout either way.
    auto eventPort = [&] {
      next();
      o << "    [\n        a lv2:InputPort , atom:AtomPort ;\n        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports ";
      if (layout.generator) o << "midi:MidiEvent , ";
      o << "time:Position";
      if (traits.command_loads_file) o << " , patch:Message";
      o << " ;\n        lv2:designation lv2:control ;\n";
      if (!layout.generator) o << "        lv2:portProperty lv2:connectionOptional ;\n";
      o << "        lv2:index " << layout.events << " ;\n        lv2:symbol " << quoted(kEvents) << " ;\n"
        << "        lv2:name " << (layout.generator ? "\"Events\"" : "\"Tempo\"") << "\n    ]";
    };
    if (layout.generator) {
      eventPort();
    } else {
      next();
      audioPort(o, layout.audio_in[0], true, kInLeft, "In left");
      next();
      audioPort(o, layout.audio_in[1], true, kInRight, "In right");
    }
    next();
    audioPort(o, layout.audio_out[0], false, kOutLeft, "Out left");
    next();
    audioPort(o, layout.audio_out[1], false, kOutRight, "Out right");
    if (!layout.generator) eventPort();
    for (const ControlPort& p : layout.controls) {
      next();
      o << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << p.index << " ;\n        lv2:symbol " << quoted(p.symbol) << " ;\n"
        << "        lv2:name " << quoted(p.name) << " ;\n";
      // The description becomes a comment only when it says more than the port's name.
      const std::string description = info.parameters[p.row]->description;
      if (!description.empty() && description != p.name) o << "        rdfs:comment " << quoted(description) << " ;\n";
      o << "        lv2:default " << p.fallback << " ;\n        lv2:minimum " << p.minimum << " ;\n"
        << "        lv2:maximum " << p.maximum << " ;\n        lv2:portProperty lv2:integer";
      if (p.toggled) o << " , lv2:toggled";
      // This runs per port and sets the machine's parameters as a side effect.
      for (const auto& [value, text] : scalePoints(machine, p))
        o << " ;\n        lv2:scalePoint [ rdfs:label " << quoted(text) << " ; rdf:value " << value << " ]";
      o << "\n    ]";
    }
    o << " .\n";
    std::ofstream ttl(bundle + "/" + name + ".ttl");
    ttl << o.str();
    // Both streams are checked only after both files are written. A failure throws, which gives
    // exit code 1.
    if (!manifest || !ttl) throw std::runtime_error("cannot write the bundle's Turtle in " + bundle);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lv2-turtle: %s\n", e.what());
    return 1;
  }
  return 0;
}
