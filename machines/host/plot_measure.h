// What `machine-host plot` shows, measured from the machine itself: the
// magnitude (and phase) response of an effect from its impulse response, the
// spectrum and waveform of a held note (generators) or of a sine through an
// effect, and the amplitude envelope from note-on (or tone-on) to release.
// The result is plain data: curves over an x axis with axis texts, ready to
// draw or to write as CSV. Nothing here needs a display.
#pragma once

#include "fft.h"
#include "machine_module.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace velk::host {

enum class PlotKind { Response, Spectrum, Waveform, Envelope };

// "response", "spectrum", "waveform", "envelope"; throws std::invalid_argument otherwise.
PlotKind plotKindByName(const std::string& name);
const char* plotKindName(PlotKind kind);

struct PlotRequest {
  PlotKind kind = PlotKind::Response;
  bool kind_given = false;  // otherwise: response for effects, spectrum for generators
  int rate = 44100;
  int note = 57;              // A-4 in the pattern notation (C-0 = 0)
  double seconds = 0.0;       // 0: the kind's own default (see measurePlot)
  double frequency = 1000.0;  // effects: the sine fed in for spectrum, waveform and envelope
  bool phase = false;         // response: add the phase
  bool feed_left = true;      // effects: which input channels get the impulse or sine
  bool feed_right = true;
  // Applied once the machine is prepared (the same --set handling as render).
  std::function<void(MachineInstance&)> apply_settings;
};

// --feed: "both", "left" or "right" into the request; throws std::invalid_argument otherwise.
void setPlotFeed(PlotRequest& request, const std::string& name);

struct PlotCurve {
  std::string name;       // "left", "right", or "left = right"
  std::vector<double> y;  // one value per x; may hold NaN where nothing was measured
};

// One panel: a y axis over the shared x axis.
struct PlotPanel {
  std::string y_label, csv_unit;               // csv_unit names the CSV columns ("db", "degrees", ...)
  double y_min = 0, y_max = 1, y_step = 0.25;  // axis range and grid step
  std::vector<PlotCurve> curves;
};

struct PlotMarker {
  double x;
  std::string label;
};

struct PlotData {
  PlotKind kind = PlotKind::Response;
  std::string title;           // the machine and what is shown
  std::string subtitle;        // settings and measuring conditions
  std::string x_label, x_csv;  // axis text and CSV column name
  bool log_x = false;
  double x_min = 0, x_max = 1;
  std::vector<double> x;
  std::vector<PlotPanel> panels;
  std::vector<PlotMarker> markers;  // vertical lines (note on, note off)
};

// Measures what `request` asks of the module's machine. Throws
// std::invalid_argument when the kind does not fit the machine (a response of
// a generator) or a value is out of range, std::runtime_error when the machine
// gives nothing usable.
//
// Default lengths (`seconds` = 0): response 1 s of impulse response (1 Hz
// resolution); spectrum a 1 s window after 0.25 s of the held note; waveform a
// few cycles of the held note; envelope 1 s held, then the release.
PlotData measurePlot(const std::shared_ptr<MachineModule>& module, const PlotRequest& request);

// The curves as CSV: a header line, then one line per x (numbers in full precision).
void writePlotCsv(std::ostream& out, const PlotData& data);

}  // namespace velk::host
