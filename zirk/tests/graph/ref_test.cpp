/*
 * Tests for G_ref, the node of the construction graph. They cover creation, which takes the
 * document's style, registers, labels and records an undo; existence spreading through updates;
 * removal and its undo; reconstraining; style changes with their reference counts; the packed
 * header that save writes and load reads back; and acceptedTypes, which narrows what a node may
 * become from what its children need. RecordingDocument implements the document interface by
 * keeping every call it gets, so each test can check which document hooks a node used. Most tests
 * build nodes with no document, and set doc on one node only when its calls should be seen.
 */
#include "tests/graph/graph_fixture.h"

#include "geometry/streamlimits.h"
#include "geometry/drawstyle.h"
#include "graph/g_document.h"
#include "graph/g_shapeobjects.h"
#include "graph/g_undorecord.h"

#include <gtest/gtest.h>

#include <QDataStream>

namespace {

// The least a node needs of a document, recording what it is told.
class RecordingDocument : public G_document
{
public:
    // The document owns the undo records handed to record and one reference on its style, and
    // gives up both here.
    ~RecordingDocument() override
    {
        qDeleteAll(records);
        style->release();
    }
    void addRef(G_ref* ref) override { added.append(ref); }
    void delRef(G_ref* ref) override { removed.append(ref); }
    G_drawstyle* currentDrawstyle() const override { return style; }
    // Labels are numbered from 1 per document, so the first node created gets "L1".
    QString defaultLabel(G_ref*) override { return QStringLiteral("L%1").arg(++labels); }
    bool isConstruction() const override { return construction; }
    void record(G_undoRecord* r) override { records.append(r); }
    void sortRefs() override { ++sorts; }
    // A given index past the end yields null rather than reading out of range.
    G_ref* givenAt(int i) const override { return i < givens.count() ? givens.at(i) : nullptr; }

    // The style comes from match holding one reference, which belongs to this document and is
    // released in the destructor.
    G_drawstyle* style = G_drawstyle::match(1, nullptr, nullptr, nullptr);
    QList<G_ref*> added, removed;
    QList<G_undoRecord*> records;
    G_refs givens;
    bool construction = false;
    int labels = 0;
    int sorts = 0;
};

// Serializes one node through its save and returns the raw bytes, so sizes and header bits can be
// checked directly.
QByteArray saved(const G_ref& r)
{
    return fileStreamBytes([&r](QDataStream& s) { r.save(s); });
}

// Before create, a node built with a document has the default style; create swaps it for the
// document's current style and takes a reference on it.
TEST(G_ref, CreateTakesTheDocumentStyleRegistersAndLabels)
{
    RecordingDocument doc;
    G_ref a(&doc);
    G_drawstyle* defaultStyle = a.drawstyle;
    EXPECT_EQ(defaultStyle->pointStyle, 3);
    a.create(G_POINT, G_POINT_FREE, {}, &doc, true);
    EXPECT_EQ(a.drawstyle, doc.style);
    // Two references: the one the document took from match and the one the node took in create.
    EXPECT_EQ(doc.style->refcount, 2);
    EXPECT_EQ(doc.added, QList<G_ref*>{&a});
    ASSERT_EQ(doc.records.size(), 1);
    EXPECT_NE(dynamic_cast<G_undoCreation*>(doc.records.first()), nullptr);
    EXPECT_EQ(a.label.text(), QStringLiteral("L1"));
    EXPECT_FALSE(a.labelVisible);
    EXPECT_TRUE(a.exists);
    ASSERT_NE(dynamic_cast<G_pointObject*>(a.object), nullptr);
}

// G_ANNOTATION has no object class, so create stops before it registers anything and warns with
// the type's numeric value.
TEST(G_ref, UnknownTypeIsRefusedWithoutTouchingTheDocument)
{
    RecordingDocument doc;
    G_ref a(&doc);
    WarningCatcher w;
    a.create(G_ANNOTATION, 0, {}, &doc, false);
    EXPECT_EQ(a.object, nullptr);
    EXPECT_TRUE(doc.added.isEmpty());
    EXPECT_TRUE(w.messages.contains(QStringLiteral("Unknown type 8192!\n")));
}

// Two lines that are parallel have no intersection; what hangs off it does
// not exist either, and all of it exists again after one pass once they meet.
TEST(G_ref, ExistenceFlowsDownAndBackInOnePass)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(10, 0);
    G_ref* c = g.point(0, 5);
    G_ref* d = g.point(10, 5);
    G_ref* l1 = g.make(G_LINE, G_LINE_TWO_POINTS, {a, b});
    G_ref* l2 = g.make(G_LINE, G_LINE_TWO_POINTS, {c, d});
    // l1 and l2 are both horizontal, so x has nothing to stand on, and s and m, which hang off x,
    // fail with it.
    G_ref* x = g.make(G_POINT, G_POINT_INTERSECTION1, {l1, l2});
    G_ref* s = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {x, c});
    G_ref* m = g.make(G_POINT, G_POINT_MIDPOINT, {s});
    EXPECT_FALSE(x->exists);
    EXPECT_FALSE(s->exists);
    EXPECT_FALSE(m->exists);

    Graph::moveTo(d, 10, 15); // l2 now meets l1 at (-5, 0)
    EXPECT_TRUE(x->exists);
    EXPECT_TRUE(s->exists);
    EXPECT_TRUE(m->exists);
    // l2 runs from (0,5) to (10,15), so y = x + 5, which meets y = 0 at x = -5; the midpoint of
    // (-5,0) and c = (0,5) is (-2.5, 2.5).
    const G_point at = x->object->getPoint();
    EXPECT_NEAR(at.x, -5, 1e-9);
    EXPECT_NEAR(at.y, 0, 1e-9);
    const G_point mid = m->object->getPoint();
    EXPECT_NEAR(mid.x, -2.5, 1e-9);
    EXPECT_NEAR(mid.y, 2.5, 1e-9);

    // Moving d back makes the lines parallel again, and existence drops down the chain once more.
    Graph::moveTo(d, 10, 5);
    EXPECT_FALSE(x->exists);
    EXPECT_FALSE(m->exists);
}

// updateAll(true) runs calculate on value nodes without counting an update, while updateAll(false)
// counts a full update.
TEST(G_ref, CalculateOnlyUpdatesCallCalculateOnValues)
{
    FixedValue::install();
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* v = g.make(G_MEASURE, G_MEASURE_DISTANCE, {a});
    const int updates = FixedValue::of(v)->updates;
    G_refs list;
    // Sorting from a collects a and every node below it, which includes the measurement v.
    list.topologicalSort(G_refs{a});
    list.updateAll(true);
    EXPECT_EQ(FixedValue::of(v)->calculations, 1);
    EXPECT_EQ(FixedValue::of(v)->updates, updates);
    list.updateAll(false);
    EXPECT_EQ(FixedValue::of(v)->updates, updates + 1);
}

// A polygon naming a twice leaves two entries in a's children; removing the polygon must drop
// both, and must tell the document and record an undo.
TEST(G_ref, RemoveDetachesOneEntryPerParentOccurrence)
{
    RecordingDocument doc;
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(4, 0);
    G_ref* poly = g.make(G_POLYGON, G_POLYGON_VERTICES, {a, b, a});
    EXPECT_EQ(a->children.count(), 2);
    // Only this node reports to the recording document; the others created by the graph have no
    // document.
    poly->doc = &doc;
    poly->remove();
    EXPECT_EQ(a->children.count(), 0);
    EXPECT_EQ(b->children.count(), 0);
    EXPECT_TRUE(poly->deleted);
    EXPECT_EQ(poly->object, nullptr);
    EXPECT_EQ(doc.removed, QList<G_ref*>{poly});
    ASSERT_EQ(doc.records.size(), 1);
    EXPECT_NE(dynamic_cast<G_undoRemoval*>(doc.records.first()), nullptr);
}

// Removing a node that still has children is reported through an assertion message, which the
// catcher collects, and the run goes on.
TEST(G_ref, RemovingANodeWithChildrenWarns)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(4, 0);
    g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    WarningCatcher w;
    a->remove();
    EXPECT_TRUE(w.sawAssert("children.count() == 0", "G_ref"));
}

// The undo of a removal rebuilds the object from the saved data, so the point comes back at its
// exact coordinates.
TEST(G_ref, RemovalUndoRebuildsTheObjectFromItsData)
{
    RecordingDocument doc;
    Graph g;
    G_ref* a = g.point(1.5, -2.25);
    a->doc = &doc;
    a->remove();
    ASSERT_TRUE(a->deleted);
    doc.records.last()->undo();
    EXPECT_FALSE(a->deleted);
    ASSERT_NE(a->object, nullptr);
    EXPECT_EQ(a->object->getPoint(), G_point(1.5, -2.25));
    // Restoring records a creation, whose undo removes it again.
    ASSERT_NE(dynamic_cast<G_undoCreation*>(doc.records.last()), nullptr);
    doc.records.last()->undo();
    EXPECT_TRUE(a->deleted);
}

// Reconstraining with the same kind and parents asks for no sort; new parents unlink the old ones,
// link the new ones and ask the document to sort once.
TEST(G_ref, ReconstrainRelinksChildrenAndAsksForASort)
{
    RecordingDocument doc;
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(3, 4);
    G_ref* c = g.point(6, 8);
    G_ref* s = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    s->doc = &doc;
    s->reconstrain(G_SEGMENT_TWO_POINTS, {a, b}, true);
    EXPECT_EQ(doc.sorts, 0);
    s->reconstrain(G_SEGMENT_TWO_POINTS, {c, c}, true);
    EXPECT_EQ(doc.sorts, 1);
    EXPECT_EQ(a->children.count(), 0);
    EXPECT_EQ(b->children.count(), 0);
    // c is named twice, so it gets two child entries for s.
    EXPECT_EQ(c->children.count(), 2);
    s->update();
    EXPECT_FALSE(s->exists); // both ends at c
}

// setDrawstyle keeps the old style inside an undo record, so that style holds one more reference
// until the record is deleted.
TEST(G_ref, SetDrawstyleRecordsTheOldStyleAndUndoPutsItBack)
{
    RecordingDocument doc;
    G_ref a(&doc);
    a.create(G_POINT, G_POINT_FREE, {}, &doc, false);
    G_drawstyle* old = a.drawstyle;
    G_drawstyle* large = G_drawstyle::match(2, nullptr, nullptr, nullptr);
    a.setDrawstyle(large);
    EXPECT_EQ(a.drawstyle, large);
    ASSERT_EQ(doc.records.size(), 2);
    EXPECT_EQ(old->refcount, 2); // the document and the record
    doc.records.last()->undo();
    EXPECT_EQ(a.drawstyle, old);
    // Giving a node its own style again only drops the caller's reference.
    old->retain();
    const int before = old->refcount;
    a.setDrawstyle(old);
    EXPECT_EQ(old->refcount, before - 1);
}

// One row per node kind: the header fields to write and the number of bytes save should produce.
struct HeaderCase
{
    int type;
    int kind;
    bool visible, labelVisible, given, final;
    int bytes; // header, label and data
};

class HeaderRoundTrip : public ::testing::TestWithParam<HeaderCase>
{
};

// The label is a null text (4 bytes), the offset (8) and, for curves, param (8).
INSTANTIATE_TEST_SUITE_P(
    Types, HeaderRoundTrip,
    ::testing::Values(HeaderCase{G_POINT, G_POINT_FREE, true, false, false, false, 2 + 12 + 8},
                      HeaderCase{G_POINT, G_POINT_ON_CURVE, false, true, true, false, 2 + 12 + 8},
                      HeaderCase{G_POINT, G_POINT_CENTRE, true, true, true, true, 2 + 12},
                      HeaderCase{G_SEGMENT, G_SEGMENT_TWO_POINTS, true, false, false, true, 2 + 20},
                      HeaderCase{G_ARC, G_REFLECTED, false, false, true, true, 2 + 20},
                      HeaderCase{G_POLYGON, G_POLYGON_VERTICES, true, true, false, false, 2 + 12},
                      HeaderCase{G_ARCSEGMENT, G_SCALED, true, false, true, false, 2 + 12},
                      HeaderCase{G_LOCUS, G_LOCUS_TRACE, true, false, false, false, 2 + 12 + 4},
                      HeaderCase{G_LOOP, 0, false, false, false, false, 2}));

// Worked example: a free point writes 2 header bytes, 12 for the label and 8 for two floats, 22 in
// all; a centre point has no data and writes 14.
TEST_P(HeaderRoundTrip, ReproducesTypeKindAndFlags)
{
    const HeaderCase c = GetParam();
    G_ref out;
    out.type = c.type;
    out.kind = c.kind;
    // createObject builds the object for the type and kind set above, so the label and flags below
    // go to a complete node.
    out.createObject();
    out.visible = c.visible;
    out.labelVisible = c.labelVisible;
    out.given = c.given;
    out.final = c.final;
    // Only these kinds carry data of their own; they get values that are not defaults, so the
    // round trip proves the data is read back.
    if (c.type == G_POINT && c.kind == G_POINT_FREE)
        Graph::pointObject(&out)->point = G_point(0.1, -7.75);
    if (c.type == G_POINT && c.kind == G_POINT_ON_CURVE)
        Graph::pointObject(&out)->param = 0.123456789012345;
    if (c.type == G_LOCUS)
        static_cast<G_locusObject*>(out.object)->setSamples(455);
    out.label.offset = G_point(-3.5, 12.25);

    const QByteArray data = saved(out);
    EXPECT_EQ(data.size(), c.bytes);
    // The header is rebuilt from the first two bytes in big-endian order, as QDataStream writes by
    // default.
    const qint16 header = qint16((uchar(data[0]) << 8) | uchar(data[1]));
    // The low five bits hold the bit index of the type; the type constant is 1 shifted by that
    // index.
    EXPECT_EQ(1 << (header & 0x1F), c.type);
    // The top three bits are never set by save.
    EXPECT_EQ(header & 0xE000, 0);

    G_ref in;
    G_fileStream s(data);
    // Loading needs no document; the header alone selects which object to build.
    ASSERT_TRUE(in.load(s));
    EXPECT_EQ(in.type, c.type);
    EXPECT_EQ(in.kind, c.kind);
    EXPECT_EQ(in.visible, c.visible);
    EXPECT_EQ(in.labelVisible, c.labelVisible);
    EXPECT_EQ(in.given, c.given);
    EXPECT_EQ(in.final, c.final);
    // Reaching the end proves load reads exactly the bytes save wrote, no more and no fewer.
    EXPECT_TRUE(s.atEnd());
    // A loop node has no object, so its header is all there is.
    if (c.type == G_LOOP) {
        EXPECT_EQ(in.object, nullptr);
        return;
    }
    EXPECT_EQ(in.label.offset, G_point(-3.5, 12.25));
    if (c.type == G_POINT && c.kind == G_POINT_FREE) {
        // Stored as floats.
        EXPECT_EQ(in.object->getPoint(), G_point(float(0.1), -7.75));
    }
    if (c.type == G_POINT && c.kind == G_POINT_ON_CURVE) {
        EXPECT_EQ(Graph::pointObject(&in)->param, 0.123456789012345);
    }
    if (c.type == G_LOCUS) {
        EXPECT_EQ(static_cast<G_locusObject*>(in.object)->getSamples(), 455);
    }
}

// Bit layout: the type index in bits 0 to 4, the kind from bit 5, and the four flags in bits 9 to
// 12 in argument order.
TEST(G_ref, HeaderBitsAreWhereTheFileExpectsThem)
{
    // Circle (bit 4), kind 5, visible, given.
    EXPECT_EQ(G_ref::packHeader(G_CIRCLE, 5, true, false, true, false),
              qint16(4 | (5 << 5) | (1 << 9) | (1 << 11)));
    // G_LOOP has index 14 and kind 0; the second and fourth flags set bits 10 and 12.
    EXPECT_EQ(G_ref::packHeader(G_LOOP, 0, false, true, false, true), qint16(14 | (1 << 10) | (1 << 12)));
}

TEST(G_ref, LoadRefusesHeadersWithoutAnObjectClass)
{
    // Each of these indices names no object class, so load must fail before it builds or registers
    // anything.
    for (int bits : {13 /* annotation */, 15, 31}) {
        QByteArray data;
        G_fileStream out(&data);
        out << qint16(bits);
        RecordingDocument doc;
        G_ref in(&doc);
        G_fileStream s(data);
        EXPECT_FALSE(in.load(s)) << bits;
        EXPECT_EQ(in.object, nullptr);
        EXPECT_TRUE(doc.added.isEmpty());
    }
}

// Any value without a name, a loop or a number that is no single type bit, yields "Unknown".
TEST(G_ref, TypeNames)
{
    EXPECT_EQ(G_ref::typeName(G_POINT), QStringLiteral("Point"));
    EXPECT_EQ(G_ref::typeName(G_CIRCLEINTERIOR), QStringLiteral("Circle Interior"));
    EXPECT_EQ(G_ref::typeName(G_CALCULATE), QStringLiteral("Calculation"));
    EXPECT_EQ(G_ref::typeName(G_LOOP), QStringLiteral("Unknown"));
    EXPECT_EQ(G_ref::typeName(3), QStringLiteral("Unknown"));
}

// A child narrows what its parent may be replaced by: a lone segment accepts any curve, but a
// midpoint needs a segment.
TEST(AcceptedTypes, SegmentWithAMidpointIsOnlyASegment)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(4, 0);
    G_ref* s = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    EXPECT_EQ(s->acceptedTypes(), G_CURVE);
    g.make(G_POINT, G_POINT_MIDPOINT, {s});
    EXPECT_EQ(s->acceptedTypes(), G_SEGMENT);
}

TEST(AcceptedTypes, CircleWithCentreAndRadiusMeasurement)
{
    FixedValue::install();
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(4, 0);
    // The centre point needs a circle or arc, and so does the radius measurement; together they
    // allow both.
    G_ref* c = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, b});
    g.make(G_POINT, G_POINT_CENTRE, {c});
    g.make(G_MEASURE, G_MEASURE_RADIUS, {c});
    EXPECT_EQ(c->acceptedTypes(), G_CIRCLE | G_ARC);
}

// Each row builds a parentless source and one child of the given type and kind on it, then checks
// which types the source could be swapped for.
TEST(AcceptedTypes, TableRows)
{
    FixedValue::install();
    struct Row
    {
        int sourceType;
        int childType, childKind;
        int expected;
    };
    const Row rows[] = {
        {G_SEGMENT, G_POINT, G_POINT_START, G_SEGMENT | G_RAY | G_ARC},
        {G_SEGMENT, G_POINT, G_POINT_END, G_SEGMENT | G_ARC},
        {G_RAY, G_POINT, G_POINT_END, G_SEGMENT | G_ARC},
        {G_LINE, G_LINE, G_LINE_PARALLEL, G_STRAIGHT},
        {G_CIRCLE, G_POINT, G_POINT_INTERSECTION2, G_CIRCLE | G_ARC},
        {G_LINE, G_POINT, G_POINT_INTERSECTION2, G_CURVE}, // straight: no effect
        {G_ARC, G_MEASURE, G_MEASURE_LENGTH, G_SEGMENT | G_CIRCLE | G_ARC},
        {G_ARC, G_MEASURE, G_MEASURE_ANGLE, G_ARC},
        {G_SEGMENT, G_MEASURE, G_MEASURE_RATIO, G_SEGMENT},
        {G_RAY, G_MEASURE, G_MEASURE_SLOPE, G_STRAIGHT},
        {G_ARC, G_ARCSECTOR, G_FILLED_FROM_CURVE, G_ARC},
        {G_SEGMENT, G_CIRCLE, G_CIRCLE_RADIUS, G_SEGMENT},
    };
    for (const Row& r : rows) {
        Graph g;
        G_ref* src = g.make(r.sourceType, 4);
        g.make(r.childType, r.childKind, {src});
        EXPECT_EQ(src->acceptedTypes(), r.expected)
            << r.sourceType << " with " << r.childType << "/" << r.childKind;
    }
}

// A transformed image passes its children's needs back to its source, so an end point on the image
// restricts s as it would on s itself.
TEST(AcceptedTypes, ImagesPassTheirRestrictionsBack)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(4, 0);
    G_ref* s = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* image = g.make(G_SEGMENT, G_TRANSLATED, {s, a, b});
    g.make(G_POINT, G_POINT_END, {image});
    EXPECT_EQ(s->acceptedTypes(), G_SEGMENT | G_ARC);
    // A segment used as a dilation ratio can only stay a segment.
    G_ref* s2 = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {b, a});
    g.make(G_POINT, G_SCALED, {a, b, s2, s});
    EXPECT_EQ(s2->acceptedTypes(), G_SEGMENT);
}

// A loop child stands for a given, so the node it hangs off must accept whatever that given
// accepts.
TEST(AcceptedTypes, LoopChildrenAskTheGivens)
{
    RecordingDocument doc;
    doc.construction = true;
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(4, 0);
    G_ref* given = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    g.make(G_POINT, G_POINT_MIDPOINT, {given});
    G_ref* other = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, b});
    doc.givens = G_refs{given};
    other->doc = &doc;
    // The circle stands for given 0 when the construction replays itself.
    g.make(G_LOOP, 0, {other});
    // The given segment has a midpoint child, so the circle is narrowed to a segment.
    EXPECT_EQ(other->acceptedTypes(), G_SEGMENT);

    WarningCatcher w;
    doc.construction = false;
    other->acceptedTypes();
    // Outside a construction, asking a node with a loop child triggers the assertion that the
    // document is one.
    EXPECT_TRUE(w.sawAssert("doc->isConstruction()", "G_ref"));
}

// Nodes that are not curves accept only their own group.
TEST(AcceptedTypes, NonCurves)
{
    FixedValue::install();
    Graph g;
    EXPECT_EQ(g.make(G_MEASURE, 0)->acceptedTypes(), G_VALUE);
    EXPECT_EQ(g.point(0, 0)->acceptedTypes(), G_POINT);
    EXPECT_EQ(g.make(G_POLYGON, 4)->acceptedTypes(), G_FILLED);
}

} // namespace
