#pragma once

// Streams in the version sketch and construction files are written in, for
// tests that write or read the file's parts (documents, style tables, object
// records, labels) in memory.
#include "geometry/streamlimits.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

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
template<typename Write> QByteArray streamBytes(Write&& write)
{
    QByteArray bytes;
    {
        FileStream out(&bytes);
        write(static_cast<QDataStream&>(out));
    }
    return bytes;
}
