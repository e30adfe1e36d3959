#pragma once

// A document to bytes and back, in memory, as its file holds it.
//
//   documentBytes(doc)            the document's file bytes
//   emptyDocumentFor(bytes)       an empty sketch or construction, as the bytes'
//                                 header names; null when the header is not valid
//   readDocument(bytes, doc)      reads into an empty document of the matching kind;
//                                 the stream's status afterwards
//
// File streams themselves (G_fileStream, fileStreamBytes) are in
// geometry/streamlimits.h.
#include "document/zirkconstruction.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"

#include "geometry/streamlimits.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>

// Compares geometry, labels, styles and roles exactly. Puts the document's
// objects in file order, as saving does.
inline QByteArray documentBytes(ZirkDocument& doc)
{
    return fileStreamBytes([&doc](QDataStream& out) { out << doc; });
}

inline std::unique_ptr<ZirkDocument> emptyDocumentFor(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const ZirkHeader header = quickFileTest(buffer);
    if (!header.valid)
        return nullptr;
    if (header.isConstruction)
        return std::make_unique<ZirkConstruction>();
    return std::make_unique<ZirkDocument>();
}

// Ok when the document was read whole.
inline QDataStream::Status readDocument(const QByteArray& bytes, ZirkDocument& doc)
{
    G_fileStream in(bytes);
    in >> doc;
    return in.status();
}
