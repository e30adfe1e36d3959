// machine-host's pattern text over any bytes: parsed whole or refused with
// std::invalid_argument naming the line; what is parsed is in range, and
// written back as pattern text it reads back the same.
#include "pattern.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using velk::host::parseNote;
using velk::host::parsePattern;
using velk::host::PatternCell;
using velk::host::PatternLine;

namespace {

// Gives two uppercase hex digits from the low byte of v and drops higher bits, so 300 (0x12C)
// gives "2C".
std::string hex(int v)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[(v >> 4) & 15], digits[v & 15]};
}

std::string noteText(int note)
{
    static const char* names[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    if (note == 255)
        return "---";
    if (note == 120)
        return "off";
    // Gives the note name plus octave, so 61 gives names[1] "C#" and octave 61/12 = 5, which is
    // "C#5".
    return names[note % 12] + std::to_string(note / 12);
}

// Turns parsed lines back into pattern text. Each cell becomes note, instrument, command and
// argument separated by spaces and closed by " |". Skipped tracks before a cell are filled with
// "--- |", so a lone cell on track 2 is preceded by two fillers. Nothing is written after a line's
// last cell.
std::string write(const std::vector<PatternLine>& lines)
{
    std::string out;
    for (const PatternLine& line : lines) {
        int track = 0;
        for (const PatternCell& c : line) {
            for (; track < c.track; ++track)
                out += "--- |";
            out += noteText(c.note) + " " + hex(c.instrument) + " " + hex(c.command) + " " + hex(c.argument)
                + " |";
            ++track;
        }
        out += "\n";
    }
    return out;
}

// Compares every field, track included, so a cell that moved to another track counts as a
// difference.
bool same(const std::vector<PatternLine>& a, const std::vector<PatternLine>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (size_t k = 0; k < a[i].size(); ++k) {
            const PatternCell &x = a[i][k], &y = b[i][k];
            if (x.track != y.track || x.note != y.note || x.instrument != y.instrument
                || x.command != y.command || x.argument != y.argument)
                return false;
        }
    }
    return true;
}

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PatternLine> lines;
    try {
        lines = parsePattern(text);
    } catch (const std::invalid_argument& e) {
        // A refusal must start with "pattern line ". rfind at position 0 tests only that prefix.
        if (std::string(e.what()).rfind("pattern line ", 0) != 0)
            fail("an error that names no line");
        return 0;
    }
    for (const PatternLine& line : lines) {
        int last = -1;
        for (const PatternCell& c : line) {
            // Tracks must rise strictly within a line and stay below 64. last starts at -1 so that
            // track 0 passes as the first cell.
            if (c.track <= last || c.track >= 64)
                fail("tracks out of order or out of range");
            last = c.track;
            // 255 is the empty note written as "---", 120 is written as "off", and 0 to 119 are
            // named notes.
            if (!((c.note >= 0 && c.note <= 120) || c.note == 255))
                fail("a note out of range");
            for (int v : {c.instrument, c.command, c.argument})
                if (v < 0 || v > 255)
                    fail("a byte out of range");
            // The empty note is skipped because its text, "---", is not a note name.
            if (c.note != 255 && parseNote(noteText(c.note)) != c.note)
                fail("a note does not read back");
        }
    }
    // For the round trip, text written from the parse must parse again and match it cell for cell.
    const std::string again = write(lines);
    std::vector<PatternLine> back;
    try {
        back = parsePattern(again);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fail("a parsed pattern written back was refused");
    }
    if (!same(lines, back))
        fail("a parsed pattern written back reads differently");
    return 0;
}
