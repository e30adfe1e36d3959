// Mouse gestures on a document without a widget: what each press, drag and
// release does to the objects, the selection and the undo stack, through a
// zoomed and panned transform.
#include "tests/document/docfixture.h"

#include "document/zirkgesture.h"
#include "document/zirkpainting.h"
#include "graph/g_undorecord.h"
#include "graph/g_valueobject.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// The third value is the zoom, 2, so one pixel is half a unit and a pixel offset maps to a world
// offset by halving with no flip of y: the snapping drag's (-31, 52) pixels give (-15.5, 26)
// units.
const ZirkTransform view{5, -3, 2};

// Rounds to the nearest whole pixel, so a press lands within half a pixel of the world point, a
// quarter unit per axis at this zoom.
QPoint widget(const G_point& world)
{
    const G_point w = zirkToWidget(view, world);
    return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
}

// A small sketch with every kind of thing a drag can move: two free points
// joined by a segment, a point on a circle, a measurement and a shown label.
struct Sketch
{
    // Declared first because every member below is built in it, and members are initialised in
    // declaration order.
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 40, 40);
    G_ref* b = freePoint(doc, 140, 40);
    // Runs along y = 40 from x = 40 to 140; its midpoint (90, 40) is where the segment drag case
    // grabs it.
    G_ref* s = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* c = freePoint(doc, 100, 150);
    G_ref* d = freePoint(doc, 160, 150);
    // The point (100, 90), used below as the top of the circle, lies 60 from c, the same distance
    // as d.
    G_ref* circle = make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {c, d});
    // Its position comes from its parameter on the circle, which the constructor's update loop
    // turns into a point.
    G_ref* p = make(doc, G_POINT, G_POINT_ON_CURVE, {circle});
    G_ref* m = make(doc, G_MEASURE, G_MEASURE_LENGTH, {s});

    Sketch()
    {
        // Puts the value text at (250, 250), well away from the other objects, so a press on its
        // centre finds only the text.
        auto* v = static_cast<G_valueObject*>(m->object);
        v->position = G_point(250, 250);
        m->update();
        // Makes a's label shown, so labelCentre has a rectangle to press on.
        a->labelVisible = true;
        // Every point where its definition puts it, as after loading.
        for (G_ref* r : doc.allRefs)
            r->update();
        // Then clears the modified flag, so a test can see whether a gesture sets it or, when
        // cancelled, leaves it clear.
        doc.commit();
        doc.setModified(false);
    }

    // Where everything stands: every point, every value text and every label.
    std::vector<double> places() const
    {
        // The order follows doc.allRefs, so two vectors taken from the same sketch compare element
        // by element.
        std::vector<double> out;
        for (const G_ref* r : doc.allRefs) {
            if (r->type == G_POINT) {
                out.push_back(r->object->getPoint().x);
                out.push_back(r->object->getPoint().y);
            }
            // Value objects add their text position as well, so moving a measurement's text shows
            // up here.
            if (auto* v = dynamic_cast<const G_valueObject*>(r->object)) {
                out.push_back(v->position.x);
                out.push_back(v->position.y);
            }
            out.push_back(r->label.offset.x);
            out.push_back(r->label.offset.y);
            out.push_back(r->label.param);
        }
        return out;
    }

    QPoint labelCentre()
    {
        // The rectangle is read while mapped exists, and its centre is pressed on as a widget
        // point.
        ZirkMappedToView mapped(doc.allRefs, view);
        return a->label.boundingRect().center();
    }
    QPoint textCentre()
    {
        ZirkMappedToView mapped(doc.allRefs, view);
        return static_cast<G_valueObject*>(m->object)->textRect().center();
    }
};

// One draggable thing: a name for failure messages, where to press in a fresh sketch, and the
// state begin must return.
struct DragCase
{
    const char* name;
    std::function<QPoint(Sketch&)> grab;
    ZirkGesture::State state;
};

// The label case is the only one expected to start MovingLabel; the other four start Moving.
const DragCase dragCases[] = {
    {"free point", [](Sketch& k) { return widget(k.b->object->getPoint()); }, ZirkGesture::Moving},
    {"segment with both ends", [](Sketch&) { return widget(G_point(90, 40)); }, ZirkGesture::Moving},
    {"point on a circle", [](Sketch& k) { return widget(k.p->object->getPoint()); }, ZirkGesture::Moving},
    {"value text", [](Sketch& k) { return k.textCentre(); }, ZirkGesture::Moving},
    {"label", [](Sketch& k) { return k.labelCentre(); }, ZirkGesture::MovingLabel},
};

// Compares element by element with an absolute tolerance of 1e-9; vectors of different lengths
// never match.
bool near(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-9)
            return false;
    }
    return true;
}

// Press, two moves, then end or cancel.
void dragFrom(Sketch& k, ZirkGesture& g, const DragCase& c)
{
    // ASSERT_EQ here returns only from dragFrom, so a failed press still leaves the caller to call
    // end or cancel.
    const QPoint from = c.grab(k);
    ASSERT_EQ(g.begin(from, Qt::LeftButton, Qt::NoModifier, view), c.state) << c.name;
    // Both moves are measured from the press, so the second one ends 44 by 50 pixels away, 22 by
    // 25 units.
    EXPECT_TRUE(g.move(from + QPoint(30, 20), view)) << c.name;
    EXPECT_TRUE(g.move(from + QPoint(44, 50), view)) << c.name;
}

} // namespace

TEST(Gesture, AFinishedDragIsOneUndoStepAndRedoes)
{
    for (const DragCase& c : dragCases) {
        Sketch k;
        // A fresh Sketch for each case keeps one case's drag and undo from reaching the next.
        const std::vector<double> before = k.places();
        const int undo = int(k.doc.undoStack().count());
        ZirkGesture g(&k.doc);
        dragFrom(k, g, c);
        g.end(view);
        EXPECT_EQ(g.state(), ZirkGesture::Idle) << c.name;
        const std::vector<double> after = k.places();
        // Every case must move something, or the undo and redo checks below would prove nothing.
        EXPECT_NE(after, before) << c.name;
        EXPECT_TRUE(k.doc.isModified()) << c.name;
        EXPECT_EQ(int(k.doc.undoStack().count()), undo + 1) << c.name;

        // Undo must restore every place exactly, while redo is only compared with near.
        k.doc.editUndo();
        EXPECT_EQ(k.places(), before) << c.name;
        // A point on a curve comes back through its parameter: to rounding.
        k.doc.editRedo();
        EXPECT_TRUE(near(k.places(), after)) << c.name;
    }
}

TEST(Gesture, EscapeDuringADragPutsEverythingBackAndRecordsNothing)
{
    for (const DragCase& c : dragCases) {
        Sketch k;
        const std::vector<double> before = k.places();
        const int undo = int(k.doc.undoStack().count());
        ZirkGesture g(&k.doc);
        dragFrom(k, g, c);
        // Cancel must restore the places exactly, push no undo record and leave the document
        // unmodified.
        g.cancel();
        EXPECT_EQ(g.state(), ZirkGesture::Idle) << c.name;
        EXPECT_EQ(k.places(), before) << c.name;
        EXPECT_EQ(int(k.doc.undoStack().count()), undo) << c.name;
        EXPECT_FALSE(k.doc.isModified()) << c.name;
    }
}

// Undo right after a drag used to skip the drag and take away the step
// before it: the point made last.
TEST(Gesture, UndoAfterADragTakesBackTheDragNotTheStepBefore)
{
    Sketch k;
    ZirkGesture g(&k.doc);
    // A right press on empty space makes a free point there, which madePoint returns.
    g.begin(widget(G_point(300, 60)), Qt::RightButton, Qt::NoModifier, view);
    G_ref* made = g.madePoint();
    ASSERT_TRUE(made);
    const G_point placed = made->object->getPoint();
    // Presses on the new point, taking its world position back to the nearest pixel.
    g.begin(widget(placed), Qt::LeftButton, Qt::NoModifier, view);
    g.move(widget(placed) + QPoint(40, 0), view);
    g.end(view);
    // 40 pixels at zoom 2 is 20 units, added to where the point was placed.
    EXPECT_EQ(made->object->getPoint(), placed + G_point(20, 0));

    // The first undo must reverse only the drag, leaving the point alive where it was made; the
    // second removes it.
    k.doc.editUndo();
    EXPECT_FALSE(made->deleted);
    EXPECT_EQ(made->object->getPoint(), placed);
    k.doc.editUndo();
    EXPECT_TRUE(made->deleted);
}

TEST(Gesture, ClicksWithoutADragRecordNothing)
{
    struct Case
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool onPoint;
        ZirkGesture::State state;
    };
    const Case cases[] = {
        {"click on a point", Qt::NoModifier, true, ZirkGesture::Moving},
        {"shift-click on a point", Qt::ShiftModifier, true, ZirkGesture::Idle},
        {"click on empty space", Qt::NoModifier, false, ZirkGesture::RubberBand},
        {"control-click on a point", Qt::ControlModifier, true, ZirkGesture::Reconstraining},
    };
    for (const Case& c : cases) {
        Sketch k;
        const std::vector<double> before = k.places();
        const int undo = int(k.doc.undoStack().count());
        ZirkGesture g(&k.doc);
        // (300, 20) is clear of every object in the sketch.
        const QPoint at = c.onPoint ? widget(k.b->object->getPoint()) : widget(G_point(300, 20));
        EXPECT_EQ(g.begin(at, Qt::LeftButton, c.modifiers, view), c.state) << c.name;
        g.end(view);
        EXPECT_EQ(g.state(), ZirkGesture::Idle) << c.name;
        EXPECT_EQ(k.places(), before) << c.name;
        EXPECT_EQ(int(k.doc.undoStack().count()), undo) << c.name;
        // A control-click with no drag must not change b's kind.
        EXPECT_EQ(k.b->kind, G_POINT_FREE) << c.name;
        // Only the empty-space press leaves b unselected, because b was not selected before.
        EXPECT_EQ(k.b->selected, c.onPoint) << c.name;
    }
}

TEST(Gesture, RightPressMakesPointsThroughTheTransform)
{
    struct Case
    {
        const char* name;
        G_point world; // where the right button goes down
        int kind;      // of the point made, or -1 for none
        bool shift;
    };
    // Every right press returns Idle: the point, if any, is made on the press itself.
    const Case cases[] = {
        {"empty space", G_point(300, 20), G_POINT_FREE, false},
        {"on the circle", G_point(100, 90), G_POINT_ON_CURVE, false},
        {"on the segment, selection kept", G_point(70, 40), G_POINT_ON_CURVE, true},
        {"on a point", G_point(40, 40), -1, false},
    };
    for (const Case& c : cases) {
        Sketch k;
        k.doc.selection().add(k.a);
        const int undo = int(k.doc.undoStack().count());
        QSignalSpy changed(&k.doc, &ZirkDocument::documentChanged);
        ZirkGesture g(&k.doc);
        EXPECT_EQ(
            g.begin(widget(c.world), Qt::RightButton, c.shift ? Qt::ShiftModifier : Qt::NoModifier, view),
            ZirkGesture::Idle)
            << c.name;
        G_ref* made = g.madePoint();
        if (c.kind < 0) {
            EXPECT_FALSE(made) << c.name;
            EXPECT_TRUE(sameRefs(k.doc.selection().refs(), G_refs({k.a}))) << c.name;
            EXPECT_EQ(int(k.doc.undoStack().count()), undo) << c.name;
            continue;
        }
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(made->kind, c.kind) << c.name;
        // Pixel rounding moves the press by at most a quarter unit per axis, and a point on a
        // curve is placed on the curve, so one unit bounds both.
        EXPECT_LT((made->object->getPoint() - c.world).length(), 1.0) << c.name;
        EXPECT_TRUE(made->selected) << c.name;
        // A plain right press drops a from the selection; with shift it stays selected.
        EXPECT_EQ(k.a->selected, c.shift) << c.name;
        EXPECT_FALSE(changed.isEmpty()) << c.name;
        // One step: undo takes the point away and nothing else.
        k.doc.editUndo();
        EXPECT_TRUE(made->deleted) << c.name;
        // Undo took away only the new point, not the points around it.
        EXPECT_FALSE(k.b->deleted) << c.name;
    }
}

TEST(Gesture, RubberBandSelectsWhatItMeetsThroughTheTransform)
{
    Sketch k;
    ZirkGesture g(&k.doc);
    k.doc.selection().add(k.p);
    // The press on empty space clears the selection, which held p.
    ASSERT_EQ(g.begin(widget(G_point(20, 20)), Qt::LeftButton, Qt::NoModifier, view),
              ZirkGesture::RubberBand);
    EXPECT_TRUE(k.doc.selection().refs().isEmpty());
    g.move(widget(G_point(60, 60)), view);
    // The band is the normalized rectangle between press and mouse, in widget pixels.
    EXPECT_EQ(g.band(), QRect(widget(G_point(20, 20)), widget(G_point(60, 60))).normalized());
    g.end(view);
    // The band from (20, 20) to (60, 60) holds a at (40, 40) but neither b at (140, 40) nor p on
    // the circle.
    EXPECT_TRUE(k.a->selected);
    EXPECT_FALSE(k.b->selected);
    EXPECT_FALSE(k.p->selected);
}

TEST(Gesture, ControlDragOntoTheCircleReconstrainsAndEscapeDoesNot)
{
    for (const bool escape : {false, true}) {
        Sketch k;
        const std::vector<double> before = k.places();
        const int undo = int(k.doc.undoStack().count());
        ZirkGesture g(&k.doc);
        const QPoint from = widget(k.b->object->getPoint());
        ASSERT_EQ(g.begin(from, Qt::LeftButton, Qt::ControlModifier, view), ZirkGesture::Reconstraining);
        // (120, 120) is about 36 from the centre, not on the circle, so the target comes from the
        // last move.
        g.move(widget(G_point(120, 120)), view);
        g.move(widget(G_point(100, 90)), view); // the top of the circle
        // The text names b as Point B and the circle it would be constrained to.
        EXPECT_TRUE(g.reconstrainText(view).startsWith(QStringLiteral("Reconstrain Point B to Circle")));
        if (escape)
            g.cancel();
        else
            g.end(view);
        EXPECT_EQ(k.b->kind, escape ? G_POINT_FREE : G_POINT_ON_CURVE);
        EXPECT_EQ(int(k.doc.undoStack().count()), escape ? undo : undo + 1);
        if (escape) {
            EXPECT_EQ(k.places(), before);
        }
    }
}

TEST(Gesture, EveryStepIsAnnouncedByTheDocument)
{
    Sketch k;
    QSignalSpy changed(&k.doc, &ZirkDocument::documentChanged);
    ZirkGesture g(&k.doc);
    const QPoint from = widget(k.b->object->getPoint());
    g.begin(from, Qt::LeftButton, Qt::NoModifier, view);
    const qsizetype pressed = changed.count();
    // The press alone already makes the document announce a change.
    EXPECT_GT(pressed, 0);
    g.move(from + QPoint(3, 3), view);
    EXPECT_GT(changed.count(), pressed);
    // The drag's record ends its own undo group.
    g.end(view);
    ASSERT_FALSE(k.doc.undoStack().isEmpty());
    // first() is read as the record the drag just pushed.
    EXPECT_TRUE(k.doc.undoStack().first()->groupEnd);
}

// Snapping at zoom 2: the grid step is 10 units (20 pixels).
TEST(Gesture, SnappingPutsRightPressPointsOnACrossingButNotPointsOnCurves)
{
    struct Case
    {
        const char* name;
        G_point world;
        G_point snapped; // where a free point goes; unused for a point on a curve
    };
    const Case cases[] = {
        {"empty space", G_point(301.7, 58.2), G_point(300, 60)},
        {"near the origin", G_point(-4.2, 3.9), G_point(0, 0)},
        {"on the circle", G_point(100, 90), G_point()},
    };
    for (const Case& c : cases) {
        Sketch plain, snapping;
        ZirkGesture free(&plain.doc), snapped(&snapping.doc);
        // Only this gesture snaps; plain makes the same point without snapping, for comparison.
        snapped.setSnapToGrid(true);
        free.begin(widget(c.world), Qt::RightButton, Qt::NoModifier, view);
        snapped.begin(widget(c.world), Qt::RightButton, Qt::NoModifier, view);
        ASSERT_TRUE(free.madePoint() && snapped.madePoint()) << c.name;
        const G_point got = snapped.madePoint()->object->getPoint();
        if (snapped.madePoint()->kind == G_POINT_FREE) {
            // Exact equality: a free point must land on the crossing's decimal value.
            EXPECT_EQ(got.x, c.snapped.x) << c.name;
            EXPECT_EQ(got.y, c.snapped.y) << c.name;
        } else {
            // A point on a curve ignores snapping and lands where the unsnapped one did.
            EXPECT_EQ(got, free.madePoint()->object->getPoint()) << c.name;
        }
        // Still one step.
        snapping.doc.editUndo();
        EXPECT_TRUE(snapped.madePoint()->deleted) << c.name;
    }
}

TEST(Gesture, ADraggedFreePointSnapsWithoutLosingTheMouseSteps)
{
    Sketch k;
    ZirkGesture g(&k.doc);
    g.setSnapToGrid(true);
    const G_point start = k.b->object->getPoint(); // (140, 40), a crossing
    const QPoint from = widget(start);
    const int undo = int(k.doc.undoStack().count());
    g.begin(from, Qt::LeftButton, Qt::NoModifier, view);
    // 3.5 units: still nearest the crossing it started on, nothing changes.
    EXPECT_FALSE(g.move(from + QPoint(7, -7), view));
    EXPECT_EQ(k.b->object->getPoint(), start);
    // Another 3.5 units: 7 in all, the next crossing.
    EXPECT_TRUE(g.move(from + QPoint(14, -14), view));
    EXPECT_EQ(k.b->object->getPoint(), start + G_point(10, -10));
    // The segment follows its end.
    EXPECT_EQ(k.s->object->getSegment().p2, start + G_point(10, -10));
    EXPECT_TRUE(g.move(from + QPoint(-31, 52), view)); // (-15.5, 26) units
    // From (140, 40) the mouse is at (124.5, 66), and the nearest crossing is (120, 70).
    EXPECT_EQ(k.b->object->getPoint(), start + G_point(-20, 30));
    g.end(view);
    EXPECT_EQ(int(k.doc.undoStack().count()), undo + 1);
    k.doc.editUndo();
    EXPECT_EQ(k.b->object->getPoint(), start);
}

TEST(Gesture, OnlyALoneFreePointSnaps)
{
    // Everything else a drag moves goes where it would without snapping.
    for (const DragCase& c : dragCases) {
        // The free point is skipped because it is the one case where snapping changes the result.
        if (std::string(c.name) == "free point")
            continue;
        Sketch plain, snapping;
        ZirkGesture free(&plain.doc), snapped(&snapping.doc);
        snapped.setSnapToGrid(true);
        dragFrom(plain, free, c);
        dragFrom(snapping, snapped, c);
        free.end(view);
        snapped.end(view);
        // near rather than exact equality, as for a redo, since the points on curves come back
        // through parameters.
        EXPECT_TRUE(near(snapping.places(), plain.places())) << c.name;
    }
}
