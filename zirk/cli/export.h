#pragma once

#include <QStringList>

// zirk-cli export FILE OUT.(png|jpg|svg|pdf) [--size WxH] [--hq]
// Draws a sketch or construction without a window, fitted to the picture,
// and writes it in the format OUT's extension names. arguments start with the
// command's name. Exit status: 0 written, 1 the file could not be read or the
// picture not written (message on standard error), 2 a wrong command line.
int exportCommand(const QStringList& arguments);

// zirk-cli describe FILE
// Prints one plain sentence per object, in file order, as the construction
// list words it ("3. Point C is the midpoint of Segment s."): a description of
// the figure for readers who cannot see it. Same exit statuses.
int describeCommand(const QStringList& arguments);
