// The file format: exact bytes where they are fixed, round trips, and
// refusal of damaged files.
#include "tests/document/docfixture.h"

#include "document/zirkconstruction.h"

#include "geometry/drawstyle.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Writes each QChar as two bytes, high byte first, as QDataStream writes string characters by
// default; "AB" gives 00 41 00 42.
QByteArray utf16(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

// Big-endian 32-bit value, so be32(10) gives 00 00 00 0A.
QByteArray be32(quint32 v)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
    return out;
}

// QDataStream's layout for a QString: the byte length as a 32-bit prefix, then the characters; the
// 25-character document magic gets a prefix of 50.
QByteArray magicBytes(const QString& magic)
{
    return be32(quint32(magic.size() * 2)) + utf16(magic);
}

// Reads bytes into a new document of the kind asked for; null when refused.
std::unique_ptr<ZirkDocument> readBytes(const QByteArray& bytes, bool construction = false)
{
    // The flag picks the kind of document that receives the bytes, since a construction carries
    // extra data before the body.
    std::unique_ptr<ZirkDocument> doc(construction ? new ZirkConstruction : new ZirkDocument);
    // Any status other than QDataStream::Ok counts as a refusal.
    if (readDocument(bytes, *doc) != QDataStream::Ok) {
        // Refused as a whole: nothing is left behind.
        EXPECT_TRUE(doc->allRefs.isEmpty());
        EXPECT_TRUE(doc->selectionGroups().isEmpty());
        EXPECT_FALSE(doc->canEditUndo());
        return nullptr;
    }
    return doc;
}

// A document with one object of most kinds, styles, hidden objects, shown
// labels and groups.
void buildRich(ZirkDocument& doc)
{
    G_ref* a = freePoint(doc, 1.5, 2.25);
    G_ref* b = freePoint(doc, 100, 0);
    G_ref* c = freePoint(doc, 0, 100);
    G_ref* s = make(doc, G_SEGMENT, 4, {a, b});
    G_ref* l = make(doc, G_LINE, 4, {b, c});
    G_ref* circle = make(doc, G_CIRCLE, 4, {a, b});
    G_ref* arc = make(doc, G_ARC, 4, {b, a, c});
    make(doc, G_POINT, G_POINT_ON_CURVE, {circle});
    make(doc, G_POINT, G_POINT_INTERSECTION1, {circle, l});
    make(doc, G_POLYGON, 4, {a, b, c});
    make(doc, G_ARCSECTOR, 4, {arc});
    make(doc, G_CIRCLEINTERIOR, 4, {circle});
    make(doc, G_RAY, G_RAY_BISECTOR, {a, b, c});
    make(doc, G_LOCUS, G_LOCUS_TRACE, {a, s});
    make(doc, G_POINT, G_REFLECTED, {c, l});
    // s and the circle get the colour and pen width together; a alone gets a point style and a new
    // label.
    doc.selection().selectOnly({s, circle});
    doc.setColor(Qt::darkGreen);
    doc.setPenWidth(2);
    doc.selection().selectOnly({a});
    doc.setPointStyle(1);
    doc.changeLabel("A_(1)");
    doc.selection().selectOnly({a, s});
    // The group first holds a and s; a second, unnamed group holds the arc.
    doc.newGroup("first");
    doc.editShowLabels();
    doc.selection().selectOnly({c});
    // c is hidden, so a hidden object is in the file too.
    doc.editHide();
    doc.selection().selectOnly({arc});
    doc.newGroup(QString());
    doc.selection().selectOnly({s});
    // The new measurement is left selected, which is how the next line picks it up.
    doc.measureLength();
    G_ref* length = doc.selection().refs().first();
    // A calculation on that length puts a formula object with a parent into the file.
    doc.createCalculation(QString(QChar(ushort(19000))) + "^2", G_refs{length});
}

TEST(File, EmptySketchBytes)
{
    ZirkDocument doc;
    // Ten body bytes: a zero 16-bit count, then two zero 32-bit counts, the layout sketchWithBody
    // writes for the style, object and group counts.
    const QByteArray body = QByteArray(2, 0) + be32(0) + be32(0);
    // The magic string, then the body as a length-prefixed byte array: be32(10) followed by the
    // ten bytes.
    const QByteArray expected = magicBytes("Zirk Document Version 0.2") + be32(10) + body;
    EXPECT_EQ(documentBytes(doc), expected);
}

TEST(File, ConstructionWritesGivenMasksBeforeTheBody)
{
    ZirkConstruction doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 1, 1);
    // Both points are flagged as given and also listed in givens.
    a->given = b->given = true;
    doc.givens = G_refs{a, b};
    const QByteArray bytes = documentBytes(doc);
    // Magic, then a count of two and one 32-bit value per given, all before the body.
    const QByteArray head = magicBytes("Zirk Construction Version 0.2") + be32(2) + be32(1) + be32(1);
    EXPECT_TRUE(bytes.startsWith(head));

    auto back = readBytes(bytes, true);
    ASSERT_TRUE(back);
    auto& read = static_cast<ZirkConstruction&>(*back);
    ASSERT_EQ(read.givens.count(), 2);
    // The first given is the first object read back, and the second keeps its given flag.
    EXPECT_EQ(read.givens.at(0), read.allRefs.at(0));
    EXPECT_TRUE(read.givens.at(1)->given);
    EXPECT_EQ(documentBytes(read), bytes);
}

TEST(File, SaveLoadSaveIsByteIdentical)
{
    ZirkDocument doc;
    buildRich(doc);
    const QByteArray first = documentBytes(doc);
    auto back = readBytes(first);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->allRefs.count(), doc.allRefs.count());
    // A freshly read document has no undo or redo history.
    EXPECT_FALSE(back->canEditUndo());
    EXPECT_FALSE(back->canEditRedo());
    EXPECT_EQ(documentBytes(*back), first);
    // Saving twice changes nothing either.
    EXPECT_EQ(documentBytes(doc), first);

    // What came back is what went in.
    for (int i = 0; i < doc.allRefs.count(); ++i) {
        const G_ref* x = doc.allRefs.at(i);
        const G_ref* y = back->allRefs.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(x->type, y->type);
        EXPECT_EQ(x->kind, y->kind);
        EXPECT_EQ(x->visible, y->visible);
        EXPECT_EQ(x->labelVisible, y->labelVisible);
        EXPECT_EQ(x->exists, y->exists);
        EXPECT_EQ(x->label.text(), y->label.text());
        // Reading merges styles into the shared pool, so equal styles end up as the very same
        // object.
        EXPECT_EQ(x->drawstyle, y->drawstyle); // merged into the same pooled style
        ASSERT_EQ(x->parents.count(), y->parents.count());
        for (int j = 0; j < x->parents.count(); ++j)
            EXPECT_EQ(doc.allRefs.indexOf(x->parents.at(j)), back->allRefs.indexOf(y->parents.at(j)));
    }
    ASSERT_EQ(back->selectionGroups().size(), 2);
    EXPECT_EQ(back->selectionGroups().at(0)->name, "first");
    EXPECT_EQ(back->selectionGroups().at(0)->members.size(), 2);
    EXPECT_TRUE(back->allRefs.at(0)->groups.contains(back->selectionGroups().at(0)));
}

TEST(File, ParentsAreWrittenFirstAndTheDocumentKeepsThatOrder)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 10, 0);
    G_ref* s = make(doc, G_SEGMENT, 4, {a, b});
    G_ref* m = make(doc, G_POINT, G_POINT_MIDPOINT, {s});
    // Put the children in front of their parents.
    doc.allRefs = G_refs{m, s, b, a};
    const QByteArray bytes = documentBytes(doc);
    // Writing puts the document's own list into parents-first order as a side effect: m, s, b, a
    // becomes a, b, s, m.
    EXPECT_EQ(doc.allRefs, (G_refs{a, b, s, m}));
    auto back = readBytes(bytes);
    ASSERT_TRUE(back);
    // The read document keeps that order: index 2 is the segment with parents 0 and 1, index 3 its
    // midpoint.
    EXPECT_EQ(back->allRefs.at(2)->type, G_SEGMENT);
    EXPECT_EQ(back->allRefs.at(2)->parents, (G_refs{back->allRefs.at(0), back->allRefs.at(1)}));
    EXPECT_EQ(back->allRefs.at(3)->parents, G_refs{back->allRefs.at(2)});
}

TEST(File, GroupsWithoutLiveMembersAreNotWritten)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 1, 0);
    doc.selection().selectOnly({a});
    doc.newGroup("gone");
    doc.selection().selectOnly({a, b});
    doc.newGroup("half");
    doc.selection().selectOnly({a});
    // Deleting a leaves gone with no live member and half with only b.
    doc.editDelete();
    auto back = readBytes(documentBytes(doc));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->selectionGroups().size(), 1);
    EXPECT_EQ(back->selectionGroups().first()->name, "half");
    EXPECT_EQ(back->selectionGroups().first()->members.size(), 1);
}

TEST(File, OldVersionOpensEmpty)
{
    ZirkDocument doc;
    freePoint(doc, 0, 0);
    QByteArray bytes = documentBytes(doc);
    // The replacement has the same length, so the length prefix still fits; the older version is
    // accepted but read as an empty sketch.
    bytes.replace(utf16("Version 0.2"), utf16("Version 0.1"));
    auto back = readBytes(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->allRefs.isEmpty());
}

TEST(File, HeaderCheck)
{
    struct Case
    {
        QString text;
        bool valid;
        bool construction;
        int major;
        int minor;
    };
    // Refused: a missing minor number, a two-digit minor, a non-digit major, an unknown word in
    // place of Document or Construction, and the empty string.
    const Case cases[] = {
        {"Zirk Document Version 0.2", true, false, 0, 2},
        {"Zirk Construction Version 1.7", true, true, 1, 7},
        {"Zirk Document Version 0.", false, false, 0, 0},
        {"Zirk Document Version 0.12", false, false, 0, 0},
        {"Zirk Document Version x.2", false, false, 0, 0},
        {"Zirk Drawing Version 0.2", false, false, 0, 0},
        {"", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ZirkHeader h = parseHeader(c.text);
        EXPECT_EQ(h.valid, c.valid);
        // Kind and version numbers are checked only for headers that parse.
        if (c.valid) {
            EXPECT_EQ(h.isConstruction, c.construction);
            EXPECT_EQ(h.major, c.major);
            EXPECT_EQ(h.minor, c.minor);
        }
    }
}

TEST(File, QuickTestLooksAtTheLengthPrefixFirst)
{
    ZirkDocument doc;
    const QByteArray good = documentBytes(doc);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool valid;
    };
    // length 256 replaces the magic's prefix of 50. null string uses 0xFFFFFFFF, QDataStream's
    // marker for a null QString. wrong magic keeps 50 of the 52 bytes its prefix announces, then
    // four zero bytes.
    const Case cases[] = {
        {"good", good, true},
        {"length 256", be32(256) + good.mid(4), false},
        {"null string", be32(0xFFFFFFFF) + good.mid(4), false},
        {"shorter than the length + 5", good.left(4 + 50), false},
        {"three bytes", good.left(3), false},
        {"wrong magic", magicBytes("Zirk Document Version 0.2x").left(54) + be32(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh buffer per row, opened read-only, so the position check starts from zero each
        // time.
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(quickFileTest(buffer).valid, c.valid);
        // quickFileTest must leave the device where it found it, so a full read can then start
        // from the beginning.
        EXPECT_EQ(buffer.pos(), 0); // nothing consumed
    }
}

// A hand-made body: the default style, then the given object records, then
// the group count unless it is negative.
QByteArray sketchWithBody(const std::function<void(QDataStream&)>& objects, qint32 groups = 0)
{
    QByteArray body;
    {
        // The stream lives only in this block, so body is complete before it is itself written out
        // below.
        G_fileStream s(&body);
        // A style table with one entry built from the defaults, so object records can refer to
        // style 0.
        s << qint16(1) << qint8(3) << G_drawstyle::defaultFont() << G_drawstyle::defaultPen()
          << G_drawstyle::defaultBrush();
        objects(s);
        // A negative count leaves the group section to the objects callback, which may write its
        // own group records or none.
        if (groups >= 0)
            s << groups;
    }
    QByteArray file;
    G_fileStream out(&file);
    // The body goes out as a QByteArray, so it gets its own 32-bit length prefix after the magic.
    out << QString("Zirk Document Version 0.2") << body;
    return file;
}

// A free point record: style 0, no parents, header, label, x and y.
void freePointRecord(QDataStream& s, float x, float y)
{
    s << quint16(0) << qint16(0) << G_ref::packHeader(G_POINT, G_POINT_FREE, true, false, false, false)
      << QString("P") << float(20) << float(20) << x << y;
}

TEST(File, HandMadeBodyReads)
{
    auto doc = readBytes(sketchWithBody([](QDataStream& s) {
        s << qint32(3);
        freePointRecord(s, 0, 0);
        freePointRecord(s, 4, 0);
        // The segment names parents 0 and 1, the two points written before it. Its header flags
        // are read back below as exists and labelVisible, and the trailing double becomes the
        // label's param.
        s << quint16(0) << qint16(2) << qint32(0) << qint32(1)
          << G_ref::packHeader(G_SEGMENT, 4, true, true, false, false) << QString("s") << float(1) << float(2)
          << double(0.25);
    }));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->allRefs.count(), 3);
    EXPECT_TRUE(doc->allRefs.at(2)->exists);
    EXPECT_TRUE(doc->allRefs.at(2)->labelVisible);
    EXPECT_DOUBLE_EQ(doc->allRefs.at(2)->label.param, 0.25);
}

TEST(File, DamagedBodiesAreRefusedWhole)
{
    // Pool size before the reads; a refused file must leave none of its styles in the pool.
    const qsizetype styles = G_drawstyle::pool().size();
    struct Case
    {
        const char* name;
        std::function<void(QDataStream&)> objects;
        qint32 groups;
    };
    const std::vector<Case> cases = {
        {"parent index equal to own index",
         [](QDataStream& s) {
             s << qint32(2);
             freePointRecord(s, 0, 0);
             // Record 1 naming index 1 as its parent names itself; parents must come earlier in
             // the file.
             s << quint16(0) << qint16(1) << qint32(1)
               << G_ref::packHeader(G_POINT, G_POINT_MIDPOINT, true, false, false, false) << QString("M")
               << float(0) << float(0);
         },
         0},
        {"negative parent index",
         [](QDataStream& s) {
             s << qint32(2);
             freePointRecord(s, 0, 0);
             s << quint16(0) << qint16(1) << qint32(-1)
               << G_ref::packHeader(G_POINT, G_POINT_MIDPOINT, true, false, false, false) << QString("M")
               << float(0) << float(0);
         },
         0},
        {"type without an object class",
         [](QDataStream& s) {
             s << qint32(2);
             freePointRecord(s, 0, 0);
             // A raw header value from which the reader cannot build any object.
             s << quint16(0) << qint16(0) << qint16(13) << QString("x") << float(0) << float(0);
         },
         0},
        {"type bit beyond the table",
         [](QDataStream& s) { s << qint32(1) << quint16(0) << qint16(0) << qint16(20); }, 0},
        {"recursion placeholder in a sketch",
         [](QDataStream& s) {
             s << qint32(1) << quint16(0) << qint16(0)
               << G_ref::packHeader(G_LOOP, 0, false, false, false, false);
         },
         0},
        {"object count beyond the data",
         [](QDataStream& s) {
             // Claims 1000 records but holds one.
             s << qint32(1000);
             freePointRecord(s, 0, 0);
         },
         0},
        {"negative object count", [](QDataStream& s) { s << qint32(-1); }, 0},
        {"parent count beyond the data",
         [](QDataStream& s) { s << qint32(1) << quint16(0) << qint16(30000) << qint32(0); }, 0},
        {"group count beyond the data",
         [](QDataStream& s) {
             s << qint32(1);
             freePointRecord(s, 0, 0);
         },
         5},
        {"label text longer than the data",
         [](QDataStream& s) {
             s << qint32(1) << quint16(0) << qint16(0)
               << G_ref::packHeader(G_POINT, G_POINT_FREE, true, false, false, false) << quint32(0x7ffffff0)
               << float(20) << float(20) << float(0) << float(0);
         },
         0},
        {"group name longer than the data",
         [](QDataStream& s) {
             s << qint32(1);
             freePointRecord(s, 0, 0);
             // A hand-written group record whose name length reaches far beyond the data; -1 below
             // leaves off the helper's own group count.
             s << qint32(1) << quint32(0x7ffffff0) << qint32(1) << qint32(0);
         },
         -1},
        {"object record cut short",
         [](QDataStream& s) {
             s << qint32(2);
             freePointRecord(s, 0, 0);
             // The second record stops after its first coordinate.
             s << quint16(0) << qint16(0)
               << G_ref::packHeader(G_POINT, G_POINT_FREE, true, false, false, false) << QString("Q")
               << float(1);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarningCatcher quiet;
        EXPECT_FALSE(readBytes(sketchWithBody(c.objects, c.groups)));
    }
    // A group naming an object that is not there: the group records are
    // written by hand after an object count of one, and the automatic group
    // count is left off by cutting it.
    {
        WarningCatcher quiet;
        const QByteArray bytes = sketchWithBody(
            [](QDataStream& s) {
                s << qint32(1);
                freePointRecord(s, 0, 0);
                // Group g with one member at index 1, while the only object has index 0.
                s << qint32(1) << QString("g") << qint32(1) << qint32(1);
            },
            -1);
        EXPECT_FALSE(readBytes(bytes));
    }
    // None of the refused reads left a style behind in the pool.
    EXPECT_EQ(G_drawstyle::pool().size(), styles);
}

TEST(File, LengthsAndStylesZirkNeverWritesAreRefused)
{
    const qsizetype styles = G_drawstyle::pool().size();
    WarningCatcher quiet;
    // A body longer than the file.
    EXPECT_FALSE(readBytes(magicBytes("Zirk Document Version 0.2") + be32(0x7ffffff0) + QByteArray(64, 0)));
    // A magic longer than any magic.
    EXPECT_FALSE(readBytes(be32(0x7ffffff0) + utf16("Zirk")));
    // A style table whose brush is a gradient with more stops than the file
    // has bytes, behind a good first style that must not stay in the pool.
    QByteArray body;
    {
        G_fileStream s(&body);
        QPen pen = G_drawstyle::defaultPen();
        // The changed pen colour makes the first style differ from the default one, so keeping it
        // after the refusal would change the pool's size.
        pen.setColor(QColor(7, 8, 9));
        // Two styles: the first is good, and the second's brush is a radial gradient whose stop
        // count claims far more stops than follow.
        s << qint16(2) << qint8(3) << G_drawstyle::defaultFont() << pen << G_drawstyle::defaultBrush()
          << qint8(3) << G_drawstyle::defaultFont() << G_drawstyle::defaultPen()
          << quint8(Qt::RadialGradientPattern) << quint32(0xff000000) << qint32(1) << quint32(0x10000000)
          << qint32(0) << qint32(0);
    }
    QByteArray file;
    {
        G_fileStream out(&file);
        out << QString("Zirk Document Version 0.2") << body;
    }
    EXPECT_FALSE(readBytes(file));
    EXPECT_EQ(G_drawstyle::pool().size(), styles);
}

TEST(File, EveryTruncationIsRefused)
{
    ZirkDocument doc;
    buildRich(doc);
    const QByteArray bytes = documentBytes(doc);
    // Taken after buildRich, so only styles left by refused reads would change the count.
    const qsizetype styles = G_drawstyle::pool().size();
    WarningCatcher quiet;
    // Every prefix, from zero bytes up to one short of the whole file, must be refused; the
    // assertion stops at the first accepted length and prints it as n.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        ASSERT_FALSE(readBytes(bytes.left(n))) << n;
    EXPECT_EQ(G_drawstyle::pool().size(), styles);
}

TEST(File, FilesOnDiskAndTheirMessages)
{
    QTemporaryDir dir;
    ZirkDocument doc;
    buildRich(doc);
    const QString good = dir.filePath("good.zrk");
    // Saved into a temporary directory, which QTemporaryDir removes when dir goes out of scope.
    ASSERT_TRUE(saveZirkFile(doc, good));

    QString message;
    // The loaded document is owned here; on failure loadZirkFile returns null and fills in message
    // instead.
    std::unique_ptr<ZirkDocument> back(loadZirkFile(good, &message));
    ASSERT_TRUE(back);
    // A document just loaded counts as unmodified and remembers the path it came from.
    EXPECT_FALSE(back->isModified());
    EXPECT_EQ(back->fileName(), good);
    EXPECT_FALSE(back->isConstruction());

    const QString missing = dir.filePath("missing.zrk");
    EXPECT_EQ(loadZirkFile(missing, &message), nullptr);
    EXPECT_EQ(message, QString("Sorry, I am afraid that file %1 does not exist.").arg(missing));

    const QString text = dir.filePath("text.zrk");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Plain text fails the header check, giving the not-a-ZIRK-file message rather than the
        // damaged one.
        f.write("just some text\n");
    }
    EXPECT_EQ(loadZirkFile(text, &message), nullptr);
    EXPECT_EQ(message, QString("The file %1 does not look like a valid ZIRK file.").arg(text));

    const QString cut = dir.filePath("cut.zrk");
    {
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Only the last 7 bytes are dropped, so the start of the file is intact and the message
        // must name the file and say it is damaged.
        out.write(in.readAll().chopped(7));
    }
    EXPECT_EQ(loadZirkFile(cut, &message), nullptr);
    EXPECT_TRUE(message.contains(cut));
    EXPECT_TRUE(message.contains("damaged"));
}

} // namespace
