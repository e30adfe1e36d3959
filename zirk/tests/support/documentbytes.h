#pragma once

// A document to bytes and back, in memory, as its file holds it.
#include "tests/support/filestream.h"

#include "document/zirkfile.h"

// The document's file bytes: compares geometry, labels, styles and roles
// exactly. Puts the document's objects in file order, as saving does.
inline QByteArray documentBytes(ZirkDocument& doc)
{
    return streamBytes([&doc](QDataStream& out) { out << doc; });
}

// Reads bytes into an empty document of the matching kind; the stream's
// status afterwards (Ok when the document was read whole).
inline QDataStream::Status readDocument(const QByteArray& bytes, ZirkDocument& doc)
{
    FileStream in(bytes);
    in >> doc;
    return in.status();
}
