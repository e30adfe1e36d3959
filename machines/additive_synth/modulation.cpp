/*
 * Classifies modulation types 2..37, folds two types into one mode from 0 to 3, and lists for each
 * type the offsets and multipliers it applies to the three oscillator groups. modulationKind sorts
 * a single type, and modulationMode calls it for each of the two types. modulationEffect fills a
 * ModulationEffect whose slot g is the group with bit g in Group. Types outside 2..37 give kOff,
 * mode 0 or an empty effect.
 */
#include "modulation.h"

namespace velk::additive_synth {

namespace {
// Bit g marks slot g of offset[] and scale[]: kPart1 is slot 0, kPart2 slot 1, kAdd slot 2.
enum Group { kPart1 = 1, kPart2 = 2, kAdd = 4 };
}  // namespace

ModulationKind modulationKind(int type) {
  if (type < 2 || type > 37) return ModulationKind::kOff;
  if (type == 30 || type == 31 || type == 34 || type == 35) return ModulationKind::kMixed;
  // From 2 on, types come in fours: two offset operations, then two multipliers.
  return (type - 2) % 4 < 2 ? ModulationKind::kOffset : ModulationKind::kMultiplier;
}

int modulationMode(int type1, int type2) {
  if (type1 <= 1 && type2 <= 1) return 0;
  int mode = 0;
  switch (modulationKind(type1)) {
    case ModulationKind::kOffset:
      mode = 2;
      break;
    case ModulationKind::kMultiplier:
      mode = 1;
      break;
    case ModulationKind::kMixed:
      mode = 3;
      break;
    case ModulationKind::kOff:
      mode = 0;
      break;
  }
  // A second type of 0 or 1 keeps the first type's mode.
  if (type2 >= 2) {
    switch (modulationKind(type2)) {
      case ModulationKind::kOffset:
        mode = mode == 1 ? 3 : 2;
        break;
      case ModulationKind::kMultiplier:
        mode = mode == 1 ? 3 : 1;
        break;
      case ModulationKind::kMixed:
        mode = 3;
        break;
      case ModulationKind::kOff:
        break;
    }
  }
  return mode;
}

ModulationEffect modulationEffect(int type) {
  ModulationEffect e;
  if (type < 2 || type > 37) return e;
  auto offsets = [&e](int groups, float sign) {
    for (int g = 0; g < 3; ++g)
      if (groups & (1 << g)) e.offset[g] = sign;
  };
  auto scales = [&e](int groups, float sign) {
    for (int g = 0; g < 3; ++g)
      if (groups & (1 << g)) e.scale[g] = sign;
  };
  if (type >= 30 && type <= 37) {
    // The crossed groups: an offset on one part with a multiplier on the other.
    const int op = (type - 30) % 4;
    switch (type) {
      case 30:
        offsets(kPart1, 1);
        scales(kPart2, 1);
        break;
      case 31:
        offsets(kPart1, -1);
        scales(kPart2, -1);
        break;
      case 34:
        offsets(kPart2, 1);
        scales(kPart1, 1);
        break;
      case 35:
        offsets(kPart2, -1);
        scales(kPart1, -1);
        break;
      default:  // 32, 33, 36, 37
        scales(kPart1 | kPart2, 1);
        e.sine = op == 3;
        break;
    }
    return e;
  }
  static const int kTargets[7] = {kPart1 | kPart2 | kAdd, kPart1,        kPart2,       kAdd,
                                  kPart1 | kPart2,        kPart1 | kAdd, kPart2 | kAdd};
  // Example, type 11: 9 / 4 = 2 and 9 % 4 = 1, so the offset goes to Part 2 alone and is +1.
  const int group = (type - 2) / 4, op = (type - 2) % 4;
  const int targets = kTargets[group];
  // On a single group "-" adds like "+"; on combined groups it subtracts.
  const bool single = group >= 1 && group <= 3;
  switch (op) {
    case 0:
      offsets(targets, 1);
      break;
    case 1:
      offsets(targets, single ? 1.0f : -1.0f);
      break;
    case 2:
      scales(targets, 1);
      break;
    default:
      scales(targets, 1);
      e.sine = true;
      break;
  }
  return e;
}

}  // namespace velk::additive_synth
