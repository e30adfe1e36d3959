/*
 * Checks the shared, reference-counted pool of draw styles: the default style's attributes, how
 * match finds or adds a style, and how release removes a style once no holder is left. It also
 * round-trips the style table that saveTable writes and loadTable reads. The table tests build
 * damaged or oversized byte streams with TableBytes and run loadTable inside a heap watch. They
 * show that each such table yields no rows, leaves the pool as it was, and allocates in proportion
 * to its bytes rather than to the counts and lengths written in it.
 */
#include "tests/graph/graph_fixture.h"

#include "geometry/drawstyle.h"
#include "tests/graph/heap_watch.h"

#include "geometry/streamlimits.h"

#include <gtest/gtest.h>

#include <QDataStream>

#include <cstdio>
#include <initializer_list>

namespace {

TEST(G_drawstyle, DefaultAttributes)
{
    // Each defaultStyle call in these tests is paired with a release at the end, so the counts in
    // the pool balance.
    G_drawstyle* s = G_drawstyle::defaultStyle();
    EXPECT_EQ(s->pointStyle, 3);
    EXPECT_EQ(s->font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(s->font.pointSize(), 20);
    EXPECT_EQ(s->font.weight(), QFont::Normal);
    EXPECT_FALSE(s->font.italic());
    EXPECT_EQ(s->pen.color(), QColor(Qt::black));
    EXPECT_EQ(s->pen.width(), 0);
    EXPECT_EQ(s->pen.style(), Qt::SolidLine);
    EXPECT_EQ(s->brush.color(), QColor(Qt::black));
    EXPECT_EQ(s->brush.style(), Qt::Dense4Pattern);
    s->release();
}

TEST(G_drawstyle, EqualAttributesShareOneStyleThatLeavesWithItsLastHolder)
{
    // The size is read first so that the test holds whatever styles other tests left in the pool.
    const qsizetype before = G_drawstyle::pool().size();
    const QPen red(QBrush(Qt::red), 2, Qt::DashLine);
    // Font and brush are passed as null, while the point style and the pen are given.
    G_drawstyle* a = G_drawstyle::match(2, nullptr, &red, nullptr);
    G_drawstyle* b = G_drawstyle::match(2, nullptr, &red, nullptr);
    EXPECT_EQ(a, b);
    // Two matches of equal attributes give one style with one reference per match.
    EXPECT_EQ(a->refcount, 2);
    EXPECT_EQ(G_drawstyle::pool().size(), before + 1);
    // A different attribute is a different style.
    const QPen blue(QBrush(Qt::blue), 2, Qt::DashLine);
    G_drawstyle* c = G_drawstyle::match(2, nullptr, &blue, nullptr);
    EXPECT_NE(c, a);
    c->release();
    a->release();
    // After a is released, b still holds the shared style, so it stays in the pool.
    EXPECT_TRUE(G_drawstyle::pool().contains(b));
    b->release();
    // The last holder's release takes the style out, so the pool is back to its starting size.
    EXPECT_EQ(G_drawstyle::pool().size(), before);
}

TEST(G_drawstyle, MatchWithAbsentAttributesTakesTheFirstFit)
{
    // Holding the default style makes sure the pool is not empty, so the match has something to
    // return.
    G_drawstyle* d = G_drawstyle::defaultStyle();
    // Nothing given: any style fits, the oldest one is returned.
    G_drawstyle* any = G_drawstyle::match(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(any, G_drawstyle::pool().first());
    // The match added a reference to the style it returned, so that reference is released here.
    any->release();
    d->release();
}

TEST(G_drawstyle, TableRoundTripMergesIntoThePool)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(1, 0);
    G_ref* c = g.point(2, 0);
    const QPen green(QBrush(Qt::green), 3, Qt::DotLine);
    const QFont font(QStringLiteral("Courier"), 12, QFont::Normal, true);
    const QBrush brush(Qt::yellow, Qt::SolidPattern);
    // a and c get the same attributes and so share one style, while b keeps another one.
    a->setDrawstyle(G_drawstyle::match(1, &font, &green, &brush));
    c->setDrawstyle(G_drawstyle::match(1, &font, &green, &brush));

    QByteArray data;
    {
        G_fileStream out(&data);
        // Styles are indexed in order of first appearance: a's style gets 0, b's gets 1, and c
        // repeats index 0, which leaves two rows.
        const QHash<const G_drawstyle*, int> index = G_drawstyle::saveTable(out, G_refs{a, b, c});
        EXPECT_EQ(index.value(a->drawstyle), 0);
        EXPECT_EQ(index.value(b->drawstyle), 1);
        EXPECT_EQ(index.value(c->drawstyle), 0);
        EXPECT_EQ(index.size(), 2);
    }
    // The table opens with its row count as a big-endian 16-bit number, so bytes 0x00 and 0x02
    // read back as 2.
    EXPECT_EQ(qint16((uchar(data[0]) << 8) | uchar(data[1])), 2);

    const qsizetype poolSize = G_drawstyle::pool().size();
    // The table is loaded twice to show that a repeated load merges again instead of adding
    // copies.
    for (int load = 0; load < 2; ++load) {
        G_fileStream in(data);
        const QList<G_drawstyle*> rows = G_drawstyle::loadTable(in);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(in.status(), QDataStream::Ok);
        // The reader must consume exactly the bytes that saveTable wrote.
        EXPECT_TRUE(in.atEnd());
        // Equal styles already in the pool are reused, not duplicated.
        EXPECT_EQ(rows[0], a->drawstyle);
        EXPECT_EQ(rows[1], b->drawstyle);
        EXPECT_EQ(G_drawstyle::pool().size(), poolSize);
        // Each loaded row carries its own reference, which the caller releases.
        for (G_drawstyle* s : rows)
            s->release();
    }
}

// Builds a style table row by row in the file's encodings.
struct TableBytes
{
    // data is declared before out because out writes into it, and members are built in the order
    // they are declared.
    QByteArray data;
    G_fileStream out{&data};
    // The row count is written first, as saveTable does, so every table built here starts with a
    // count.
    explicit TableBytes(qint16 count) { out << count; }
    void row(const G_drawstyle& s) { out << qint8(s.pointStyle) << s.font << s.pen << s.brush; }
    // The point style and the default font, up to the pen.
    void head(const G_drawstyle& s) { out << qint8(s.pointStyle) << s.font; }
    // Each int is written as one unsigned byte, so a test can lay out a field byte by byte.
    void raw(std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            out << quint8(b);
    }
    // Writes four bytes in the stream's byte order, as the counts and lengths in the format are
    // written.
    void u32(quint32 v) { out << v; }
};

TEST(G_drawstyle, TruncatedTableYieldsNoRows)
{
    G_drawstyle* d = G_drawstyle::defaultStyle();
    // The count claims three rows but only two are written, and chopping one byte cuts off the
    // second row as well.
    TableBytes t(3);
    t.row(*d);
    t.row(*d);
    t.data.chop(1);
    G_fileStream in(t.data);
    const QList<G_drawstyle*> rows = G_drawstyle::loadTable(in);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_NE(in.status(), QDataStream::Ok);
    EXPECT_EQ(d->refcount, 1); // the rows merged before the damage were released
    d->release();
}

// Tables zirk never writes, each refused as damage before any reader
// allocates for the counts and lengths in it, with nothing left in the pool.
struct Hostile
{
    const char* name;
    void (*build)(TableBytes&, const G_drawstyle&);
    // The number of rows that build writes, used as the table's count on the first pass.
    qint16 rows = 1;
};

// Writes a valid point style, font and pen, then a brush whose style is the given gradient.
void gradient(TableBytes& t, const G_drawstyle& d, int style)
{
    t.head(d);
    t.out << d.pen;
    // Style, colour, gradient type, then a stop count far beyond the data.
    t.raw({style, 0xff, 0, 0, 0});
    t.u32(1);
    t.u32(0x10000000);
    t.raw({0x3f, 0xf0, 0, 0, 0, 0, 0, 0});
}

const Hostile hostileTables[] = {
    {"linear gradient with a huge stop count",
     [](TableBytes& t, const G_drawstyle& d) { gradient(t, d, Qt::LinearGradientPattern); }},
    {"radial gradient with a huge stop count",
     [](TableBytes& t, const G_drawstyle& d) { gradient(t, d, Qt::RadialGradientPattern); }},
    {"conical gradient with a huge stop count",
     [](TableBytes& t, const G_drawstyle& d) { gradient(t, d, Qt::ConicalGradientPattern); }},
    {"texture brush",
     [](TableBytes& t, const G_drawstyle& d) {
         t.head(d);
         t.out << d.pen;
         t.raw({Qt::TexturePattern, 0xff, 0, 0, 0});
         // A length far beyond the bytes that follow.
         t.u32(0x7ffffff0);
     }},
    {"brush style with no name",
     [](TableBytes& t, const G_drawstyle& d) {
         t.head(d);
         t.out << d.pen;
         // 200 is taken as a brush style that has no name, as this entry says.
         t.raw({200, 0xff, 0, 0, 0});
     }},
    {"custom dash pen",
     [](TableBytes& t, const G_drawstyle& d) {
         t.head(d);
         // One byte carries the pen's style, cap and join together, here with the custom dash
         // style.
         t.raw({int(Qt::CustomDashLine) | int(Qt::SquareCap) | int(Qt::BevelJoin), 1, 0xff, 0, 0, 0});
         t.out << d.brush;
     }},
    {"pen style with no name",
     [](TableBytes& t, const G_drawstyle& d) {
         t.head(d);
         t.raw({0x0f, 1, 0xff, 0, 0, 0});
         t.out << d.brush;
     }},
    {"family length past the end",
     [](TableBytes& t, const G_drawstyle&) {
         // A point style byte followed directly by a family string whose length runs far past the
         // end.
         t.raw({3});
         t.u32(0x7ffffff0);
         t.raw({0, 0x41, 0, 0x72});
     }},
    {"family of odd length",
     [](TableBytes& t, const G_drawstyle& d) {
         t.raw({3});
         // QDataStream stores a QString as a byte length followed by UTF-16 units, so an odd
         // length cannot be whole characters.
         t.u32(3);
         t.raw({0, 0x41, 0});
         t.raw({0, 200, 5, 0, 50, 0});
         t.out << d.pen << d.brush;
     }},
    {"family name longer than any font's",
     [](TableBytes& t, const G_drawstyle& d) {
         QFont f = d.font;
         // A family of 600 characters.
         f.setFamily(QString(600, QLatin1Char('x')));
         t.out << qint8(3) << f << d.pen << d.brush;
     }},
    {"good row, then a gradient",
     [](TableBytes& t, const G_drawstyle& d) {
         // The first row gets its own pen colour so that loading it adds a new style to the pool.
         // The damaged second row must then make the reader take that style out again.
         QPen pen = d.pen;
         pen.setColor(QColor(1, 2, 3));
         t.out << qint8(2) << d.font << pen << d.brush;
         gradient(t, d, Qt::RadialGradientPattern);
     },
     2},
};

TEST(G_drawstyle, HostileTablesAreRefusedWithinLittleMemory)
{
    G_drawstyle* d = G_drawstyle::defaultStyle();
    // The pool is snapshotted so that every refused load can be checked to leave it exactly as it
    // was.
    const QList<G_drawstyle*> poolBefore = G_drawstyle::pool();

    // What a good table of two rows costs, for scale.
    TableBytes good(2);
    good.row(*d);
    good.row(*d);
    G_fileStream goodIn(good.data);
    // A good table of two rows is loaded under the heap watch, so its peak serves as the baseline
    // for the refused loads.
    startHeapWatch();
    QList<G_drawstyle*> rows = G_drawstyle::loadTable(goodIn);
    const HeapUse goodUse = stopHeapWatch();
    ASSERT_EQ(rows.size(), 2);
    for (G_drawstyle* s : rows)
        s->release();

    for (const Hostile& h : hostileTables) {
        SCOPED_TRACE(h.name);
        // The rows it has, with room behind them so that the row itself is
        // judged; then a count far beyond the data.
        for (qint16 count : {h.rows, qint16(1000)}) {
            TableBytes t(count);
            h.build(t, *d);
            if (count == h.rows)
                t.data.append(64, '\0');
            G_fileStream in(t.data);
            startHeapWatch();
            rows = G_drawstyle::loadTable(in);
            const HeapUse use = stopHeapWatch();
            EXPECT_TRUE(rows.isEmpty());
            EXPECT_NE(in.status(), QDataStream::Ok);
            EXPECT_EQ(G_drawstyle::pool(), poolBefore);
            EXPECT_EQ(d->refcount, 1);
            // In proportion to the input, never to the counts in it.
            EXPECT_LE(use.largestRequest, 4 * t.data.size() + 4096);
            EXPECT_LE(use.peakHeld, goodUse.peakHeld + 4 * t.data.size() + 4096);
            // The rows are expected to be empty, but any that come back are still released so that
            // a failed check leaves no references behind.
            for (G_drawstyle* s : rows)
                s->release();
        }
    }
    // A count beyond the rows present, and a negative one.
    for (qint16 count : {qint16(32000), qint16(-1)}) {
        TableBytes t(count);
        t.row(*d);
        G_fileStream in(t.data);
        EXPECT_TRUE(G_drawstyle::loadTable(in).isEmpty()) << count;
        EXPECT_NE(in.status(), QDataStream::Ok) << count;
        EXPECT_EQ(d->refcount, 1);
    }
    // Prints the good table's figures so the limits can be seen against them.
    std::printf("good table: largest request %lld, peak %lld bytes\n", (long long)goodUse.largestRequest,
                (long long)goodUse.peakHeld);
    d->release();
}

} // namespace
