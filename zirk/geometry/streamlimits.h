#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QtGlobal>

// Sketch and construction files keep the number, text, font, pen and brush
// encodings of this stream version; every stream that reads or writes a file
// or a part of one (object records, labels, the clipboard copy) is set to it.
inline constexpr int zirkFileStreamVersion = QDataStream::Qt_2_1;
static_assert(zirkFileStreamVersion == 3);

// A stream set to that version: for a whole file, a part of one, or a copy
// of an object kept in memory in the file's encoding.
class G_fileStream : public QDataStream
{
public:
    // Reads or writes the device.
    explicit G_fileStream(QIODevice* device) : QDataStream(device) { setVersion(zirkFileStreamVersion); }
    // Reads bytes.
    explicit G_fileStream(const QByteArray& bytes) : QDataStream(bytes) { setVersion(zirkFileStreamVersion); }
    // Writes into *bytes, from their start.
    explicit G_fileStream(QByteArray* bytes) : QDataStream(bytes, QIODevice::WriteOnly)
    {
        setVersion(zirkFileStreamVersion);
    }
};

// What write(QDataStream&) puts on a file stream.
template<typename Write> QByteArray fileStreamBytes(Write&& write)
{
    QByteArray bytes;
    {
        G_fileStream out(&bytes);
        write(static_cast<QDataStream&>(out));
    }
    return bytes;
}

// Counts and lengths read from a file decide how much a reader allocates, so
// they are checked against the bytes the stream still holds before anyone
// allocates for them: a count larger than the data behind it is damage.
//
// Every check below marks a failing stream as ReadCorruptData (or
// ReadPastEnd when not even the length is there) and returns false; on a
// stream that has already failed it returns false at once.

// Marks a stream that has not failed yet with status; returns false, so that a
// reader can refuse with `return streamDamage(stream);`.
bool streamDamage(QDataStream& stream, QDataStream::Status status = QDataStream::ReadCorruptData);

// Bytes left in the stream's device: its size past the current position for a
// buffer or a file, and as much as the device has at hand for a sequential one.
qint64 streamBytesLeft(const QDataStream& stream);

// True when `count` records of at least `bytesEach` bytes can still follow.
bool streamHolds(QDataStream& stream, qint64 count, qint64 bytesEach);

// Looks at the 32-bit byte length in front of a QString or QByteArray without
// reading it: true for a null one, or when the length fits in what is left
// and is at most `maxBytes` (no limit when negative). A QString's length must
// also be even (set `utf16`).
bool streamLengthFits(QDataStream& stream, qint64 maxBytes = -1, bool utf16 = true);
