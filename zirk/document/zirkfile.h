#pragma once

#include <QString>

#include <memory>

class QDataStream;
class QIODevice;
class ZirkConstruction;
class ZirkDocument;

// What the magic string at the start of a file says.
struct ZirkHeader
{
    bool valid = false;
    bool isConstruction = false;
    int major = 0;
    int minor = 0;
};

// "Zirk Document Version M.m" or "Zirk Construction Version M.m" with single
// digits; anything else is not valid.
ZirkHeader parseHeader(const QString& text);

// Looks at the start of a file without consuming it: the 4-byte length of
// the magic must be below 256 and fit in the file, and the magic must parse.
// The device's position is left where it was.
ZirkHeader quickFileTest(QIODevice& device);

// Writes the document (sketch or construction). The object list is put in
// parents-first order first, and the document keeps that order.
QDataStream& operator<<(QDataStream& stream, ZirkDocument& doc);

// Writes the document as a construction, for Copy As Construction: a
// construction as operator<< writes it, a sketch with the same objects and
// selection groups and no givens.
QDataStream& writeAsConstruction(QDataStream& stream, ZirkDocument& doc);
// A new construction read back from writeAsConstruction's bytes; null when
// they do not read back.
std::unique_ptr<ZirkConstruction> copyAsConstruction(ZirkDocument& doc);

// Reads into an empty document of the kind the magic names. A file that is
// not read cleanly to its end is refused as a whole: the document is left
// empty, nothing it read stays alive, and the stream's status is
// ReadCorruptData. A valid header of a version below 0.2 gives an empty
// document.
QDataStream& operator>>(QDataStream& stream, ZirkDocument& doc);

// Whole-file helpers for the window and the command-line tool.
// A new document of the right kind read from path, or null with a message
// for the user in *message.
ZirkDocument* loadZirkFile(const QString& path, QString* message);
// Writes atomically (the old file stays whole if writing fails); false when
// the file cannot be written.
bool saveZirkFile(ZirkDocument& doc, const QString& path);
