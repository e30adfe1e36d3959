/*
 * Turns the pattern text into one PatternLine per sequencer line. parsePattern splits the text at
 * newlines, then at ';', then at '|' into track cells. parseNote and parseByte read the words of a
 * cell. Errors count every segment, comment segments included, so the numbers they give follow the
 * text.
 */
#include "pattern.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace velk::host {

namespace {

// Returns empty for a blank string; it also strips '\r', so text with CRLF line ends parses the
// same.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Returns 0..255 for exactly two hex digits, 0 for "..", and -1 for anything else; for example
// "0C" gives 12.
int parseByte(const std::string& t) {
  if (t == ".." || t == "--") return 0;
  if (t.size() != 2 || !std::isxdigit(static_cast<unsigned char>(t[0])) ||
      !std::isxdigit(static_cast<unsigned char>(t[1])))
    return -1;
  // Both characters were checked as hex digits, so stoi cannot fail here.
  return std::stoi(t, nullptr, 16);
}

}  // namespace

// Lowercases first, so "C-4" and "c-4" read alike, and "OFF" counts as off.
int parseNote(const std::string& text) {
  std::string t;
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "off" || t == "===" || t == "^^^") return 120;
  if (t.size() != 3) return -1;
  static const char* names = "c d ef g a b";
  size_t base = std::string(names).find(t[0]);
  if (base == std::string::npos || t[0] == ' ') return -1;
  int semitone = static_cast<int>(base);
  // '#' raises the note by one semitone, so "e#4" gives 53, the same as "f-4".
  if (t[1] == '#')
    ++semitone;
  else if (t[1] != '-')
    return -1;
  if (!std::isdigit(static_cast<unsigned char>(t[2]))) return -1;
  // For example "A-4" gives 4 * 12 + 9 = 57. Octave 9 reaches 119 at "b-9", and only "b#9" (120)
  // fails the range check.
  int note = (t[2] - '0') * 12 + semitone;
  return note < 120 ? note : -1;
}

std::vector<PatternLine> parsePattern(const std::string& text) {
  std::vector<PatternLine> lines;
  std::string raw;
  std::istringstream in(text);
  int number = 0;
  while (std::getline(in, raw)) {
    // A line of only blanks is one line without events, and it is not split at ';'. An empty
    // segment such as the middle of "a;;b" also gives an empty line.
    if (trim(raw).empty()) {
      ++number;
      lines.emplace_back();
      continue;
    }
    std::istringstream parts(raw);
    std::string line_text;
    while (std::getline(parts, line_text, ';')) {
      ++number;
      line_text = trim(line_text);
      // A comment segment pushes no line, but it still counts in `number`.
      if (!line_text.empty() && line_text[0] == '#') continue;
      PatternLine line;
      std::istringstream cells(line_text);
      std::string cell_text;
      int track = 0;
      // Each '|' starts the next track, empty cells included, so a cell's position fixes its track
      // number.
      while (std::getline(cells, cell_text, '|')) {
        std::istringstream words(trim(cell_text));
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        auto error = [&](const std::string& what) {
          return std::invalid_argument("pattern line " + std::to_string(number) + ", track " + std::to_string(track) +
                                       ": " + what);
        };
        if (track >= 64) throw error("at most 64 tracks");
        if (w.size() > 4) throw error("a cell is note, instrument, command, argument");
        PatternCell c;
        c.track = track;
        bool any = false;
        if (!w.empty() && w[0] != "---" && w[0] != "...") {
          c.note = parseNote(w[0]);
          if (c.note < 0) throw error("\"" + w[0] + "\" is not a note (C-4, C#4, off, ---)");
          any = true;
        }
        // The words after the note fill instrument, command and argument in that order, and any
        // missing ones stay 0.
        int* fields[3] = {&c.instrument, &c.command, &c.argument};
        for (size_t k = 1; k < w.size(); ++k) {
          int v = parseByte(w[k]);
          if (v < 0) throw error("\"" + w[k] + "\" is not two hex digits or ..");
          *fields[k - 1] = v;
          // ".." stores 0 but is not content. A cell with only "---" and ".." is dropped, though
          // its track still counts.
          if (w[k] != ".." && w[k] != "--") any = true;
        }
        if (any) line.push_back(c);
        ++track;
      }
      lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace velk::host
