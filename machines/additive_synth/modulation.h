// The modulation stage: how a modulation oscillator's value m moves the
// reading positions of the three oscillator groups (Part 1 = oscillators read
// from waveform 1, Part 2 = from waveform 2, the additional oscillators).
#pragma once

namespace velk::additive_synth {

enum class ModulationKind { kOff, kOffset, kMultiplier, kMixed };

// Kind of modulation type 1..37 (row "OSCM1:Type" / "OSCM2:Type").
ModulationKind modulationKind(int type);

// The modulation mode from the two types: 0 neither, 1 multipliers,
// 2 offsets, 3 both.
int modulationMode(int type1, int type2);

// What one type adds to the offsets and multipliers of Part 1, Part 2 and the
// additional oscillators, per unit of m (or of sin m when `sine`).
struct ModulationEffect {
  float offset[3] = {0, 0, 0};
  float scale[3] = {0, 0, 0};
  bool sine = false;
};
ModulationEffect modulationEffect(int type);

}  // namespace velk::additive_synth
