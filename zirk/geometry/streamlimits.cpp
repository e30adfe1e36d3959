/*
 * Checks counts and length prefixes from a file against the bytes its device still holds, marking
 * the stream damaged when they cannot fit.
 */
#include "geometry/streamlimits.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <limits>

qint64 streamBytesLeft(const QDataStream& stream)
{
    const QIODevice* device = stream.device();
    if (!device)
        return 0;
    // A sequential device has no fixed size, so only what it has at hand counts.
    if (device->isSequential())
        return device->bytesAvailable();
    return qMax<qint64>(0, device->size() - device->pos());
}

bool streamDamage(QDataStream& stream, QDataStream::Status status)
{
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(status);
    return false;
}

bool streamHolds(QDataStream& stream, qint64 count, qint64 bytesEach)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    if (count < 0 || bytesEach < 0)
        return streamDamage(stream);
    // Divides rather than multiplies so a huge count cannot overflow: 10 bytes left at 4 each
    // allow 2 records, so 3 fails.
    if (bytesEach > 0 && count > streamBytesLeft(stream) / bytesEach)
        return streamDamage(stream);
    return true;
}

bool streamLengthFits(QDataStream& stream, qint64 maxBytes, bool utf16)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    QIODevice* device = stream.device();
    if (!device)
        return streamDamage(stream, QDataStream::ReadPastEnd);
    char raw[4];
    // peek leaves the position alone, so the reader still reads the whole value afterwards.
    if (device->peek(raw, 4) != 4)
        return streamDamage(stream, QDataStream::ReadPastEnd);
    const quint32 length = stream.byteOrder() == QDataStream::BigEndian ? qFromBigEndian<quint32>(raw)
                                                                        : qFromLittleEndian<quint32>(raw);
    if (length == 0xFFFFFFFFu)
        return true; // a null string or array
    if (utf16 && (length & 1))
        return streamDamage(stream);
    if (maxBytes >= 0 && qint64(length) > maxBytes)
        return streamDamage(stream);
    // The four length bytes themselves are still unread, so they come off what is left.
    if (qint64(length) > streamBytesLeft(stream) - 4)
        return streamDamage(stream);
    return true;
}
