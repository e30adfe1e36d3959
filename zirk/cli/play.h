#pragma once

// zirk-cli play CONSTRUCTION.zrc SKETCH.zrk --select I,J,... [--depth D]
//   [--seed S] [-o OUT.zrk]
// Plays the construction on the listed objects of the sketch (indices as
// dump prints them), prints the estimate and the number of objects made, and
// writes the sketch to OUT (or back to SKETCH). The function is declared with
// the other commands in command.h.
