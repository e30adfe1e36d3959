#pragma once

#include <QStringList>

class QTextStream;

// zirk-cli play CONSTRUCTION.zrc SKETCH.zrk --select I,J,... [--depth D]
//   [--seed S] [-o OUT.zrk]
// Plays the construction on the listed objects of the sketch (indices as
// dump prints them), prints the estimate and the number of objects made, and
// writes the sketch to OUT (or back to SKETCH). args starts after "play".
// Returns the exit status: 0 done, 1 refused (with a message on err), 2 bad
// arguments.
int playCommand(const QStringList& args, QTextStream& out, QTextStream& err);
