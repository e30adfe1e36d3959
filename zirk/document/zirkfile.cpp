/*
 * Reads and writes Zirk sketch and construction documents through QDataStream. A file holds a
 * length-prefixed magic naming its kind and version, then for constructions a count of given
 * masks, then everything else packed into one byte array. Writing sorts the document's objects
 * parents-first and stores each parent as an index into that order, so reading can resolve every
 * parent from objects already built. Reading checks each count against the bytes left in the body
 * before building anything, and any failure empties the document and marks the stream
 * ReadCorruptData. loadZirkFile and saveZirkFile wrap these operators for whole files.
 */
#include "document/zirkfile.h"

#include "document/selectiongroup.h"
#include "document/zirkconstruction.h"
#include "document/zirkdocument.h"

#include "geometry/drawstyle.h"
#include "geometry/streamlimits.h"
#include "graph/g_ref.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// The magic is one of these prefixes followed by currentVersion, and parseHeader expects exactly
// three characters after the prefix, as in 0.2.
const QString sketchMagic = QStringLiteral("Zirk Document Version ");
const QString constructionMagic = QStringLiteral("Zirk Construction Version ");
const QString currentVersion = QStringLiteral("0.2");

// Gives the free functions here a translation context; lookups use the ZirkDocument context.
QString tr(const char* text)
{
    return QCoreApplication::translate("ZirkDocument", text);
}

// The smallest encodings of the records that follow a count, so that a count
// larger than the data behind it is refused before anything is built.
constexpr qint64 minObjectRecord = 2 + 2 + 2; // style, parent count, header
constexpr qint64 minGroupRecord = 4 + 4;      // name (null), member count

// A magic's byte length is below 256.
constexpr qint64 maxMagicBytes = 255;

// Bytes of the body not yet consumed. Counts are compared against this divided by a record's
// smallest size: 60 bytes left allows at most 10 objects of 6 bytes.
qint64 remaining(const QBuffer& buffer)
{
    return buffer.size() - buffer.pos();
}

// Reads the body; false as soon as anything does not read cleanly. Objects
// read so far stay registered with the document for the caller to discard.
bool readBody(QBuffer& buffer, QDataStream& in, ZirkDocument& doc)
{
    // Style table. Peek at the count: a negative one is damage, not emptiness.
    qint16 styleCount = 0;
    in >> styleCount;
    // The count is read only to check it. Seeking back two bytes lets loadTable read the table
    // starting from its own count.
    if (in.status() != QDataStream::Ok || styleCount < 0)
        return false;
    buffer.seek(buffer.pos() - 2);
    QList<G_drawstyle*> styles = G_drawstyle::loadTable(in);
    // When the function returns, on success or failure, releaseStyles drops every reference that
    // loadTable handed over. Each object that keeps a style retains it separately below.
    struct StyleRefs
    {
        QList<G_drawstyle*>& list;
        ~StyleRefs()
        {
            for (G_drawstyle* s : list)
                s->release();
        }
    } releaseStyles{styles};
    // A table that ends short of its declared count is refused.
    if (in.status() != QDataStream::Ok || styles.size() != styleCount)
        return false;

    qint32 n = 0;
    in >> n;
    // Since each object record is at least minObjectRecord bytes, any n above remaining/6 cannot
    // be backed by data. This also bounds the reserve below.
    if (in.status() != QDataStream::Ok || n < 0 || n > remaining(buffer) / minObjectRecord)
        return false;
    QList<G_ref*> byIndex;
    byIndex.reserve(n);
    for (qint32 i = 0; i < n; ++i) {
        qint16 styleIndex = 0;
        qint16 parentCount = 0;
        in >> styleIndex >> parentCount;
        // Each parent index is a qint32, hence the division by 4.
        if (in.status() != QDataStream::Ok || parentCount < 0 || parentCount > remaining(buffer) / 4)
            return false;
        G_refs parents;
        for (int j = 0; j < parentCount; ++j) {
            qint32 p = -1;
            in >> p;
            // A parent must be an object read earlier, with an index below i. This keeps
            // byIndex.at(p) valid and keeps cycles out. If the read fails, p stays -1 and is
            // refused here.
            if (p < 0 || p >= i)
                return false;
            parents.appendPlain(byIndex.at(p));
        }
        // The packed header: a sketch has no recursion placeholders, and a
        // type without an object class is damage.
        qint16 header = 0;
        in >> header;
        if (in.status() != QDataStream::Ok)
            return false;
        // Seeking back lets ref->load read the header itself.
        buffer.seek(buffer.pos() - 2);
        // The low five bits give the type as a bit position: a header of 0x23 gives bit 3, which
        // is type mask 8.
        const int bit = header & 0x1F;
        if (bit > 14 || !G_ref::hasObjectClass(1 << bit) || ((1 << bit) == G_LOOP && !doc.isConstruction()))
            return false;
        // With no styles at all there is no first style to fall back to.
        if (styles.isEmpty())
            return false;
        // An out-of-range style index does not refuse the file. It is warned about, and the first
        // style is used instead.
        if (styleIndex < 0 || styleIndex >= styles.size()) {
            qWarning("QList::at: index %d out of range", int(styleIndex));
            styleIndex = 0;
        }

        // The new node's default drawstyle is released and replaced by the retained table style,
        // which keeps each style's count balanced.
        auto* ref = new G_ref(&doc);
        G_drawstyle* style = styles.at(styleIndex);
        style->retain();
        ref->drawstyle->release();
        ref->drawstyle = style;
        ref->parents = parents;
        // The header was checked above, so the node registers with the
        // document whatever follows; a failure leaves it for the caller's
        // clean-up.
        if (!ref->load(in))
            return false;
        // A node is appended only after a clean load, so later parent, given and group indices can
        // only reach fully read objects.
        byIndex.append(ref);
    }

    // Givens exist only in a construction body. A sketch body goes straight on to the groups.
    if (doc.isConstruction()) {
        auto& construction = static_cast<ZirkConstruction&>(doc);
        qint32 g = 0;
        in >> g;
        // There cannot be more givens than objects, and the contains check below refuses a given
        // listed twice.
        if (in.status() != QDataStream::Ok || g < 0 || g > n)
            return false;
        for (qint32 k = 0; k < g; ++k) {
            qint32 index = -1;
            in >> index;
            if (in.status() != QDataStream::Ok || index < 0 || index >= n
                || construction.givens.contains(byIndex.at(index)))
                return false;
            construction.givens.appendPlain(byIndex.at(index));
        }
    }

    qint32 m = 0;
    in >> m;
    // An empty group takes 8 bytes, so 40 bytes left allows at most 5 groups.
    if (in.status() != QDataStream::Ok || m < 0 || m > remaining(buffer) / minGroupRecord)
        return false;
    for (qint32 k = 0; k < m; ++k) {
        QString name;
        qint32 count = 0;
        if (!streamLengthFits(in))
            return false;
        in >> name >> count;
        if (in.status() != QDataStream::Ok || count < 0 || count > remaining(buffer) / 4)
            return false;
        // The group joins the document before its members are read, so a failure part-way leaves
        // it in the document for the caller.
        SelectionGroup* group = doc.addGroup(name);
        for (qint32 j = 0; j < count; ++j) {
            qint32 index = -1;
            in >> index;
            if (in.status() != QDataStream::Ok || index < 0 || index >= n)
                return false;
            group->addMember(byIndex.at(index));
        }
    }
    // A read error after the last explicit check still fails the body.
    return in.status() == QDataStream::Ok;
}

} // namespace

// Only the prefix plus three characters passes. The major digit is taken at size-3 and the minor
// digit from the last character, so "Zirk Document Version 0.2" gives a sketch with major 0 and
// minor 2.
ZirkHeader parseHeader(const QString& text)
{
    ZirkHeader h;
    const int size = int(text.size());
    if (text.startsWith(sketchMagic) && size == sketchMagic.size() + 3)
        h.isConstruction = false;
    else if (text.startsWith(constructionMagic) && size == constructionMagic.size() + 3)
        h.isConstruction = true;
    else
        return h;
    bool majorOk = false;
    bool minorOk = false;
    h.major = text.mid(size - 3, 1).toInt(&majorOk);
    h.minor = text.right(1).toInt(&minorOk);
    h.valid = majorOk && minorOk;
    return h;
}

ZirkHeader quickFileTest(QIODevice& device)
{
    const qint64 start = device.pos();
    const QByteArray head = device.peek(4);
    // The magic's length prefix is four bytes. Requiring the first three to be zero keeps the
    // length below 256, and the fourth byte is the length itself.
    if (head.size() < 4 || head.at(0) != 0 || head.at(1) != 0 || head.at(2) != 0)
        return {};
    const int length = uchar(head.at(3));
    // The file must hold more than the prefix and the magic together: a 52-byte magic needs 57
    // bytes from start.
    if (device.size() - start < length + 5)
        return {};
    G_fileStream in(&device);
    QString magic;
    in >> magic;
    // The position is restored before the status check, so it comes back even when the read
    // failed.
    device.seek(start);
    if (in.status() != QDataStream::Ok)
        return {};
    return parseHeader(magic);
}

namespace {

// The document with the magic of a construction or a sketch. A sketch written
// as a construction has no givens: no given masks and an empty given list.
QDataStream& writeDocument(QDataStream& out, ZirkDocument& doc, bool construction)
{
    // After sorting, each object's index is its position in refs, and the writer relies on parents
    // coming before children.
    doc.sortRefs();
    const G_refs& refs = doc.allRefs;
    out << (construction ? constructionMagic : sketchMagic) + currentVersion;
    // Given masks go before the body so they are read along with the header. A sketch written as a
    // construction writes a count of zero.
    const G_refs givens = doc.isConstruction() ? static_cast<ZirkConstruction&>(doc).givens : G_refs();
    if (construction) {
        out << qint32(givens.count());
        for (G_ref* g : givens)
            out << qint32(ZirkConstruction::givenTypeMask(g));
    }

    // Everything else is built in a separate byte array and written as one length-prefixed block.
    // The reader bounds all its count checks by that block's size.
    QByteArray body;
    {
        G_fileStream s(&body);
        // saveTable writes the style table and returns each style's position. An object whose
        // style is absent from the map is written with index 0.
        const QHash<const G_drawstyle*, int> styleIndex = G_drawstyle::saveTable(s, refs);
        QHash<const G_ref*, int> index;
        index.reserve(refs.count());
        for (int i = 0; i < refs.count(); ++i)
            index.insert(refs.at(i), i);
        s << qint32(refs.count());
        for (const G_ref* ref : refs) {
            s << quint16(styleIndex.value(ref->drawstyle, 0)) << qint16(ref->parents.count());
            for (const G_ref* p : ref->parents)
                s << qint32(index.value(p, 0));
            ref->save(s);
        }
        if (construction) {
            s << qint32(givens.count());
            for (const G_ref* g : givens)
                s << qint32(index.value(g, 0));
        }
        // Live members only, in file order, so that equal documents give
        // equal files.
        QList<const SelectionGroup*> written;
        // Groups with no live member are left out entirely, and members are sorted by index.
        for (const SelectionGroup* g : doc.selectionGroups()) {
            if (g->hasLiveMember())
                written.append(g);
        }
        s << qint32(written.size());
        for (const SelectionGroup* g : written) {
            QList<int> members;
            for (G_ref* m : g->members) {
                if (!m->deleted && index.contains(m))
                    members.append(index.value(m));
            }
            std::sort(members.begin(), members.end());
            s << g->name << qint32(members.size());
            for (int m : members)
                s << qint32(m);
        }
    }
    out << body;
    return out;
}

} // namespace

QDataStream& operator<<(QDataStream& out, ZirkDocument& doc)
{
    return writeDocument(out, doc, doc.isConstruction());
}

QDataStream& writeAsConstruction(QDataStream& out, ZirkDocument& doc)
{
    return writeDocument(out, doc, true);
}

// The document is written as a construction and read back into a fresh ZirkConstruction, giving it
// new objects of its own.
std::unique_ptr<ZirkConstruction> copyAsConstruction(ZirkDocument& doc)
{
    const QByteArray bytes = fileStreamBytes([&doc](QDataStream& out) { writeAsConstruction(out, doc); });
    auto construction = std::make_unique<ZirkConstruction>();
    G_fileStream in(bytes);
    in >> *construction;
    if (in.status() != QDataStream::Ok)
        return nullptr;
    return construction;
}

QDataStream& operator>>(QDataStream& in, ZirkDocument& doc)
{
    // Every failure goes through refuse. The document is cleared and the stream marked corrupt, so
    // a caller sees one state for any damage.
    auto refuse = [&in, &doc]() -> QDataStream& {
        doc.clearAll();
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    };
    QString magic;
    if (!streamLengthFits(in, maxMagicBytes))
        return refuse();
    in >> magic;
    const ZirkHeader header = parseHeader(magic);
    if (in.status() != QDataStream::Ok || !header.valid || header.isConstruction != doc.isConstruction())
        return refuse();
    // Given masks are present for construction versions above 0.0. Here they are read and
    // discarded, with their count first checked against the stream by streamHolds.
    if (header.isConstruction && (header.major > 0 || header.minor > 0)) {
        qint32 g = 0;
        in >> g;
        if (in.status() != QDataStream::Ok || !streamHolds(in, g, 4))
            return refuse();
        for (qint32 k = 0; k < g; ++k) {
            qint32 mask = 0;
            in >> mask;
            if (in.status() != QDataStream::Ok)
                return refuse();
        }
    }
    // Versions below 0.2 have no body. The document comes back empty with the stream status still
    // Ok.
    if (header.major == 0 && header.minor < 2)
        return in;

    QByteArray body;
    if (!streamLengthFits(in, -1, false))
        return refuse();
    in >> body;
    if (in.status() != QDataStream::Ok)
        return refuse();
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    G_fileStream inner(&buffer);
    // A freshly read document has nothing to undo: record nothing meanwhile.
    doc.setRecording(false);
    const bool ok = readBody(buffer, inner, doc);
    doc.setRecording(true);
    if (!ok)
        return refuse();
    buffer.close();

    // Objects are updated only once every record and group has been read, so each one computes
    // from a complete graph.
    doc.allRefs.updateAll();
    doc.clearUndo();
    return in;
}

ZirkDocument* loadZirkFile(const QString& path, QString* message)
{
    auto fail = [message](const QString& text) -> ZirkDocument* {
        if (message)
            *message = text;
        return nullptr;
    };
    if (!QFileInfo::exists(path))
        return fail(tr("Sorry, I am afraid that file %1 does not exist.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("The file %1 could not be opened for reading.").arg(path));
    // The header picks which document class to create, since operator>> refuses a magic of the
    // other kind.
    const ZirkHeader header = quickFileTest(file);
    if (!header.valid)
        return fail(tr("The file %1 does not look like a valid ZIRK file.").arg(path));
    ZirkDocument* doc = header.isConstruction ? new ZirkConstruction : new ZirkDocument;
    G_fileStream in(&file);
    in >> *doc;
    if (in.status() != QDataStream::Ok) {
        delete doc;
        return fail(tr("The file %1 is damaged or incomplete and was not opened.").arg(path));
    }
    // A freshly loaded document takes its path as file name and counts as unmodified.
    doc->setFileName(path);
    doc->setModified(false);
    return doc;
}

bool saveZirkFile(ZirkDocument& doc, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces path only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    G_fileStream out(&file);
    out << doc;
    // What is still buffered goes out here: commit() would not notice a
    // full disk refusing it, and would put an empty file in place.
    if (out.status() != QDataStream::Ok || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
