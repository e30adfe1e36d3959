/*
 * Tests how graph objects report their rectangles, how hit testing picks objects at a point or
 * inside a rubber band, and how labels are placed, measured, stored and painted. Objects are made
 * through the Graph fixture and drawn into QImage buffers, whose pixels are counted or compared to
 * check colours and the label cache. Label placement is checked through boundingRect, anchor and
 * distanceToRect.
 */
#include "tests/graph/graph_fixture.h"

#include "geometry/drawstyle.h"
#include "geometry/paint.h"
#include "geometry/streamlimits.h"
#include "graph/g_hittest.h"
#include "graph/g_shapeobjects.h"
#include "graph/g_valueobject.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Distance from p to the nearest point of rectangle r.
double distanceToRect(const QRect& r, const G_point& p)
{
    // Clamping p into the rectangle gives its nearest point, so the distance is 0 inside. right()
    // and bottom() are inclusive edges in QRect.
    const double x = std::clamp(p.x, double(r.left()), double(r.right()));
    const double y = std::clamp(p.y, double(r.top()), double(r.bottom()));
    return (G_point(x, y) - p).length();
}

class GraphDrawing : public ::testing::Test
{
protected:
    void SetUp() override { G_ref::setObjectMaker(G_MEASURE, nullptr); }
    G_ref* segment(G_ref* a, G_ref* b) { return g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b}); }

    Graph g;
};

TEST_F(GraphDrawing, ObjectRectanglesForCullingAndForHits)
{
    G_ref* a = g.point(10, 20);
    G_ref* b = g.point(50, 60);
    G_ref* ray = g.make(G_RAY, G_RAY_TWO_POINTS, {a, b});
    G_ref* line = g.make(G_LINE, G_LINE_TWO_POINTS, {a, b});
    G_ref* seg = segment(a, b);
    // Rays fit by their start, lines not at all; both hit by the whole shape.
    EXPECT_EQ(ray->object->getExtents(), G_point(10, 20).getExtents());
    EXPECT_EQ(ray->object->getBoundingRect(), G_ray().getExtents());
    EXPECT_TRUE(line->object->getExtents().isEmpty());
    EXPECT_EQ(line->object->getBoundingRect(), G_line().getExtents());
    EXPECT_EQ(seg->object->getBoundingRect(), seg->object->getExtents());
    // A line has empty extents, so it adds nothing to the union.
    EXPECT_EQ(G_extentsOf(G_refs{a, b, line}), a->object->getExtents().united(b->object->getExtents()));
}

TEST_F(GraphDrawing, HitsTakePointsThenCurvesThenFilledShapes)
{
    G_ref* a = g.point(50, 100);
    G_ref* b = g.point(150, 100);
    G_ref* p = g.point(100, 100);
    G_ref* q = g.point(103, 101);
    G_ref* s = segment(a, b);
    G_ref* c = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {p, g.point(100, 150)});
    G_ref* disc = g.make(G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {c});
    // p is the circle's centre, 50 from its rim; q is about 3.2 from the probe at (101, 100), and
    // the segment runs through y = 100. Results come in the order of this list.
    const G_refs all{a, b, p, q, s, c, disc};

    EXPECT_EQ(G_objectsAt(all, G_point(101, 100), false), (G_refs{p, q, s}));
    EXPECT_EQ(G_objectsAt(all, G_point(101, 100), true), (G_refs{p, q}));
    // No point near: pointsOnly goes on to curves.
    EXPECT_EQ(G_objectsAt(all, G_point(120, 103), true), (G_refs{s}));
    // Filled shapes only when nothing else is there.
    EXPECT_EQ(G_objectsAt(all, G_point(100, 130), false), (G_refs{disc}));
    // At (100, 148), 2 from the rim, the curve is hit and the disc behind it is not.
    EXPECT_EQ(G_objectsAt(all, G_point(100, 148), false), (G_refs{c}));
    EXPECT_TRUE(G_objectsAt(all, G_point(300, 300), false).isEmpty());

    // Hidden and non-existing objects are never hit.
    s->visible = false;
    p->exists = false;
    EXPECT_EQ(G_objectsAt(all, G_point(101, 100), false), (G_refs{q}));
}

TEST_F(GraphDrawing, RubberBandTakesWhatPassesThroughIt)
{
    G_ref* a = g.point(10, 10);
    G_ref* b = g.point(200, 10);
    G_ref* s = segment(a, b);
    G_ref* far = g.point(500, 500);
    const G_refs all{a, b, s, far};
    // The band covers x 100 to 119 and y 0 to 19: the segment at y = 10 crosses it, but neither
    // endpoint lies inside.
    EXPECT_EQ(G_objectsInRect(all, QRect(100, 0, 20, 20)), (G_refs{s}));
    EXPECT_EQ(G_objectsInRect(all, QRect(0, 0, 20, 20)), (G_refs{a, s}));
    b->visible = false;
    // b at (200, 10) lies inside the band but is hidden, so only the segment remains.
    EXPECT_EQ(G_objectsInRect(all, QRect(150, 0, 100, 20)), (G_refs{s}));
}

TEST_F(GraphDrawing, LabelDraggedAwayFromASegmentComesBackToIt)
{
    G_ref* s = segment(g.point(100, 100), g.point(300, 100));
    s->label.setText(QStringLiteral("s_(1)"));
    s->label.setPosition(G_point(180, 250));
    const QRect r = s->label.boundingRect();
    ASSERT_FALSE(r.isEmpty());
    // Its top edge now sits just below the segment, within 2 pixels (plus rounding).
    EXPECT_GE(r.top(), 100);
    EXPECT_LE(r.top(), 103);
    EXPECT_NEAR(QRectF(r).center().x(), 180, 1);
    // param is the segment parameter of the point the label was pulled to.
    const G_point anchor = s->label.anchor();
    EXPECT_NEAR(anchor.y, 100, 1e-9);
    // The anchor and param must agree with the curve's own parameter for that point.
    EXPECT_NEAR(s->label.param, s->object->getCurveRef()->getCurveParam(anchor), 1e-12);
    EXPECT_LE(distanceToRect(r, anchor), 3.5);
}

TEST_F(GraphDrawing, LabelDraggedAwayFromACircleComesBackToIt)
{
    G_ref* c = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {g.point(400, 400), g.point(500, 400)});
    c->label.setText(QStringLiteral("c_(1)"));
    for (const G_point& drop : {G_point(700, 400), G_point(400, 150), G_point(250, 550)}) {
        c->label.setPosition(drop);
        const QRect r = c->label.boundingRect();
        // The gap between the label box and the rim, for a circle of radius 100 about (400, 400),
        // is measured for drops to the right, above and lower left.
        const double gap = distanceToRect(r, G_point(400, 400)) - 100;
        EXPECT_GE(gap, -0.5) << drop.x << "," << drop.y;
        EXPECT_LE(gap, 3.5) << drop.x << "," << drop.y;
        const G_point anchor = c->label.anchor();
        EXPECT_NEAR((anchor - G_point(400, 400)).length(), 100, 1e-9);
        EXPECT_LE(distanceToRect(r, anchor), 3.5);
    }
}

TEST_F(GraphDrawing, LabelsWithoutAnAnchor)
{
    G_ref* p = g.point(40, 40);
    p->label.setText(QStringLiteral("A"));
    const QRect before = p->label.boundingRect();
    // A label covering its point stays where it is dropped.
    p->label.setPosition(G_point(40, 40));
    // Dropping the label on its own point gives a zero offset.
    EXPECT_EQ(p->label.offset, G_point(0, 0));
    p->exists = false;
    EXPECT_FALSE(p->label.anchor().isValid());
    EXPECT_EQ(p->label.centre(), G_point(0, 0));
    // With no anchor, a drop leaves the offset at zero and the size unchanged.
    p->label.setPosition(G_point(100, 100));
    EXPECT_EQ(p->label.offset, G_point(0, 0));
    EXPECT_EQ(p->label.boundingRect().size(), before.size());
}

TEST_F(GraphDrawing, LabelTextIsStoredInFormulaNotationAndSurvivesTheStream)
{
    G_ref* s = segment(g.point(0, 0), g.point(100, 0));
    s->label.setText(QStringLiteral("s_(12)"));
    EXPECT_EQ(s->label.text(), KFormula::plainToFormula(QStringLiteral("s_(12)")));
    EXPECT_EQ(KFormula::formulaToPlain(s->label.text()), QStringLiteral("s_(12)"));
    s->label.param = 0.25;
    s->label.offset = G_point(-7.5, 3.25);

    QByteArray data;
    {
        // The writer lives in its own scope and is gone before the data is read back.
        G_fileStream out(&data);
        s->label.save(out);
    }
    G_ref* t = segment(g.point(0, 0), g.point(100, 0));
    G_fileStream in(data);
    t->label.load(in);
    // atEnd checks that load reads exactly what save wrote.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(t->label.text(), s->label.text());
    EXPECT_EQ(t->label.offset, G_point(-7.5, 3.25));
    EXPECT_EQ(t->label.param, 0.25);
    // Parsed and measured again on load.
    EXPECT_EQ(t->label.boundingRect(), s->label.boundingRect());
}

TEST_F(GraphDrawing, LabelIsParsedWhenFirstNeeded)
{
    G_ref* p = g.point(100, 100);
    p->label.setFormulaText(KFormula::plainToFormula(QStringLiteral("A_(1)")));
    // Loading and playing set many labels that are never shown: no box tree yet.
    EXPECT_EQ(p->label.formula.root(), nullptr);
    const QSize first = p->label.size();
    ASSERT_NE(p->label.formula.root(), nullptr);
    EXPECT_GT(first.width(), 8);
    // A new text replaces the parsed one when it is next needed.
    p->label.setFormulaText(KFormula::plainToFormula(QStringLiteral("ABCDEFGH")));
    // A longer text measures wider, so the old tree was not reused.
    EXPECT_GT(p->label.size().width(), first.width());
    EXPECT_EQ(p->label.parsed().normalized(), p->label.formula.normalized());
    // Drawing parses and measures a label nobody has measured yet.
    G_ref* q = g.point(50, 50);
    q->label.setFormulaText(KFormula::plainToFormula(QStringLiteral("B")));
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        q->label.draw(painter, *q->drawstyle, false);
    }
    // Only the label's box, clipped to the image, is searched for ink, so the letter must land
    // where it was measured.
    const QRect r = q->label.boundingRect().intersected(image.rect());
    int inked = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            inked += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 5) << "the letter is drawn inside the measured rectangle";
}

TEST_F(GraphDrawing, ANewFontMeasuresTheLabelAgain)
{
    G_ref* p = g.point(100, 100);
    p->label.setText(QStringLiteral("ABC"));
    const QSize small = p->label.boundingRect().size();
    QFont big = G_drawstyle::defaultFont();
    big.setPointSize(60);
    // A 60-point font must at least double both sides of the box.
    p->setDrawstyle(G_drawstyle::match(0, &big, nullptr, nullptr));
    const QSize large = p->label.boundingRect().size();
    EXPECT_GT(large.width(), small.width() * 2);
    EXPECT_GT(large.height(), small.height() * 2);
}

int countColour(const QImage& image, const QRect& r, const QColor& c)
{
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            n += image.pixelColor(x, y) == c;
    return n;
}

TEST_F(GraphDrawing, LabelIsRedWhenItsObjectIsSelected)
{
    G_ref* p = g.point(100, 100);
    p->label.setText(QStringLiteral("W"));
    p->labelVisible = true;
    for (bool selected : {false, true}) {
        p->selected = selected;
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            p->drawLabel(painter);
        }
        const QRect r = p->label.boundingRect();
        // Selected means some red and no black inside the box; unselected means the reverse.
        EXPECT_EQ(countColour(image, r, QColor(Qt::red)) > 0, selected);
        EXPECT_EQ(countColour(image, r, QColor(Qt::black)) > 0, !selected);
    }
    p->labelVisible = false;
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage image = blank;
    {
        QPainter painter(&image);
        p->drawLabel(painter);
    }
    // A hidden label must leave the image untouched.
    EXPECT_EQ(image, blank);
}

TEST_F(GraphDrawing, ObjectsDrawWithTheirNodesStyleAndSelection)
{
    G_ref* s = segment(g.point(10, 50), g.point(90, 50));
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    s->selected = true;
    {
        QPainter painter(&image);
        s->object->draw(painter, G_paintSettings());
    }
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::black));
    // The test expects the line's own pixel black and the pixel just above it red.
    EXPECT_EQ(image.pixelColor(50, 49), QColor(Qt::red));
}

} // namespace

// Labels are copied from images of their laid-out text: the copy must give
// the pixels that laying the text out in place gives, and a new text a new
// picture.
TEST_F(GraphDrawing, CachedLabelTextMatchesTextDrawnInPlace)
{
    // Fractional coordinates, together with antialiasing and the half-pixel shift in smooth, make
    // sub-pixel placement visible in the comparison.
    G_ref* a = g.point(40.3, 30.6);
    a->labelVisible = true;
    auto canvas = [] {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    };
    auto smooth = [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(0.5, 0.5);
    };
    auto viaLabel = [&] {
        QImage image = canvas();
        QPainter p(&image);
        smooth(p);
        a->drawLabel(p);
        return image;
    };
    auto inPlace = [&] {
        QImage image = canvas();
        QPainter p(&image);
        smooth(p);
        p.setFont(a->drawstyle->font);
        // Pen width 0 gives a cosmetic one-pixel pen.
        p.setPen(QPen(QBrush(a->drawstyle->pen.color()), 0, Qt::SolidLine));
        const G_point c = a->label.centre();
        // The formula is placed at the rounded label centre.
        a->label.formula.setPos(G_rnd(c.x), G_rnd(c.y));
        a->label.formula.draw(p);
        return image;
    };
    for (const char* text : {"A_(1)", "Q^(2)"}) {
        SCOPED_TRACE(text);
        a->label.setText(QString::fromLatin1(text));
        const QImage first = viaLabel();
        EXPECT_EQ(first, inPlace());
        // A second draw of an unchanged text must give the same pixels as the first.
        EXPECT_EQ(viaLabel(), first); // from the cache
        // The label must have drawn something at all.
        EXPECT_NE(first, canvas());
    }
    // A text of the same size as one drawn before gets its own picture.
    a->label.setText(QStringLiteral("A_(1)"));
    const QImage one = viaLabel();
    a->label.setText(QStringLiteral("A_(2)"));
    EXPECT_EQ(viaLabel(), inPlace());
    // A_(1) and A_(2) measure the same size, so a cached picture found by size alone would wrongly
    // show the old text.
    EXPECT_NE(viaLabel(), one);
}
