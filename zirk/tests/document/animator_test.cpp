// Points running along their curves under a clock the test turns by hand,
// and the trace layer a view keeps of moving objects.
#include "tests/document/docfixture.h"

#include "document/zirkanimator.h"
#include "document/zirkpainting.h"
#include "document/zirktrace.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double fps = 60;

// A document with one animator whose clock moves only when frames are made.
struct Clocked
{
    ZirkDocument doc;
    ZirkAnimator* animator = ZirkAnimator::of(&doc);
    double now = 0;

    Clocked()
    {
        animator->setManual(true);
        animator->setClock([this] { return now; });
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            now += 1 / fps;
            animator->step();
        }
    }
};

G_ref* onCurve(ZirkDocument& doc, G_ref* curve, double param)
{
    G_ref* p = make(doc, G_POINT, G_POINT_ON_CURVE, {curve});
    static_cast<G_pointObject*>(p->object)->param = param;
    p->update();
    return p;
}

G_point at(const G_ref* r)
{
    return r->object->getPoint();
}

struct FrameCase
{
    const char* name;
    int curve; // G_SEGMENT, G_CIRCLE or G_ARC
    int frames;
    // Where the point is then: for the circle and the segment in document
    // units, for the arc as a multiple of the start (x) and the arc's top (y).
    G_point expected;
};

// A segment of length 100 run at 60 units a second from a quarter of the
// way; a circle of radius 50 and a half circle of radius 50 each run once
// (the circle round, the arc to its far end) in 60 frames.
const FrameCase frameCases[] = {
    {"segment_half_a_second", G_SEGMENT, 30, {55, 0}},
    {"segment_reaches_the_end", G_SEGMENT, 75, {100, 0}},
    {"segment_turns_back", G_SEGMENT, 120, {55, 0}},
    {"segment_passes_its_start_backwards", G_SEGMENT, 150, {25, 0}},
    {"segment_turns_at_the_start", G_SEGMENT, 180, {5, 0}},
    {"segment_full_cycle", G_SEGMENT, 200, {25, 0}},
    {"circle_quarter", G_CIRCLE, 15, {0, 50}},
    {"circle_half", G_CIRCLE, 30, {-50, 0}},
    {"circle_round", G_CIRCLE, 60, {50, 0}},
    {"circle_goes_on_round", G_CIRCLE, 75, {0, 50}},
    {"arc_middle", G_ARC, 30, {0, 1}},
    {"arc_far_end", G_ARC, 60, {-1, 0}},
    {"arc_back_in_the_middle", G_ARC, 90, {0, 1}},
    {"arc_back_at_the_start", G_ARC, 120, {1, 0}},
};

class AnimationFrames : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(AnimationFrames, PointIsWhereItsDistanceTravelledPutsIt)
{
    const FrameCase& c = GetParam();
    Clocked s;
    G_ref* point = nullptr;
    double speed = 60;
    if (c.curve == G_SEGMENT) {
        G_ref* seg =
            make(s.doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {freePoint(s.doc, 0, 0), freePoint(s.doc, 100, 0)});
        point = onCurve(s.doc, seg, 0.25);
    } else if (c.curve == G_CIRCLE) {
        G_ref* circle =
            make(s.doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {freePoint(s.doc, 0, 0), freePoint(s.doc, 50, 0)});
        point = onCurve(s.doc, circle, 0);
        speed = 2 * std::numbers::pi * 50;
    } else {
        G_ref* arc = make(s.doc, G_ARC, G_ARC_THREE_POINTS,
                          {freePoint(s.doc, 50, 0), freePoint(s.doc, 0, 50), freePoint(s.doc, -50, 0)});
        point = onCurve(s.doc, arc, 0);
        speed = std::numbers::pi * 50;
    }
    const G_point start = at(point);
    ASSERT_TRUE(s.animator->animate(point, QRectF(-200, -200, 400, 400), speed));
    s.frames(c.frames);
    G_point expected = c.expected;
    if (c.curve == G_ARC) {
        // The arc's ends are (50, 0) and (-50, 0), its top (0, 50); which end
        // parameter 0 names is the arc's business.
        ASSERT_NEAR(std::fabs(start.x), 50, 1e-9);
        expected = G_point(c.expected.x * start.x, c.expected.y * 50);
    }
    EXPECT_NEAR(at(point).x, expected.x, 1e-6) << c.name;
    EXPECT_NEAR(at(point).y, expected.y, 1e-6) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Curves, AnimationFrames, ::testing::ValuesIn(frameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A point on a circle with a segment from a free point to it and the
// segment's midpoint: what depends on the animated point.
struct Running : Clocked
{
    G_ref* a = freePoint(doc, 200, 0);
    G_ref* circle = make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {freePoint(doc, 0, 0), freePoint(doc, 50, 0)});
    G_ref* p = onCurve(doc, circle, 0);
    G_ref* s = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, p});
    G_ref* m = make(doc, G_POINT, G_POINT_MIDPOINT, {s});

    Running()
    {
        doc.commit();
        doc.setModified(false);
    }
    bool start() { return animator->animate(p, QRectF(-100, -100, 400, 200), 2 * std::numbers::pi * 50); }
};

TEST(Animator, FramesMoveDependantsWithoutMarkingOrRecordingAndStopIsOneUndoStep)
{
    Running r;
    const int undoBefore = int(r.doc.undoStack().size());
    const G_point start = at(r.p);
    ASSERT_TRUE(r.start());
    QSignalSpy changed(&r.doc, &ZirkDocument::documentChanged);
    r.frames(15); // a quarter turn
    EXPECT_EQ(changed.count(), 15);
    EXPECT_FALSE(r.doc.isModified());
    EXPECT_EQ(int(r.doc.undoStack().size()), undoBefore);
    EXPECT_NEAR(at(r.m).x, (200 + 0) / 2.0, 1e-6);
    EXPECT_NEAR(at(r.m).y, (0 + 50) / 2.0, 1e-6);

    r.animator->stop();
    const G_point stopped = at(r.p);
    EXPECT_FALSE(r.animator->isRunning());
    EXPECT_TRUE(r.doc.isModified());
    EXPECT_EQ(int(r.doc.undoStack().size()), undoBefore + 1);
    // The clock goes on; nothing moves any more.
    r.frames(10);
    EXPECT_EQ(at(r.p), stopped);

    r.doc.editUndo();
    EXPECT_NEAR(at(r.p).x, start.x, 1e-9);
    EXPECT_NEAR(at(r.p).y, start.y, 1e-9);
    EXPECT_NEAR(at(r.m).x, (200 + start.x) / 2, 1e-9);
    r.doc.editRedo();
    EXPECT_NEAR(at(r.p).x, stopped.x, 1e-9);
    EXPECT_NEAR(at(r.p).y, stopped.y, 1e-9);
}

TEST(Animator, StopWithoutMovementRecordsNothing)
{
    Running r;
    const int undoBefore = int(r.doc.undoStack().size());
    ASSERT_TRUE(r.start());
    r.animator->stop();
    EXPECT_EQ(int(r.doc.undoStack().size()), undoBefore);
    EXPECT_FALSE(r.doc.isModified());
}

TEST(Animator, ACommandThatChangesTheGraphStopsTheAnimationFirst)
{
    Running r;
    const G_point start = at(r.p);
    ASSERT_TRUE(r.start());
    r.frames(10);
    const G_point stopped = at(r.p);
    r.doc.selection().selectOnly({r.p, r.a});
    r.doc.newLine();
    r.doc.commit();
    EXPECT_FALSE(r.animator->isRunning());
    ASSERT_EQ(r.doc.allRefs.last()->type, G_LINE);
    // The line through where the point stopped; undo takes the line away
    // first, then the run of the point.
    r.doc.editUndo();
    EXPECT_NE(r.doc.allRefs.last()->type, G_LINE);
    EXPECT_EQ(at(r.p), stopped);
    r.doc.editUndo();
    EXPECT_NEAR(at(r.p).x, start.x, 1e-9);
    EXPECT_NEAR(at(r.p).y, start.y, 1e-9);
}

TEST(Animator, RedoDuringAnAnimationStillRedoes)
{
    Running r;
    r.doc.selection().selectOnly({r.a});
    r.doc.editDelete();
    r.doc.commit();
    r.doc.editUndo();
    ASSERT_TRUE(r.doc.canEditRedo());
    const G_point start = at(r.p);
    ASSERT_TRUE(r.start());
    r.frames(10);
    r.doc.editRedo();
    EXPECT_FALSE(r.animator->isRunning());
    EXPECT_TRUE(r.a->deleted);
    // The point went back to where it started: its run was not recorded.
    EXPECT_NEAR(at(r.p).x, start.x, 1e-9);
    EXPECT_NEAR(at(r.p).y, start.y, 1e-9);
}

TEST(Animator, SeveralPointsRunTogetherAndStopAsOneStep)
{
    Running r;
    G_ref* seg =
        make(r.doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {freePoint(r.doc, 0, 100), freePoint(r.doc, 100, 100)});
    G_ref* q = onCurve(r.doc, seg, 0);
    r.doc.commit();
    const int undoBefore = int(r.doc.undoStack().size());
    ASSERT_TRUE(r.start());
    ASSERT_TRUE(r.animator->animate(q, QRectF(), 60));
    EXPECT_FALSE(r.animator->animate(q, QRectF(), 60)) << "a point runs once";
    r.frames(30);
    EXPECT_NEAR(at(r.p).x, -50, 1e-6);
    EXPECT_NEAR(at(q).x, 30, 1e-6);
    r.animator->stop();
    EXPECT_EQ(int(r.doc.undoStack().size()), undoBefore + 1);
    r.doc.editUndo();
    EXPECT_NEAR(at(r.p).x, 50, 1e-9);
    EXPECT_NEAR(at(q).x, 0, 1e-9);
}

TEST(Animator, SpeedFactorDoublesAndHalvesWithinBounds)
{
    Running r;
    r.animator->faster();
    ASSERT_TRUE(r.start());
    r.frames(15); // a quarter turn at twice the speed: half a turn
    EXPECT_NEAR(at(r.p).x, -50, 1e-6);
    for (int i = 0; i < 20; ++i)
        r.animator->slower();
    EXPECT_EQ(r.animator->speedFactor(), 1.0 / 64);
    for (int i = 0; i < 20; ++i)
        r.animator->faster();
    EXPECT_EQ(r.animator->speedFactor(), 64.0);
}

TEST(Animator, OnlyPointsOnCurvesWithALengthRun)
{
    Clocked s;
    G_ref* loose = freePoint(s.doc, 10, 10);
    G_ref* a = freePoint(s.doc, 5, 5);
    G_ref* b = freePoint(s.doc, 5, 5);
    G_ref* zero = onCurve(s.doc, make(s.doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b}), 0.5);
    EXPECT_FALSE(s.animator->animate(loose, QRectF(0, 0, 100, 100), 60));
    EXPECT_FALSE(s.animator->animate(zero, QRectF(0, 0, 100, 100), 60));
    EXPECT_FALSE(s.animator->isRunning());
    s.doc.selection().selectOnly({loose});
    EXPECT_FALSE(zirkCanAnimatePoint(&s.doc));
    s.doc.selection().selectOnly({loose, zero});
    EXPECT_TRUE(zirkCanAnimatePoint(&s.doc));
}

// --- Traces -----------------------------------------------------------------------------

struct Traced
{
    ZirkDocument doc;
    G_ref* p = freePoint(doc, 50, 50);
    ZirkTraceLayer layer{&doc};
    const ZirkTransform identity{};

    Traced()
    {
        doc.selection().selectOnly({p});
        doc.setColor(Qt::red);
        doc.selection().clear();
        layer.resize(QSize(200, 150));
        layer.setTraced({p}, true);
        layer.stamp(identity);
    }
    // How much is drawn at a widget position.
    int alphaAt(int x, int y) const { return qAlpha(layer.image().pixel(x, y)); }
};

struct ClearCase
{
    const char* name;
    std::function<void(Traced&)> action;
    bool emptied;
};

const ClearCase clearCases[] = {
    {"pan",
     [](Traced& t) {
         t.layer.setTransform({10, 0, 1});
     },
     true},
    {"zoom",
     [](Traced& t) {
         t.layer.setTransform({0, 0, 2});
     },
     true},
    {"clear_traces", [](Traced& t) { t.layer.clear(); }, true},
    {"same_transform", [](Traced& t) { t.layer.setTransform({}); }, false},
    {"resize", [](Traced& t) { t.layer.resize(QSize(300, 300)); }, false},
    {"trace_off", [](Traced& t) { t.layer.setTraced({t.p}, false); }, false},
    {"point_moves_on",
     [](Traced& t) {
         static_cast<G_pointObject*>(t.p->object)->point = G_point(120, 80);
         t.p->update();
         t.layer.stamp({});
     },
     false},
};

class TraceClearing : public ::testing::TestWithParam<ClearCase>
{
};

TEST_P(TraceClearing, OnlyZoomPanAndClearEmptyTheLayer)
{
    const ClearCase& c = GetParam();
    Traced t;
    ASSERT_GT(t.alphaAt(50, 50), 0);
    c.action(t);
    EXPECT_EQ(t.layer.isEmpty(), c.emptied) << c.name;
    EXPECT_EQ(t.alphaAt(50, 50) == 0, c.emptied) << c.name;
    // Clearing wipes the picture only.
    EXPECT_EQ(t.layer.isTraced(t.p), std::string(c.name) != "trace_off") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rules, TraceClearing, ::testing::ValuesIn(clearCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Traces, PastPlacesStayInTheObjectsColourAndGoIntoThePrintedPicture)
{
    Traced t;
    static_cast<G_pointObject*>(t.p->object)->point = G_point(120, 80);
    t.p->update();
    t.layer.stamp(t.identity);
    const QRgb past = t.layer.image().pixel(50, 50);
    EXPECT_GT(qRed(past), 200);
    EXPECT_LT(qGreen(past), 60);
    EXPECT_GT(t.alphaAt(120, 80), 0);
    // Not traced after this: no more stamps, the picture stays.
    t.layer.setTraced({t.p}, false);
    static_cast<G_pointObject*>(t.p->object)->point = G_point(150, 20);
    t.p->update();
    t.layer.stamp(t.identity);
    EXPECT_EQ(t.alphaAt(150, 20), 0);

    // The printed picture shows the past place faded over white.
    QImage page(200, 150, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        t.doc.printDraw(painter, t.identity);
    }
    const QRgb printed = page.pixel(50, 50);
    EXPECT_EQ(qRed(printed), 255);
    EXPECT_LT(qGreen(printed), 220);
    EXPECT_GT(qGreen(printed), 100);
    // Zoomed pictures get it where the document put it.
    QImage zoomed(400, 300, QImage::Format_ARGB32);
    zoomed.fill(Qt::white);
    {
        QPainter painter(&zoomed);
        t.doc.printDraw(painter, ZirkTransform{0, 0, 2});
    }
    EXPECT_LT(qGreen(zoomed.pixel(100, 100)), 220);
    EXPECT_EQ(zoomed.pixel(50, 50), qRgb(255, 255, 255));
}

TEST(Traces, OnlyPointsAndCurvesAreTraced)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 50, 0);
    G_ref* s = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* m = make(doc, G_MEASURE, G_MEASURE_LENGTH, {s});
    ZirkTraceLayer layer(&doc);
    layer.setTraced({a, s, m}, true);
    EXPECT_TRUE(layer.isTraced(a));
    EXPECT_TRUE(layer.isTraced(s));
    EXPECT_FALSE(layer.isTraced(m));
    doc.selection().selectOnly({m});
    EXPECT_FALSE(zirkCanTrace(&doc));
    doc.selection().selectOnly({m, s});
    EXPECT_TRUE(zirkCanTrace(&doc));
}

} // namespace
