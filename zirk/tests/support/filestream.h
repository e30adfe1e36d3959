#pragma once

// Streams in the version sketch and construction files are written in, for
// tests that write or read the file's parts (documents, style tables, object
// records, labels) in memory.
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

// The files keep the number, text, font, pen and brush encodings of this
// stream version; a test that used another would read its own mistakes.
inline constexpr int zirkFileStreamVersion = QDataStream::Qt_2_1;
static_assert(zirkFileStreamVersion == 3);

class FileStream : public QDataStream
{
public:
    // Reads bytes.
    explicit FileStream(const QByteArray& bytes) : QDataStream(bytes) { setVersion(zirkFileStreamVersion); }
    // Appends to *bytes.
    explicit FileStream(QByteArray* bytes) : QDataStream(bytes, QIODevice::WriteOnly)
    {
        setVersion(zirkFileStreamVersion);
    }
};

// What write puts on a file stream.
template <typename Write>
QByteArray streamBytes(Write&& write)
{
    QByteArray bytes;
    {
        FileStream out(&bytes);
        write(static_cast<QDataStream&>(out));
    }
    return bytes;
}
