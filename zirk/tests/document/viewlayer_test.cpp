// What views ask of the document: painting through a transform without
// moving anything, the marks of the chosen objects, choosing among hits,
// points made with the right button, reconstraining with its undo steps,
// editing a calculation, and the sentences of the construction list.
#include "tests/document/docfixture.h"

#include "document/zirkconstruction.h"
#include "document/zirkgrid.h"
#include "document/zirkpainting.h"
#include "document/zirkreconstrain.h"
#include "document/zirksentences.h"
#include "graph/g_valueobject.h"

#include "tests/support/mixedsketch.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

// Readable failures for texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// Googletest finds PrintTo by argument-dependent lookup, so the QString printer has to sit inside
// Qt's namespace, which these macros open and close.
QT_END_NAMESPACE

namespace {

// Shorthand for a point ref's current position. Neither the ref nor its object is checked, so both
// must be non-null.
G_point pos(const G_ref* r)
{
    return r->object->getPoint();
}

// Sentence text with reference k written as #k.
QString readable(const ZirkSentence& s)
{
    // A character in [zirkSentenceRefBase, zirkSentenceRefBase + zirkSentenceMaxRefs) stands for
    // the ref at its offset from the base, so base + 2 becomes "#2". Every other character is
    // copied unchanged, which lets the expected sentences below be written as plain text.
    QString out;
    for (QChar c : s.text) {
        const int u = c.unicode();
        if (u >= zirkSentenceRefBase && u < zirkSentenceRefBase + zirkSentenceMaxRefs)
            out += QLatin1Char('#') + QString::number(u - zirkSentenceRefBase);
        else
            out += c;
    }
    return out;
}

} // namespace

TEST(ViewTransform, RoundTripsAndInverse)
{
    // The cases run from the identity through negative and fractional offsets to large offsets
    // with a zoom of 1e-3, so the round trip is tried far from unit scale.
    const ZirkTransform cases[] = {{0, 0, 1}, {10, -20, 2}, {-3.5, 7.25, 0.3}, {1e3, 1e3, 1e-3}};
    for (const ZirkTransform& t : cases) {
        const G_point w(12.5, -40.25);
        const G_point s = zirkToWidget(t, w);
        // Widget coordinates are (world + offset) * zoom. For {10, -20, 2} the x of 12.5 becomes
        // (12.5 + 10) * 2 = 45.
        EXPECT_DOUBLE_EQ(s.x, (w.x + t.offsetX) * t.zoom);
        // Going back divides by the zoom and subtracts the offset, 45 / 2 - 10 = 12.5. Rounding
        // can creep in, hence a tolerance rather than exact equality.
        const G_point back = zirkToWorld(t, s);
        EXPECT_NEAR(back.x, w.x, 1e-9);
        EXPECT_NEAR(back.y, w.y, 1e-9);
        // Mapping with the inverse transform undoes the mapping.
        const G_point again = zirkToWidget(zirkInverse(t), s);
        EXPECT_NEAR(again.x, w.x, 1e-9);
        EXPECT_NEAR(again.y, w.y, 1e-9);
    }
}

TEST(ViewPainting, ThousandRedrawsLeaveEverythingBitIdentical)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 10.1, 20.3);
    G_ref* b = freePoint(doc, 133.7, 71.9);
    G_ref* c = freePoint(doc, 57.77, 160.01);
    G_ref* s = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* k = make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, c});
    make(doc, G_POINT, G_POINT_MIDPOINT, {s});
    doc.selection().selectOnly({b});
    doc.measureDistance(); // a value object with a stored text position
    // The snapshot is taken after the selection and the measurement exist. Any change a paint
    // makes to geometry, styles, selection or the value's stored text position then shows as a
    // byte difference.
    const QByteArray before = documentBytes(doc);
    const G_circle circle = k->object->getCircle();

    QImage image(300, 200, QImage::Format_ARGB32);
    const ZirkTransform t{3.3, -7.1, 1.7};
    // Each pass makes a fresh QPainter that ends its painting when it leaves scope. The odd
    // offsets and the zoom of 1.7 make any write-back of transformed coordinates visible after a
    // thousand passes.
    for (int i = 0; i < 1000; ++i) {
        QPainter p(&image);
        doc.paint(p, t, G_paintSettings());
    }
    EXPECT_EQ(documentBytes(doc), before);
    EXPECT_EQ(k->object->getCircle().centre, circle.centre);
    EXPECT_EQ(k->object->getCircle().radius, circle.radius);
    // The free point is compared exactly rather than with a tolerance. Even one mapped value
    // stored back through the transform would break this equality.
    EXPECT_EQ(pos(a), G_point(10.1, 20.3));
}

// Every kind of shape the mixed sketch has (points, segments, circles, arcs,
// lines, rays, polygons, discs, sectors, arc segments, measurements), with
// labels, thick and coloured pens in several point styles and a selection,
// painted in bands over the grid and axes: each pixel as the plain paint
// on one thread makes it, for odd sizes and band edges through everything.
TEST(ViewPainting, BandsPaintThePixelsOfThePlainPaint)
{
    ZirkDocument doc;
    DocumentRefs refs{doc};
    buildMixedSketch(refs, 700, 20241215, 1600, 1200);
    const QColor inks[] = {Qt::black, QColor(200, 30, 30), QColor(20, 120, 220), QColor(0, 150, 60)};
    // The index rules spread labels, styles and selection over the whole sketch without any random
    // source, so every run treats the same refs the same way.
    for (int i = 0; i < doc.allRefs.count(); ++i) {
        G_ref* r = doc.allRefs.at(i);
        // Every sixth ref that is a point or a curve gets a visible label, which puts text across
        // band edges.
        if ((r->type & (G_POINT | G_CURVE)) && i % 6 == 0)
            r->labelVisible = true;
        // For these refs the pen width is 0 when i is also a multiple of 3, and 1 + i % 7 (at most
        // 7) otherwise. The point style is 1 + i % 3, so thick strokes and several styles cross
        // band edges.
        if (i % 4 == 1) {
            const QPen pen(inks[i % 4], i % 3 == 0 ? 0 : 1 + i % 7);
            const QBrush brush(inks[(i + 1) % 4], i % 2 ? Qt::Dense4Pattern : Qt::SolidPattern);
            r->setDrawstyle(G_drawstyle::match(1 + i % 3, nullptr, &pen, &brush));
        }
        // Every thirteenth ref joins the selection, so selection highlights are painted too.
        if (i % 13 == 0)
            doc.selection().add(r);
    }
    // The snapshot is taken after all the styling, so only the painting below could change it.
    const QByteArray before = documentBytes(doc);

    struct Case
    {
        QSize size;
        ZirkTransform transform;
        ZirkGridShown grid;
    };
    // Sizes such as 517 x 391 and 203 x 1999 are odd, so 2, 3 or 7 bands cannot split them evenly
    // and band edges fall on uneven rows. The transforms shift and zoom the sketch so that shapes
    // cross those edges, and each case uses a different ZirkGridShown setting.
    const Case cases[] = {
        {QSize(517, 391), ZirkTransform{0, 0, 1}, ZirkGridShown{}},
        {QSize(1601, 1203), ZirkTransform{-40, -30, 1.05}, ZirkGridShown{true, true}},
        {QSize(203, 1999), ZirkTransform{-300, 20, 0.37}, ZirkGridShown{true, false}},
        {QSize(640, 480), ZirkTransform{-700, -500, 3.5}, ZirkGridShown{false, true}},
    };
    const G_paintSettings settings;
    for (const Case& c : cases) {
        // The same setup is handed to every paint call. The plain image and each banded image
        // therefore start from the same render hints, the same half-pixel shift and the same grid,
        // and a difference can only come from the banding.
        auto setUp = [&c](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.translate(0.5, 0.5);
            zirkPaintGrid(painter, c.transform, QRectF(QPointF(0, 0), QSizeF(c.size)), c.grid);
        };
        ZirkBandPainter bands;
        QImage plain(c.size, QImage::Format_RGB32);
        // The call with 0 as the band count gives the reference image, the plain paint named in
        // the heading comment. The same ZirkBandPainter is then reused for each band count.
        bands.paint(plain, doc, c.transform, settings, setUp, 0);
        for (int n : {1, 2, 3, 7}) {
            QImage image(c.size, QImage::Format_RGB32);
            image.fill(Qt::green); // nothing of it may show
            bands.paint(image, doc, c.transform, settings, setUp, n);
            // QImage equality compares every pixel, so one seam, gap or leftover green pixel fails
            // the case, and the message names its size and band count.
            EXPECT_TRUE(image == plain)
                << c.size.width() << "x" << c.size.height() << " in " << n << " bands";
        }
    }
    EXPECT_EQ(documentBytes(doc), before);
}

TEST(ViewPainting, SelectionIsHighlightedOnScreenButNotInPrint)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 20, 20);
    doc.selection().selectOnly({a});
    const ZirkTransform t{10, 10, 2}; // the point lands at (60, 60)
    QImage screen(120, 120, QImage::Format_RGB32), print(120, 120, QImage::Format_RGB32);
    screen.fill(Qt::white);
    print.fill(Qt::white);
    {
        QPainter p(&screen);
        doc.paint(p, t, G_paintSettings());
    }
    {
        QPainter p(&print);
        doc.printDraw(p, t);
    }
    // At the point's centre both images show the black point, so screen painting and printing draw
    // the point itself alike.
    EXPECT_EQ(QColor(print.pixel(60, 60)), QColor(Qt::black));
    // The border highlight adds a red ring outside the point.
    EXPECT_EQ(QColor(screen.pixel(60 + 5, 60)), QColor(Qt::red));
    // Five pixels to the right the print stays white, because printDraw leaves out the selection
    // highlight.
    EXPECT_EQ(QColor(print.pixel(60 + 5, 60)), QColor(Qt::white));
    // Printing leaves the selection flag as it was.
    EXPECT_TRUE(a->selected);

    // The ring stands out from the background the settings name: white on black.
    G_paintSettings onBlack;
    // With a black background in the settings, the same ring is expected in white instead of red.
    onBlack.background = Qt::black;
    screen.fill(Qt::black);
    {
        QPainter p(&screen);
        doc.paint(p, t, onBlack);
    }
    EXPECT_EQ(QColor(screen.pixel(60 + 5, 60)), QColor(Qt::white));
}

TEST(ViewPainting, ChosenVectorIsMarkedInYellow)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 10, 50);
    G_ref* b = freePoint(doc, 90, 50);
    doc.selection().selectOnly({a, b});
    // With a and b selected, the two points are taken as the chosen vector. The selection is then
    // cleared, so no selection highlight can colour the probed pixel.
    doc.transformChooseVector();
    doc.selection().clear();
    QImage image(120, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        doc.paint(p, ZirkTransform{}, G_paintSettings());
    }
    // With the identity transform, (50, 50) lies halfway along the line from (10, 50) to (90, 50),
    // where the mark is expected in pure yellow.
    EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(255, 255, 0));
    // Hidden: no mark.
    b->visible = false;
    image.fill(Qt::white);
    {
        QPainter p(&image);
        doc.paint(p, ZirkTransform{}, G_paintSettings());
    }
    // With one end hidden the same pixel stays white.
    EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(Qt::white));
}

TEST(ChosenMarks, ArrowHeadLeavesTheTipAtPlusMinusPointSeven)
{
    // The arguments are the tip, a direction and a stroke length. The direction (-10, 0) is 10
    // long, yet each stroke comes out 25 long, so only the direction's angle matters.
    const QList<QLineF> head = ZirkMarks::arrowHead(G_point(0, 0), G_point(-10, 0), 25);
    ASSERT_EQ(head.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(head[i].p1(), QPointF(0, 0));
        EXPECT_NEAR(head[i].length(), 25, 1e-9);
    }
    // Back along the negative x axis, turned by +-0.7.
    EXPECT_NEAR(head[0].p2().x(), 25 * std::cos(M_PI + 0.7), 1e-9);
    EXPECT_NEAR(head[0].p2().y(), 25 * std::sin(M_PI + 0.7), 1e-9);
    // The second stroke is turned the other way, to π - 0.7, so its y has the opposite sign.
    EXPECT_NEAR(head[1].p2().y(), 25 * std::sin(M_PI - 0.7), 1e-9);
    // A zero direction counts as (1, 0).
    const QList<QLineF> zero = ZirkMarks::arrowHead(G_point(5, 5), G_point(5, 5), 20);
    // With a zero direction the strokes are turned from angle 0. The first stroke ends at x = 5 +
    // 20 cos 0.7 ≈ 20.30.
    EXPECT_NEAR(zero[0].p2().x(), 5 + 20 * std::cos(0.7), 1e-9);
}

TEST(ChosenMarks, AngleMarkUsesTheShorterArmAndTheBisector)
{
    // The arguments are a point on the first arm, the vertex, and a point on the second arm. The
    // arms here are 100 and 40 long, so the radius is the shorter length, 40.
    const ZirkMarks::AngleMark m = ZirkMarks::angle(G_point(100, 0), G_point(0, 0), G_point(0, 40));
    EXPECT_DOUBLE_EQ(m.radius, 40);
    // The start and end lie one radius along each arm: (40, 0) on the long arm, and the short
    // arm's own end (0, 40).
    EXPECT_EQ(m.start, G_point(40, 0));
    EXPECT_EQ(m.end, G_point(0, 40));
    // The middle lies on the bisector at 45 degrees, 40 / √2 ≈ 28.28 along each axis.
    EXPECT_NEAR(m.middle.x, 40 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(m.middle.y, 40 / std::sqrt(2.0), 1e-9);
    // The tangent at C' runs from A' towards C' (here -x), so the head's
    // strokes point back along +x, away from the direction of travel.
    ASSERT_EQ(m.arrow.size(), 2);
    // Both strokes end at positive x.
    EXPECT_GT(m.arrow[0].p2().x(), 0);
    EXPECT_GT(m.arrow[1].p2().x(), 0);
}

TEST(ChosenMarks, RatioMarkJoinsFivePairsOfPoints)
{
    // The first segment runs from (0, 0) to (100, 0), the second from (0, 50) to (40, 50). Three
    // strokes per pair give 15 strokes for five pairs.
    const QList<QLineF> strokes = ZirkMarks::ratio(G_segment(G_point(0, 0), G_point(100, 0)),
                                                   G_segment(G_point(0, 50), G_point(40, 50)));
    ASSERT_EQ(strokes.size(), 15);
    // Index 3k starts pair k. Pair 2 joins the midpoints (50, 0) and (20, 50), which fits pairs at
    // t = 0, 0.25, 0.5, 0.75 and 1.
    EXPECT_EQ(strokes[3 * 2], QLineF(50, 0, 20, 50)); // t = 0.5
    // Pair 4 ends on the second segment's end point (40, 50).
    EXPECT_EQ(strokes[3 * 4].p2(), QPointF(40, 50));
    // The second stroke of pair 0 is 20 long.
    EXPECT_NEAR(strokes[1].length(), 20, 1e-9);
}

TEST(ChooseHit, StepsThroughOverlappingObjects)
{
    // These are bare refs outside any document; only their selected flags are read.
    G_ref r[3];
    const G_refs hits{&r[0], &r[1], &r[2]};
    struct Case
    {
        bool sel[3];
        bool shift;
        int expected; // -1: none
    } const cases[] = {
        {{false, false, false}, false, 0}, {{true, false, false}, false, 1}, {{false, true, false}, false, 2},
        {{false, false, true}, false, 0},  {{true, true, false}, false, 2},  {{true, true, true}, false, -1},
        {{true, true, true}, true, 0},     {{true, false, false}, true, 1},  {{false, true, false}, true, 1},
        {{false, false, false}, true, 0},  {{false, true, true}, false, 0},
    };
    // Without shift the rows follow one rule: take the first unselected hit after the last
    // selected one, wrapping to the start, or none when all are selected. With only r[2] selected
    // the search wraps to r[0], and with r[1] and r[2] selected it also gives r[0]. With shift the
    // rows give r[0] when all or none are selected, and r[1] when one of the first two is.
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            r[i].selected = c.sel[i];
        G_ref* chosen = ZirkDocument::chooseHit(hits, c.shift);
        EXPECT_EQ(chosen, c.expected < 0 ? nullptr : &r[c.expected])
            << c.sel[0] << c.sel[1] << c.sel[2] << " shift " << c.shift;
    }
    // An empty hit list gives null.
    EXPECT_EQ(ZirkDocument::chooseHit(G_refs(), false), nullptr);
    for (G_ref& x : r)
        x.selected = false;
}

TEST(PointCreation, FreeOnCurveAndIntersectionThroughTheTransform)
{
    ZirkDocument doc;
    const ZirkTransform t{5, 10, 2};
    // Free: world = widget / zoom - offset.
    G_ref* free = doc.createPointAt(QPoint(100, 60), t);
    ASSERT_TRUE(free);
    EXPECT_EQ(free->kind, G_POINT_FREE);
    // From widget (100, 60): 100 / 2 - 5 = 45 and 60 / 2 - 10 = 20.
    EXPECT_EQ(pos(free), G_point(45, 20));
    // The new point is left selected, and as the document's first point it takes the label A.
    EXPECT_TRUE(free->selected);
    EXPECT_EQ(plainLabel(free), QStringLiteral("A"));

    G_ref* a = freePoint(doc, 0, 50);
    G_ref* b = freePoint(doc, 100, 50);
    G_ref* c = freePoint(doc, 50, 0);
    G_ref* d = freePoint(doc, 50, 100);
    G_ref* h = make(doc, G_LINE, G_LINE_TWO_POINTS, {a, b});
    G_ref* v = make(doc, G_LINE, G_LINE_TWO_POINTS, {c, d});
    // The crossing (50, 50) is at widget (110, 120).
    G_ref* x = doc.createPointAt(QPoint(110, 120), t);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->kind, G_POINT_INTERSECTION1);
    EXPECT_TRUE(sameRefs(x->parents, G_refs({h, v})));
    // On one line, away from everything else: a point on it, projected.
    G_ref* on = doc.createPointAt(QPoint(160, 122), t);
    ASSERT_TRUE(on);
    EXPECT_EQ(on->kind, G_POINT_ON_CURVE);
    EXPECT_NEAR(pos(on).y, 50, 1e-9);
    EXPECT_NEAR(pos(on).x, 75, 1e-9);
    // On a point: nothing.
    EXPECT_EQ(doc.createPointAt(QPoint(110, 120), t), nullptr);
}

TEST(PointCreation, NothingSixPixelsFromACrossing)
{
    ZirkDocument doc;
    // Two lines meeting at a shallow angle at (100, 100).
    G_ref* a = freePoint(doc, 0, 100);
    G_ref* b = freePoint(doc, 200, 100);
    G_ref* c = freePoint(doc, 0, 50);
    G_ref* d = freePoint(doc, 200, 150);
    make(doc, G_LINE, G_LINE_TWO_POINTS, {a, b});
    make(doc, G_LINE, G_LINE_TWO_POINTS, {c, d});
    // The count shows that no ref is made at all, not even a point on one of the lines.
    const int before = doc.allRefs.count();
    // 6 pixels along one line from the crossing: both lines within 5 pixels
    // of the mouse, the crossing is not.
    EXPECT_EQ(doc.createPointAt(QPoint(106, 100), ZirkTransform{}), nullptr);
    EXPECT_EQ(doc.allRefs.count(), before);
}

TEST(Reconstrain, OntoALaterCircleWithItsOwnUndoStep)
{
    ZirkDocument doc;
    G_ref* p = freePoint(doc, 20, 20);
    G_ref* c = freePoint(doc, 100, 100);
    G_ref* on = freePoint(doc, 150, 100);
    // The circle is centred at (100, 100) and passes through (150, 100), so its radius is 50. It
    // is made after p.
    G_ref* circle = make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {c, on});
    // The undo count is taken before the drag, so the drop can be shown to add exactly one
    // command.
    const int undoBefore = int(doc.undoStack().count());

    ZirkReconstrainDrag drag;
    // Beginning the drag leaves only the dragged point selected.
    ASSERT_TRUE(drag.begin(&doc, p));
    EXPECT_TRUE(sameRefs(doc.selection().refs(), G_refs({p})));
    drag.moveBy(G_point(80, 130)); // (100, 150), the bottom of the circle
    // The status names the target before the drop; c₁ is the circle's label.
    EXPECT_EQ(drag.statusText(ZirkTransform{}), QStringLiteral("Reconstrain Point A to Circle c\u2081"));
    drag.drop(ZirkTransform{});
    EXPECT_FALSE(drag.active());
    EXPECT_EQ(p->kind, G_POINT_ON_CURVE);
    EXPECT_TRUE(sameRefs(p->parents, G_refs({circle})));
    // After the drop p lies on the circle, 50 from its centre.
    EXPECT_NEAR((pos(p) - G_point(100, 100)).length(), 50, 1e-6);
    // The circle came later: the list is put back in parents-first order.
    EXPECT_LT(doc.allRefs.indexOf(circle), doc.allRefs.indexOf(p));
    // The whole reconstrain is a single undo command.
    EXPECT_EQ(int(doc.undoStack().count()), undoBefore + 1);

    // The step is a group of its own: the next command is undone alone.
    freePoint(doc, 5, 5);
    // The first undo removes only the new point at (5, 5); p stays on the circle.
    doc.editUndo();
    EXPECT_EQ(p->kind, G_POINT_ON_CURVE);
    doc.editUndo();
    // The second undo makes p free again, with no parents, at its starting place (20, 20).
    EXPECT_EQ(p->kind, G_POINT_FREE);
    EXPECT_TRUE(p->parents.isEmpty());
    EXPECT_EQ(pos(p), G_point(20, 20));
}

TEST(Reconstrain, MergingIntoAPointRedirectsChildrenAndUndoes)
{
    ZirkDocument doc;
    G_ref* p = freePoint(doc, 20, 20);
    G_ref* q = freePoint(doc, 80, 20);
    G_ref* target = freePoint(doc, 50, 90);
    G_ref* s = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, q});

    ZirkReconstrainDrag drag;
    ASSERT_TRUE(drag.begin(&doc, p));
    // p moves from (20, 20) to (51, 88), about 2.2 units from the target at (50, 90), which counts
    // as a merge.
    drag.moveBy(G_point(31, 68)); // within a pixel of the target
    EXPECT_EQ(drag.target(ZirkTransform{}).kind, ZirkReconstrainDrag::Target::Merge);
    drag.drop(ZirkTransform{});
    // Merging deletes p, takes it out of allRefs, and gives its place among the segment's parents
    // to the target, keeping the parent order.
    EXPECT_TRUE(p->deleted);
    EXPECT_TRUE(sameRefs(s->parents, G_refs({target, q})));
    EXPECT_FALSE(doc.allRefs.contains(p));

    // One undo brings back p, its position, the segment's parents and the segment's computed first
    // endpoint.
    doc.editUndo();
    EXPECT_FALSE(p->deleted);
    EXPECT_TRUE(sameRefs(s->parents, G_refs({p, q})));
    EXPECT_EQ(pos(p), G_point(20, 20));
    EXPECT_EQ(s->object->getSegment().p1, G_point(20, 20));
}

TEST(Reconstrain, AClickWithoutMovementChangesNothing)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 100, 0);
    G_ref* s = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* m = make(doc, G_POINT, G_POINT_MIDPOINT, {s});
    const int undoBefore = int(doc.undoStack().count());
    ZirkReconstrainDrag drag;
    // Beginning the drag makes the midpoint free while it is dragged.
    ASSERT_TRUE(drag.begin(&doc, m));
    EXPECT_EQ(m->kind, G_POINT_FREE);
    // A drop with no movement restores the midpoint and its parent and records no undo command.
    drag.drop(ZirkTransform{});
    EXPECT_EQ(m->kind, G_POINT_MIDPOINT);
    EXPECT_TRUE(sameRefs(m->parents, G_refs({s})));
    EXPECT_EQ(int(doc.undoStack().count()), undoBefore);
}

TEST(Reconstrain, DroppedOnNothingAFreePointRecordsNothing)
{
    ZirkDocument doc;
    G_ref* p = freePoint(doc, 20, 20);
    const int undoBefore = int(doc.undoStack().count());
    ZirkReconstrainDrag drag;
    ASSERT_TRUE(drag.begin(&doc, p));
    drag.moveBy(G_point(40, 0));
    // A free point moved from (20, 20) by (40, 0) over empty space is reported as staying free.
    EXPECT_EQ(drag.statusText(ZirkTransform{}), QStringLiteral("Reconstrain Point A to be free"));
    drag.drop(ZirkTransform{});
    // The point keeps its new place (60, 20), but its constraint did not change, so no undo
    // command is recorded.
    EXPECT_EQ(pos(p), G_point(60, 20));
    EXPECT_EQ(int(doc.undoStack().count()), undoBefore);
}

TEST(Reconstrain, MergingAwayAGivenTakesTheRecursionObjects)
{
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);
    G_ref* e = freePoint(c, 10, 0);
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, e});
    G_ref* m = make(c, G_POINT, G_POINT_MIDPOINT, {s});
    G_ref* t = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {m, e});
    G_ref* spare = freePoint(c, 0, 80);
    // a and s become givens, then m and t are made into a recursion, which adds exactly one loop.
    for (G_ref* g : {a, s}) {
        c.selection().selectOnly({g});
        c.constructionMakeGiven();
    }
    c.selection().selectOnly({m, t});
    c.constructionRecurse();
    ASSERT_EQ(c.loops.count(), 1);
    G_ref* loop = c.loops.first();

    ZirkReconstrainDrag drag;
    ASSERT_TRUE(drag.begin(&c, a));
    // a moves from (0, 0) onto spare at (0, 80), which makes a merge.
    drag.moveBy(G_point(0, 80));
    drag.drop(ZirkTransform{});
    // Merging a given away deletes it and also deletes the loop. The segment takes spare in a's
    // place as its first parent.
    EXPECT_TRUE(a->deleted);
    EXPECT_TRUE(loop->deleted);
    EXPECT_TRUE(c.loops.isEmpty());
    EXPECT_TRUE(sameRefs(s->parents, G_refs({spare, e})));
    // One undo restores a, the loop, both givens in their order, and the segment's parents.
    c.editUndo();
    EXPECT_FALSE(a->deleted);
    EXPECT_TRUE(sameRefs(c.loops, G_refs({loop})));
    EXPECT_TRUE(sameRefs(c.givens, G_refs({a, s})));
    EXPECT_TRUE(sameRefs(s->parents, G_refs({a, e})));
}

TEST(EditCalculation, ReplacesFormulaAndParentsWithUndo)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 30, 40);
    doc.selection().selectOnly({a, b});
    // The distance from (0, 0) to (30, 40) is 50. measureDistance leaves the new measurement
    // selected, and it is taken from the selection on the next line.
    doc.measureDistance();
    G_ref* d = doc.selection().refs().first();
    // A calculation with the formula "2" and no parents evaluates to 2.
    G_ref* calc = doc.createCalculation(QStringLiteral("2"), G_refs{});
    ASSERT_TRUE(calc);
    EXPECT_DOUBLE_EQ(calc->object->getValue(), 2);
    const QString twice = QString(QChar(ushort(19000))) + QStringLiteral("*2");
    ASSERT_TRUE(doc.editCalculation(calc, twice, G_refs{d}));
    // With d as its only parent, the new formula gives 100, twice the distance of 50.
    EXPECT_DOUBLE_EQ(calc->object->getValue(), 100);
    EXPECT_TRUE(sameRefs(calc->parents, G_refs({d})));
    // After the edit the calculation comes after its new parent in allRefs.
    EXPECT_LT(doc.allRefs.indexOf(d), doc.allRefs.indexOf(calc));
    doc.editUndo();
    // One undo restores both the old value and the empty parent list.
    EXPECT_DOUBLE_EQ(calc->object->getValue(), 2);
    EXPECT_TRUE(calc->parents.isEmpty());
    // A cycle is refused.
    EXPECT_FALSE(doc.editCalculation(d, twice, G_refs{calc}));
}

TEST(Sentences, PlaceholdersAreFilledOneAtATime)
{
    // Only the first %1 is filled; the second %1 stays.
    EXPECT_EQ(zirkFillPlaceholder(QStringLiteral("%1 is %2 and %1"), QStringLiteral("x")),
              QStringLiteral("x is %2 and %1"));
    // The lowest-numbered placeholder is filled even when a higher one comes first in the text.
    EXPECT_EQ(zirkFillPlaceholder(QStringLiteral("%2 %1"), QStringLiteral("y")), QStringLiteral("%2 y"));
    // Text without a placeholder comes back unchanged.
    EXPECT_EQ(zirkFillPlaceholder(QStringLiteral("none"), QStringLiteral("z")), QStringLiteral("none"));
}

TEST(Sentences, RolesStatusAndDefinitions)
{
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);                               // 1
    G_ref* b = freePoint(c, 100, 0);                             // 2
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b}); // 3
    G_ref* m = make(c, G_POINT, G_POINT_MIDPOINT, {s});          // 4
    G_ref* k = make(c, G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, b});   // 5
    G_ref* p = make(c, G_POINT, G_POINT_ON_CURVE, {k});          // 6
    G_ref* v = make(c, G_POINT, G_POINT_MIDPOINT, {s});          // 7
    G_ref* r = make(c, G_RAY, G_RAY_TWO_POINTS, {v, p});         // 8
    // With a, m and b selected, the angle measurement becomes the ninth object.
    c.selection().selectOnly({a, m, b});
    c.measureAngle(); // 9
    // a and b become the first and second givens, then m is made final.
    for (G_ref* g : {a, b}) {
        c.selection().selectOnly({g});
        c.constructionMakeGiven();
    }
    c.selection().selectOnly({m});
    c.constructionMakeFinal();
    // The ray becomes a given: nothing needs the point on the circle now.
    c.selection().selectOnly({r});
    c.constructionMakeGiven();
    ASSERT_TRUE(c.givens.contains(r));
    // Hiding v puts "hidden" into its sentence.
    v->visible = false;

    struct Case
    {
        int index;
        const char* text;
        QList<G_ref*> refs;
    } const cases[] = {
        {0, "1. Given{}({1} Point #0.", {a}},
        {1, "2. Given{}({2} Point #0.", {b}},
        {2, "3. Segment #0 has endpoints Point #1 and Point #2.", {s, a, b}},
        {3, "4. Final Point #0 is the midpoint of Segment #1.", {m, s}},
        {5, "6. Point #0 {}({not constructed} lies on Circle #1.", {p, k}},
    };
    // Indices start at 0 while sentence numbers start at 1, so index 5 is sentence "6.". The refs
    // list the object first, then the others in the order their markers are numbered.
    for (const Case& x : cases) {
        const ZirkSentence got = zirkConstructionSentence(&c, x.index);
        EXPECT_EQ(readable(got), QString::fromUtf8(x.text)) << x.index;
        ASSERT_EQ(got.refs.count(), x.refs.size());
        for (int i = 0; i < got.refs.count(); ++i)
            EXPECT_EQ(got.refs.at(i), x.refs.at(i)) << x.index << " ref " << i;
    }
    // The ray's sentence opens as the third given.
    EXPECT_TRUE(
        readable(zirkConstructionSentence(&c, 7)).startsWith(QStringLiteral("8. Given{}({3} Ray #0")));
    // A hidden point: "hidden" among its words.
    EXPECT_TRUE(readable(zirkConstructionSentence(&c, 6)).contains(QStringLiteral("hidden}")));
    // The angle of three points names the measurement first, then the
    // points in parent order, the vertex first in the words.
    EXPECT_EQ(readable(zirkConstructionSentence(&c, 8)).section(QLatin1Char(' '), 0, 0),
              QStringLiteral("9."));
    EXPECT_TRUE(readable(zirkConstructionSentence(&c, 8))
                    .endsWith(QStringLiteral("is the angle at Point #2 from Point #1 to Point #3.")));
    // An index past the end gives empty text.
    EXPECT_EQ(zirkConstructionSentence(&c, 99).text, QString());
}

TEST(Sentences, ManyParentsStayWithinTheReferenceRange)
{
    ZirkConstruction c;
    G_refs points;
    // 1005 points become the polygon's vertices, more parents than a sentence can reference.
    for (int i = 0; i < 1005; ++i)
        points.appendPlain(freePoint(c, i, (i * 7) % 13));
    G_ref* poly = make(c, G_POLYGON, G_POLYGON_VERTICES, points);
    ASSERT_TRUE(poly);
    const ZirkSentence s = zirkConstructionSentence(&c, c.allRefs.indexOf(poly));
    // The references stop at zirkSentenceMaxRefs.
    EXPECT_EQ(s.refs.count(), zirkSentenceMaxRefs);
    for (QChar ch : s.text) {
        if (ch.unicode() >= 19000 && ch.unicode() < 20100) {
            EXPECT_LT(ch.unicode(), 19000 + zirkSentenceMaxRefs);
        }
    }
}

// Every template of the description table, filled with its parents in the
// order the table names them. All rows are normal objects that exist and
// that nothing else needs, so no status words appear.
TEST(Sentences, EveryDescriptionTemplate)
{
    ZirkConstruction c;
    G_ref* A = freePoint(c, 0, 0);
    G_ref* B = freePoint(c, 100, 0);
    G_ref* C = freePoint(c, 50, 80);
    G_ref* D = freePoint(c, 20, 30);
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {A, B});
    G_ref* t = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {C, D});
    G_ref* k = make(c, G_CIRCLE, G_CIRCLE_TWO_POINTS, {A, B});
    G_ref* a = make(c, G_ARC, G_ARC_THREE_POINTS, {A, C, B});
    G_ref* l = make(c, G_LINE, G_LINE_TWO_POINTS, {A, B});
    G_ref* poly = make(c, G_POLYGON, G_POLYGON_VERTICES, {A, B, C});
    G_ref* P = make(c, G_POINT, G_POINT_ON_CURVE, {k});
    // Q is the midpoint of an unnamed segment from P to C, so Q moves when P moves along the
    // circle, as the locus row needs.
    G_ref* Q = make(c, G_POINT, G_POINT_MIDPOINT, {make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {P, C})});
    c.selection().selectOnly({A, B});
    c.measureDistance();
    // The distance between A and B is taken from the selection, where measureDistance leaves it.
    G_ref* m = c.selection().refs().first();

    struct Row
    {
        int type, kind;
        G_refs parents;
        const char* text;    // after "N. "
        QList<G_ref*> named; // the parents as referenced, #1 onwards
    };
    // Where a row's named list differs from its parents, the words order the references their own
    // way. Parallel and perpendicular lines name the curve before the point. The locus names Q as
    // the path and P as the mover. The five-parent rotation takes its angle from the last three
    // parents (B, A, D) and names the middle one, A, first as the vertex.
    const Row rows[] = {
        {G_POINT,
         G_TRANSLATED,
         {C, A, B},
         "Point #0 is the translation of Point #1 by the vector from Point #2 to Point #3.",
         {C, A, B}},
        {G_POINT,
         G_ROTATED,
         {C, A, B, A, D},
         "Point #0 is the rotation of Point #1 about Point #2 by the angle at Point #3 from Point #4 to "
         "Point #5.",
         {C, A, A, B, D}},
        {G_POINT,
         G_ROTATED,
         {C, A, m},
         "Point #0 is the rotation of Point #1 about Point #2 by Measurement #3.",
         {C, A, m}},
        {G_POINT,
         G_SCALED,
         {C, A, s, t},
         "Point #0 is the image of Point #1 scaled about Point #2 by the ratio of Segment #3 to Segment #4.",
         {C, A, s, t}},
        {G_POINT,
         G_SCALED,
         {C, A, m},
         "Point #0 is the image of Point #1 scaled about Point #2 by Measurement #3.",
         {C, A, m}},
        {G_SEGMENT, G_REFLECTED, {t, l}, "Segment #0 is the reflection of Segment #1 in Line #2.", {t, l}},
        {G_POINT, G_POINT_FREE, {}, "Point #0 is free.", {}},
        {G_POINT, G_POINT_ON_CURVE, {s}, "Point #0 lies on Segment #1.", {s}},
        {G_POINT,
         G_POINT_INTERSECTION1,
         {l, k},
         "Point #0 is the intersection of Line #1 and Circle #2.",
         {l, k}},
        {G_POINT,
         G_POINT_INTERSECTION2,
         {l, k},
         "Point #0 is the second intersection of Line #1 and Circle #2.",
         {l, k}},
        {G_POINT, G_POINT_MIDPOINT, {s}, "Point #0 is the midpoint of Segment #1.", {s}},
        {G_POINT, G_POINT_START, {s}, "Point #0 is the start point of Segment #1.", {s}},
        {G_POINT, G_POINT_END, {s}, "Point #0 is the end point of Segment #1.", {s}},
        {G_POINT, G_POINT_CENTRE, {k}, "Point #0 is the center of Circle #1.", {k}},
        {G_SEGMENT, G_SEGMENT_TWO_POINTS, {C, D}, "Segment #0 has endpoints Point #1 and Point #2.", {C, D}},
        {G_RAY, G_RAY_TWO_POINTS, {C, D}, "Ray #0 starts at Point #1 and passes through Point #2.", {C, D}},
        {G_RAY,
         G_RAY_BISECTOR,
         {A, C, B},
         "Ray #0 bisects the angle at Point #2 between Point #1 and Point #3.",
         {A, C, B}},
        {G_LINE, G_LINE_TWO_POINTS, {C, D}, "Line #0 passes through Point #1 and Point #2.", {C, D}},
        {G_LINE, G_LINE_PARALLEL, {D, s}, "Line #0 is parallel to Segment #1 through Point #2.", {s, D}},
        {G_LINE,
         G_LINE_PERPENDICULAR,
         {D, s},
         "Line #0 is perpendicular to Segment #1 through Point #2.",
         {s, D}},
        {G_CIRCLE,
         G_CIRCLE_TWO_POINTS,
         {C, D},
         "Circle #0 is centered at Point #1 and passes through Point #2.",
         {C, D}},
        {G_CIRCLE,
         G_CIRCLE_RADIUS,
         {C, s},
         "Circle #0 is centered at Point #1 with the length of Segment #2 as its radius.",
         {C, s}},
        {G_ARC,
         G_ARC_THREE_POINTS,
         {B, C, A},
         "Arc #0 passes through Point #1, Point #2 and Point #3.",
         {B, C, A}},
        {G_POLYGON,
         G_POLYGON_VERTICES,
         {A, B, C, D},
         "Polygon #0 has the vertices Point #1, Point #2, Point #3 and Point #4.",
         {A, B, C, D}},
        {G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {k}, "Circle Interior #0 is the inside of Circle #1.", {k}},
        {G_ARCSECTOR, G_FILLED_FROM_CURVE, {a}, "Arc Sector #0 is the sector of Arc #1.", {a}},
        {G_ARCSEGMENT,
         G_FILLED_FROM_CURVE,
         {a},
         "Arc Segment #0 is the region between Arc #1 and its chord.",
         {a}},
        {G_LOCUS, G_LOCUS_TRACE, {P, Q}, "Locus #0 is the path of Point #1 as Point #2 moves.", {Q, P}},
        {G_MEASURE,
         G_MEASURE_DISTANCE,
         {A, B},
         "Measurement #0 is the distance from Point #1 to Point #2.",
         {A, B}},
        {G_MEASURE, G_MEASURE_LENGTH, {s}, "Measurement #0 is the length of Segment #1.", {s}},
        {G_MEASURE, G_MEASURE_RADIUS, {k}, "Measurement #0 is the radius of Circle #1.", {k}},
        {G_MEASURE, G_MEASURE_ANGLE, {a}, "Measurement #0 is the angle of Arc #1.", {a}},
        {G_MEASURE,
         G_MEASURE_ANGLE,
         {A, C, B},
         "Measurement #0 is the angle at Point #2 from Point #1 to Point #3.",
         {A, C, B}},
        {G_MEASURE,
         G_MEASURE_RATIO,
         {s, t},
         "Measurement #0 is the ratio of Segment #1 to Segment #2.",
         {s, t}},
        {G_MEASURE, G_MEASURE_SLOPE, {l}, "Measurement #0 is the slope of Line #1.", {l}},
        {G_MEASURE, G_MEASURE_AREA, {poly}, "Measurement #0 is the area of Polygon #1.", {poly}},
        {G_CALCULATE,
         0,
         {m, m},
         "Calculation #0 is calculated from Measurement #1 and Measurement #2.",
         {m, m}},
        {G_CALCULATE, 0, {}, "Calculation #0.", {}},
    };
    for (const Row& row : rows) {
        // Each row adds a new object to the construction, so its sentence number is read from its
        // place in allRefs rather than fixed in the table.
        G_ref* r = make(c, row.type, row.kind, row.parents);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->exists) << row.text;
        const int index = c.allRefs.indexOf(r);
        const ZirkSentence got = zirkConstructionSentence(&c, index);
        EXPECT_EQ(readable(got),
                  QString::number(index + 1) + QStringLiteral(". ") + QString::fromUtf8(row.text));
        // The refs hold the object itself first, then one entry for each named reference.
        ASSERT_EQ(got.refs.count(), row.named.size() + 1) << row.text;
        EXPECT_EQ(got.refs.at(0), r);
        for (int i = 0; i < row.named.size(); ++i)
            EXPECT_EQ(got.refs.at(i + 1), row.named.at(i)) << row.text << " #" << i + 1;
    }
}

TEST(Sentences, StatusWordsAndGivenAlternatives)
{
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);
    G_ref* b = freePoint(c, 100, 0);
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* d = freePoint(c, 50, -40);
    G_ref* e = freePoint(c, 50, 40);
    G_ref* u = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {d, e});
    G_ref* x = make(c, G_POINT, G_POINT_INTERSECTION1, {s, u});
    G_ref* far = freePoint(c, 500, 500);
    G_ref* farther = freePoint(c, 600, 500);
    G_ref* v = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {far, farther});
    G_ref* none = make(c, G_POINT, G_POINT_INTERSECTION1, {s, v}); // they do not meet
    ASSERT_FALSE(none->exists);
    G_ref* f = make(c, G_POINT, G_POINT_MIDPOINT, {s});
    G_ref* afterF = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {f, d});
    G_ref* fromX = make(c, G_CIRCLE, G_CIRCLE_TWO_POINTS, {x, d});
    G_ref* init = freePoint(c, 10, 10);
    // A circle centred at init and passing through init depends on init alone.
    G_ref* fromInit = make(c, G_CIRCLE, G_CIRCLE_TWO_POINTS, {init, init});
    for (G_ref* g : {a, s, u}) {
        c.selection().selectOnly({g});
        c.constructionMakeGiven();
    }
    ASSERT_TRUE(c.givens.contains(u));
    // fromX is kept only for its place in the construction.
    Q_UNUSED(fromX);
    c.selection().selectOnly({f});
    c.constructionMakeFinal();
    c.selection().selectOnly({init});
    c.constructionMakeInitial();
    init->visible = false;

    // The sentence is looked up by the ref's current index in allRefs.
    auto text = [&](G_ref* r) { return readable(zirkConstructionSentence(&c, c.allRefs.indexOf(r))); };
    // The given segment crossed by another segment could be any curve: the
    // other types are named in increasing bit order.
    EXPECT_EQ(text(u), QStringLiteral("6. Given{}({3} Segment #0 {}({or Ray, Line, Circle, Arc}."));
    // The midpoint of the other takes segments only.
    EXPECT_EQ(text(s), QStringLiteral("3. Given{}({2} Segment #0."));
    // s and v lie far apart and do not meet, so their intersection carries "doesn't exist".
    EXPECT_TRUE(text(none).contains(QStringLiteral("{}({doesn't exist}")));
    // A segment built from the final midpoint is itself marked final.
    EXPECT_TRUE(text(afterF).contains(QStringLiteral("Segment #0 {}({final} has endpoints")));
    // f's own sentence starts with "Final".
    EXPECT_TRUE(text(f).contains(QStringLiteral("Final Point #0 is the midpoint")));
    // A hidden initial object: "hidden" but not "initial"; what is built from
    // it alone is built once: "initial".
    EXPECT_TRUE(text(init).contains(QStringLiteral("Initial Point #0 {}({hidden} is free.")));
    EXPECT_TRUE(text(fromInit).contains(QStringLiteral("{}({initial}")));
}

TEST(Sentences, RecursionObjects)
{
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);
    G_ref* e = freePoint(c, 10, 0);
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, e});
    G_ref* m = make(c, G_POINT, G_POINT_MIDPOINT, {s});
    G_ref* t = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {m, e});
    // This is the same loop setup as in the reconstrain test above.
    for (G_ref* g : {a, s}) {
        c.selection().selectOnly({g});
        c.constructionMakeGiven();
    }
    c.selection().selectOnly({m, t});
    c.constructionRecurse();
    G_ref* loop = c.loops.first();
    const ZirkSentence got = zirkConstructionSentence(&c, c.allRefs.indexOf(loop));
    // The loop's sentence takes its number from its index plus one, and its references are exactly
    // m and t.
    EXPECT_EQ(readable(got),
              QStringLiteral("%1. Loop on Point #0 and Segment #1.").arg(c.allRefs.indexOf(loop) + 1));
    EXPECT_TRUE(sameRefs(got.refs, G_refs({m, t})));
}

TEST(Reconstrain, OntoTheCrossingOfTwoLines)
{
    ZirkDocument doc;
    G_ref* p = freePoint(doc, 10, 10);
    G_ref* a = freePoint(doc, 0, 100);
    G_ref* b = freePoint(doc, 200, 100);
    G_ref* c = freePoint(doc, 100, 0);
    G_ref* d = freePoint(doc, 100, 200);
    G_ref* h = make(doc, G_LINE, G_LINE_TWO_POINTS, {a, b});
    G_ref* v = make(doc, G_LINE, G_LINE_TWO_POINTS, {c, d});
    // At zoom 2 the crossing (100, 100) is at widget (200, 200); the point
    // is dropped 2 pixels from it.
    const ZirkTransform t{0, 0, 2};
    ZirkReconstrainDrag drag;
    ASSERT_TRUE(drag.begin(&doc, p));
    // p moves from (10, 10) to (101, 99), which is widget (202, 198) at zoom 2, two pixels off the
    // crossing on each axis. The status names both lines.
    drag.moveBy(G_point(91, 89));
    EXPECT_EQ(drag.statusText(t),
              QStringLiteral("Reconstrain Point A to the intersection of Line l\u2081 and Line l\u2082"));
    drag.drop(t);
    EXPECT_EQ(p->kind, G_POINT_INTERSECTION1);
    EXPECT_TRUE(sameRefs(p->parents, G_refs({h, v})));
    // The drop snaps p exactly to the crossing (100, 100) and places it after v in allRefs.
    EXPECT_EQ(pos(p), G_point(100, 100));
    EXPECT_LT(doc.allRefs.indexOf(v), doc.allRefs.indexOf(p));
    doc.editUndo();
    EXPECT_EQ(p->kind, G_POINT_FREE);
    // One undo makes p free again at (10, 10).
    EXPECT_EQ(pos(p), G_point(10, 10));
}

TEST(Labels, FoundThroughTheTransformAndMovedInWidgetPixels)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 50, 50);
    a->labelVisible = true;
    const ZirkTransform t{10, 0, 2}; // the point at widget (120, 100)
    QRect r;
    {
        // While ZirkMappedToView is alive, the label's bounding rect is read in widget pixels; r
        // keeps that rect after the scope ends.
        ZirkMappedToView mapped(doc.allRefs, t);
        r = a->label.boundingRect();
    }
    EXPECT_TRUE(r.contains(QPoint(140, 120))); // offset (20, 20) in pixels
    // labelsAt maps through the transform it is given. With t the label is found at its centre,
    // the identity transform misses the same pixel, and a hidden label is not found.
    EXPECT_TRUE(sameRefs(doc.labelsAt(r.center(), t), G_refs({a})));
    EXPECT_TRUE(doc.labelsAt(r.center(), ZirkTransform{}).isEmpty());
    a->labelVisible = false;
    EXPECT_TRUE(doc.labelsAt(r.center(), t).isEmpty());
    a->labelVisible = true;

    // Moved to the left of the point, it is pulled back until it touches it.
    doc.moveLabel(a, G_point(60, 100), t);
    // Widget (60, 100) lies left of the point at (120, 100), so the label's offset turns negative.
    // The point itself stays at (50, 50), and the document is marked modified.
    EXPECT_LT(a->label.offset.x, 0);
    EXPECT_EQ(pos(a), G_point(50, 50));
    EXPECT_TRUE(doc.isModified());
}
