// A small text pattern for generators, one sequencer line per text line and
// one cell per track, cells separated by '|':
//
//   C-4 01 0C 40 | E-4 .. .. ..
//   ---          | off
//   # a comment line; an empty line is a line without events
//
// A cell is a note ("C-4", "C#4", octave 0..9, note = octave * 12 + semitone;
// "off" releases the track's note; "---" or "..." is no note), then optional
// instrument, command and argument as two hex digits each ("..": 0).
#pragma once

#include <string>
#include <vector>

namespace velk::host {

struct PatternCell {
  int track = 0;
  int note = 255;  // 255 = no note
  int instrument = 0;
  int command = 0;
  int argument = 0;
};

using PatternLine = std::vector<PatternCell>;  // only cells with something in them

// Lines are separated by newlines or ';'. Throws std::invalid_argument
// naming the line and cell of the first error.
std::vector<PatternLine> parsePattern(const std::string& text);
// "C-4" -> 48, "off" -> 120; -1 when not a note.
int parseNote(const std::string& text);

}  // namespace velk::host
