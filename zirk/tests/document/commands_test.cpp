// Each command's creation rule and the selection it leaves.
#include "tests/document/docfixture.h"

#include <gtest/gtest.h>

#include "document/zirkdialoghooks.h"
#include "document/zirkpainting.h"
#include "document/zirkpredicates.h"
#include "document/zirkstyles.h"
#include "graph/g_hittest.h"
#include "graph/g_valueobject.h"

#include <QRectF>
#include <QSignalSpy>

#include <cstdlib>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A small sketch whose objects are named for the tables below.
struct Scene
{
    // The sketch under test. Objects land in allRefs in creation order, so tests can rely on the
    // order A, B, C, D, s, s2, r, l, l2, c, E, far, a, ci.
    ZirkDocument doc;
    // Maps table names to the scene's objects; the tables refer to objects only through these
    // names.
    std::map<std::string, G_ref*> at;

    Scene()
    {
        at["A"] = freePoint(doc, 0, 0);
        at["B"] = freePoint(doc, 100, 0);
        at["C"] = freePoint(doc, 0, 100);
        at["D"] = freePoint(doc, 300, 300);
        at["s"] = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {at["A"], at["B"]});
        at["s2"] = make(doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {at["A"], at["C"]});
        at["r"] = make(doc, G_RAY, G_RAY_TWO_POINTS, {at["A"], at["C"]});
        at["l"] = make(doc, G_LINE, G_LINE_TWO_POINTS, {at["B"], at["C"]});
        // l2 runs through A, the centre of c, parallel to l, which is why c and l2 meet twice in
        // the intersection rows.
        at["l2"] = make(doc, G_LINE, G_LINE_PARALLEL, {at["A"], at["l"]});
        at["c"] = make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {at["A"], at["B"]});
        // E lies 10 units right of D, so far is a circle of radius 10 around (300, 300). It is far
        // from c, radius 100 around the origin: the centres are about 424 apart, more than 110, so
        // the two never meet.
        at["E"] = freePoint(doc, 310, 300);
        at["far"] = make(doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {at["D"], at["E"]});
        at["a"] = make(doc, G_ARC, G_ARC_THREE_POINTS, {at["B"], at["D"], at["C"]});
        at["ci"] = make(doc, G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, {at["c"]});
        // Cleared so each test starts from an empty selection, whatever the construction left
        // selected.
        doc.selection().clear();
    }

    // Turns names into a G_refs list in the given order, for comparison with parents and
    // selections; an unknown name throws from std::map::at.
    G_refs refs(const std::vector<std::string>& names)
    {
        G_refs out;
        for (const std::string& n : names)
            out.appendPlain(at.at(n));
        return out;
    }

    // Replaces the whole selection, adding one object at a time so the order of names is kept,
    // which the commands read as argument order.
    void selectNames(const std::vector<std::string>& names)
    {
        doc.selection().clear();
        for (const std::string& n : names)
            doc.selection().add(at.at(n));
    }
};

// Expected description of one created object: type, kind, parents by name in order, and whether
// the command leaves it selected.
struct Made
{
    int type;
    int kind;
    std::vector<std::string> parents;
    bool selected;
};

// One table row: the selection set up first, the command called through a member pointer, and the
// objects it must append, in allRefs order. The name becomes the test's suffix, so it must be
// unique and use only letters and digits.
struct CommandCase
{
    const char* name;
    std::vector<std::string> selection;
    void (ZirkDocument::*command)();
    std::vector<Made> made;
};

class CommandTable : public ::testing::TestWithParam<CommandCase>
{
};

// Runs one row: set the selection, call the command once, then check each appended object, the
// parent-child links both ways, the selection and the selected flags, and finally that a single
// undo takes everything away.
TEST_P(CommandTable, CreatesAndSelects)
{
    const CommandCase& c = GetParam();
    Scene scene;
    // New objects are appended, so everything the command makes is found from index before
    // onwards.
    const int before = scene.doc.allRefs.count();
    scene.selectNames(c.selection);
    // Attached after the selection is set, so the single documentChanged expected below must come
    // from the command itself.
    QSignalSpy changed(&scene.doc, &ZirkDocument::documentChanged);
    (scene.doc.*c.command)();
    EXPECT_EQ(changed.count(), 1);

    // Asserted rather than expected, because the loop below indexes allRefs by before + i and
    // would run past the end if fewer objects were made.
    ASSERT_EQ(scene.doc.allRefs.count() - before, int(c.made.size()));
    G_refs expectedSelection;
    for (size_t i = 0; i < c.made.size(); ++i) {
        G_ref* r = scene.doc.allRefs.at(before + int(i));
        SCOPED_TRACE(i);
        EXPECT_EQ(r->type, c.made[i].type);
        EXPECT_EQ(r->kind, c.made[i].kind);
        EXPECT_EQ(r->parents, scene.refs(c.made[i].parents));
        // Each parent must list the new object among its children, so the graph is linked in both
        // directions.
        for (G_ref* p : r->parents)
            EXPECT_TRUE(p->children.contains(r));
        if (c.made[i].selected)
            expectedSelection.appendPlain(r);
    }
    // The selection must hold exactly the objects marked selected, in creation order, with nothing
    // left from the starting selection.
    EXPECT_TRUE(sameRefs(scene.doc.selection().refs(), expectedSelection));
    // Each object's selected flag must agree with the selection list, including objects that were
    // selected before the command.
    for (G_ref* r : scene.doc.allRefs)
        EXPECT_EQ(r->selected, scene.doc.selection().refs().contains(r));
    // One command, one undo step: undo takes everything away again.
    scene.doc.editUndo();
    EXPECT_EQ(scene.doc.allRefs.count(), before);
}

using D = ZirkDocument;
// Short alias that keeps point rows to one line of the table.
constexpr int P = G_POINT;

// The last argument names each instance after its row, giving names such as
// Commands/CommandTable.CreatesAndSelects/SegmentOfTwo.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTable,
    ::testing::Values(
        CommandCase{"SegmentOfTwo", {"A", "B"}, &D::newSegment, {{G_SEGMENT, 4, {"A", "B"}, true}}},
        CommandCase{"SegmentChain",
                    {"A", "B", "C"},
                    &D::newSegment,
                    {{G_SEGMENT, 4, {"A", "B"}, true},
                     {G_SEGMENT, 4, {"B", "C"}, true},
                     {G_SEGMENT, 4, {"C", "A"}, true}}},
        CommandCase{"RayOfTwo", {"C", "A"}, &D::newRay, {{G_RAY, 4, {"C", "A"}, true}}},
        CommandCase{"LineOfTwo", {"A", "B"}, &D::newLine, {{G_LINE, 4, {"A", "B"}, true}}},
        CommandCase{"ParallelsThroughOnePoint",
                    {"D", "s", "l"},
                    &D::newLine,
                    {{G_LINE, 5, {"D", "s"}, true}, {G_LINE, 5, {"D", "l"}, true}}},
        CommandCase{"ParallelsToOneStraight",
                    {"r", "B", "D"},
                    &D::newLine,
                    {{G_LINE, 5, {"B", "r"}, true}, {G_LINE, 5, {"D", "r"}, true}}},
        CommandCase{"PerpendicularsToOneStraight",
                    {"B", "l", "D"},
                    &D::newPerpendicular,
                    {{G_LINE, 6, {"B", "l"}, true}, {G_LINE, 6, {"D", "l"}, true}}},
        CommandCase{"PerpendicularsThroughOnePoint",
                    {"s", "r", "D"},
                    &D::newPerpendicular,
                    {{G_LINE, 6, {"D", "s"}, true}, {G_LINE, 6, {"D", "r"}, true}}},
        CommandCase{"Midpoints", {"s", "s2"}, &D::newMidpoint, {{P, 8, {"s"}, true}, {P, 8, {"s2"}, true}}},
        CommandCase{"Bisector", {"B", "A", "C"}, &D::newBisector, {{G_RAY, 5, {"B", "A", "C"}, true}}},
        CommandCase{"CircleByTwoPoints", {"B", "A"}, &D::newCircle, {{G_CIRCLE, 4, {"B", "A"}, true}}},
        CommandCase{"CircleByRadius", {"D", "s"}, &D::newCircle, {{G_CIRCLE, 5, {"D", "s"}, true}}},
        CommandCase{
            "CircleByRadiusSegmentFirst", {"s", "D"}, &D::newCircle, {{G_CIRCLE, 5, {"D", "s"}, true}}},
        CommandCase{"Arc", {"A", "B", "D"}, &D::newArc, {{G_ARC, 4, {"A", "B", "D"}, true}}},
        CommandCase{"IntersectionOfStraights", {"s", "l"}, &D::newIntersection, {{P, 6, {"s", "l"}, true}}},
        // A circle and a line through its centre meet twice.
        CommandCase{"IntersectionsThatExist",
                    {"c", "l2"},
                    &D::newIntersection,
                    {{P, 6, {"c", "l2"}, true}, {P, 7, {"c", "l2"}, true}}},
        // Circles that do not meet: both points made, neither selected.
        CommandCase{"IntersectionsThatDoNotExist",
                    {"c", "far"},
                    &D::newIntersection,
                    {{P, 6, {"c", "far"}, false}, {P, 7, {"c", "far"}, false}}},
        CommandCase{"EndpointOfRay", {"r"}, &D::newEndpoints, {{P, 9, {"r"}, true}}},
        CommandCase{"EndpointsOfArc", {"a"}, &D::newEndpoints, {{P, 9, {"a"}, true}, {P, 10, {"a"}, true}}},
        CommandCase{
            "EndpointsOfSegment", {"s"}, &D::newEndpoints, {{P, 9, {"s"}, true}, {P, 10, {"s"}, true}}},
        CommandCase{"Centre", {"a"}, &D::newCenterpoint, {{P, 11, {"a"}, true}}},
        CommandCase{
            "Polygon", {"D", "A", "B", "C"}, &D::newPolygon, {{G_POLYGON, 4, {"D", "A", "B", "C"}, true}}},
        CommandCase{"ArcSector", {"a"}, &D::newArcSector, {{G_ARCSECTOR, 4, {"a"}, true}}},
        CommandCase{"ArcSegment", {"a"}, &D::newArcSegment, {{G_ARCSEGMENT, 4, {"a"}, true}}},
        CommandCase{"CircleInterior", {"c"}, &D::newCircleInterior, {{G_CIRCLEINTERIOR, 4, {"c"}, true}}},
        CommandCase{"DistanceOfPoints", {"B", "A"}, &D::measureDistance, {{G_MEASURE, 0, {"B", "A"}, true}}},
        // The point goes first whatever the selection order.
        CommandCase{"DistanceToACurve", {"c", "D"}, &D::measureDistance, {{G_MEASURE, 0, {"D", "c"}, true}}},
        CommandCase{"Length", {"a"}, &D::measureLength, {{G_MEASURE, 1, {"a"}, true}}},
        CommandCase{"Radius", {"c"}, &D::measureRadius, {{G_MEASURE, 2, {"c"}, true}}},
        CommandCase{
            "AngleOfPoints", {"C", "A", "B"}, &D::measureAngle, {{G_MEASURE, 3, {"C", "A", "B"}, true}}},
        CommandCase{"AngleOfArc", {"a"}, &D::measureAngle, {{G_MEASURE, 3, {"a"}, true}}},
        CommandCase{"Ratio", {"s2", "s"}, &D::measureRatio, {{G_MEASURE, 4, {"s2", "s"}, true}}},
        CommandCase{"SlopeOfLine", {"l"}, &D::measureSlope, {{G_MEASURE, 5, {"l"}, true}}},
        CommandCase{"Area", {"ci"}, &D::measureArea, {{G_MEASURE, 6, {"ci"}, true}}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// Choices are made under changing selections and must outlast them. Each transform is then applied
// to D and c on the same scene, so images from earlier rounds stay in the document.
TEST(Commands, TransformationsTakeTheChosenObjects)
{
    Scene scene;
    scene.selectNames({"A", "B"});
    scene.doc.transformChooseVector();
    scene.selectNames({"C"});
    scene.doc.transformChooseCenter();
    scene.selectNames({"A", "B", "D"});
    scene.doc.transformChooseAngle();
    scene.selectNames({"s", "s2"});
    scene.doc.transformChooseRatio();
    scene.selectNames({"l"});
    scene.doc.transformChooseMirror();
    // Choosing changes neither the selection nor the objects.
    EXPECT_EQ(scene.doc.selection().refs(), scene.refs({"l"}));

    struct Case
    {
        void (ZirkDocument::*command)();
        int kind;
        std::vector<std::string> extra;
    };
    // The extra parents follow the source in choice order. Translate takes the vector's two
    // points, rotate the centre then the three angle points, scale the centre then the two ratio
    // segments, and reflect the mirror.
    const std::vector<Case> cases = {
        {&D::transformTranslate, G_TRANSLATED, {"A", "B"}},
        {&D::transformRotate, G_ROTATED, {"C", "A", "B", "D"}},
        {&D::transformScale, G_SCALED, {"C", "s", "s2"}},
        {&D::transformReflect, G_REFLECTED, {"l"}},
    };
    // before is read again each round because the previous round's images stay in allRefs.
    for (const Case& c : cases) {
        scene.selectNames({"D", "c"});
        const int before = scene.doc.allRefs.count();
        (scene.doc.*c.command)();
        // Two images per round: the point's image first, then the circle's.
        ASSERT_EQ(scene.doc.allRefs.count(), before + 2);
        G_ref* pointImage = scene.doc.allRefs.at(before);
        G_ref* circleImage = scene.doc.allRefs.at(before + 1);
        std::vector<std::string> pointParents{"D"};
        std::vector<std::string> circleParents{"c"};
        pointParents.insert(pointParents.end(), c.extra.begin(), c.extra.end());
        circleParents.insert(circleParents.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(pointImage->type, G_POINT);
        EXPECT_EQ(pointImage->kind, c.kind);
        EXPECT_EQ(pointImage->parents, scene.refs(pointParents));
        EXPECT_EQ(circleImage->type, G_CIRCLE);
        EXPECT_EQ(circleImage->parents, scene.refs(circleParents));
        // The two images become the whole selection; the next round's selectNames replaces them
        // with D and c again.
        EXPECT_EQ(scene.doc.selection().refs(), (G_refs{pointImage, circleImage}));
        // An image is named after its source.
        EXPECT_EQ(plainLabel(pointImage), plainLabel(scene.at["D"]) + "'");
        // c is the first circle, so its label is c_(1), and every round's image of it is c_(1)'.
        EXPECT_EQ(plainLabel(circleImage), "c_(1)'");
    }

    // After clearing, the clear command has nothing left to act on, and both the vector and mirror
    // choices are empty.
    scene.doc.transformClearChosen();
    EXPECT_FALSE(canTransformClearChosen(scene.doc.selection()));
    EXPECT_TRUE(scene.doc.selection().chosenVector().isEmpty()
                && scene.doc.selection().chosenMirror().isEmpty());
}

TEST(Commands, MeasurementsSitNextToWhatTheyMeasure)
{
    Scene scene;
    // The segment from (0, 0) to (100, 0) reports the rectangle -5..104 by
    // -5..4; the text goes to its centre plus an offset drawn y first.
    std::srand(7);
    const int dy = std::rand() % 200 - 100;
    const int dx = std::rand() % 200 - 100;
    std::srand(7);
    scene.selectNames({"s"});
    scene.doc.measureLength();
    auto* length = dynamic_cast<G_valueObject*>(scene.doc.allRefs.last()->object);
    ASSERT_NE(length, nullptr);
    // The centre of -5..104 is (-5 + 104) / 2 = 49.5 and that of -5..4 is -0.5, each shifted by
    // its replayed offset.
    EXPECT_EQ(length->position, G_point(49.5 + dx, -0.5 + dy));
    EXPECT_DOUBLE_EQ(length->getValue(), 100);
    // The first measurement in the sketch is labelled M1.
    EXPECT_EQ(plainLabel(scene.doc.allRefs.last()), "M1");

    // A line has no extent: the point it is defined through is used.
    std::srand(7);
    // Reseeded once more just above, so the slope's text gets the same dx and dy as the length's.
    scene.selectNames({"l"});
    scene.doc.measureSlope();
    auto* slope = dynamic_cast<G_valueObject*>(scene.doc.allRefs.last()->object);
    ASSERT_NE(slope, nullptr);
    // (100, 0) is B, the first parent of l.
    EXPECT_EQ(slope->position, G_point(100 + dx, 0 + dy));
    // The line through (100, 0) and (0, 100) rises to the right on screen
    // (y grows downwards).
    EXPECT_DOUBLE_EQ(slope->getValue(), 1);
}

// The text rectangle (pixels) a value object shows in a view.
QRectF shownRect(const G_valueObject* v, const ZirkTransform& t)
{
    // Only the size of textRect is used; the rectangle is re-centred on the value's position
    // mapped into widget pixels.
    const QRect r = v->textRect();
    // World to widget is (world + offset) * zoom, the same mapping the placement checks below use.
    const QPointF centre((v->position.x + t.offsetX) * t.zoom, (v->position.y + t.offsetY) * t.zoom);
    // Example: position (10, 0), offsets 0, zoom 2 and a 120 by 30 text give centre (20, 0) and a
    // rectangle from (-40, -15) to (80, 15).
    return QRectF(centre.x() - r.width() / 2.0, centre.y() - r.height() / 2.0, r.width(), r.height());
}

TEST(Placement, TextIsMovedJustIntoTheView)
{
    const QSize view(400, 300);
    const QSize text(120, 30);
    struct Case
    {
        G_point centre;
        ZirkTransform transform;
    };
    // Row five maps x to (260 - 100) * 2 = 320, so the text spans 260..380 inside 400 and keeps
    // its x. The last row maps x to (1000 - 100) * 0.5 = 450, past the edge, while its y, (90 -
    // 20) * 0.5 = 35, spans 20..50 and stays.
    const Case cases[] = {
        {{200, 150}, {0, 0, 1}},    // inside already
        {{390, 150}, {0, 0, 1}},    // past the right edge
        {{-50, -40}, {0, 0, 1}},    // beyond the top left corner
        {{200, 500}, {0, 0, 1}},    // below
        {{260, 100}, {-100, 0, 2}}, // zoomed and scrolled: x 320 pixels
        {{1000, 90}, {-100, -20, 0.5}},
    };
    for (const Case& c : cases) {
        // The returned centre is in world units, so it is mapped back to pixels here to check the
        // text's rectangle.
        const G_point kept = zirkKeepTextInView(c.centre, text, c.transform, view);
        const double x = (kept.x + c.transform.offsetX) * c.transform.zoom;
        const double y = (kept.y + c.transform.offsetY) * c.transform.zoom;
        const QRectF shown(x - text.width() / 2.0, y - text.height() / 2.0, text.width(), text.height());
        EXPECT_TRUE(QRectF(QPointF(0, 0), view).contains(shown)) << c.centre.x << "," << c.centre.y;
        // Only what sticks out moves.
        const double ox = (c.centre.x + c.transform.offsetX) * c.transform.zoom;
        const double oy = (c.centre.y + c.transform.offsetY) * c.transform.zoom;
        // x must be unchanged only when the original text already fitted across the view; y is
        // handled the same way below.
        if (ox - text.width() / 2.0 >= 0 && ox + text.width() / 2.0 <= view.width()) {
            EXPECT_DOUBLE_EQ(kept.x, c.centre.x);
        }
        if (oy - text.height() / 2.0 >= 0 && oy + text.height() / 2.0 <= view.height()) {
            EXPECT_DOUBLE_EQ(kept.y, c.centre.y);
        }
    }
    // A text wider than the view starts at its left edge.
    const G_point wide = zirkKeepTextInView({500, 100}, QSize(600, 30), {0, 0, 1}, view);
    // The 600-pixel text reaches 300 to each side of its centre, so wide.x - 300 is its left edge,
    // expected within the view's first ten pixels.
    EXPECT_GE(wide.x - 300, 0);
    EXPECT_LT(wide.x - 300, 10);
}

TEST(Placement, NewValuesStayInsideTheCurrentView)
{
    ZirkDialogHooks& hooks = zirkDialogHooks();
    // The global hooks are copied here and written back at the end, so the fake view below does
    // not outlive this test.
    const ZirkDialogHooks saved = hooks;
    // A small view whose right edge cuts the segment s (0..100) and which
    // is scrolled far from where calculations are placed.
    ZirkTransform transform{-20, 60, 1.5};
    const QSize view(420, 220);
    // Reports the captured transform and size as the visible view; the capture is by reference, so
    // later changes to transform are seen on the next call.
    hooks.visibleView = [&](ZirkDocument*, ZirkTransform* t, QSize* size) {
        *t = transform;
        *size = view;
        return true;
    };
    // Each seed gives the measurement's text a different random offset, and each must still end up
    // wholly inside the view.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Scene scene;
        std::srand(seed);
        scene.selectNames({"s"});
        scene.doc.measureLength();
        auto* length = dynamic_cast<G_valueObject*>(scene.doc.allRefs.last()->object);
        ASSERT_NE(length, nullptr);
        EXPECT_TRUE(QRectF(QPointF(0, 0), view).contains(shownRect(length, transform))) << seed;

        // Scrolled far away just for the calculation, whose text must still land inside the view;
        // restored below for the next seed.
        transform.offsetX = -4000;
        G_ref* calc = scene.doc.createCalculation(QStringLiteral("1+1"), G_refs());
        ASSERT_NE(calc, nullptr);
        EXPECT_TRUE(QRectF(QPointF(0, 0), view)
                        .contains(shownRect(dynamic_cast<G_valueObject*>(calc->object), transform)))
            << seed;
        transform.offsetX = -20;
    }
    hooks = saved;
}

TEST(Commands, CalculationOfASelectedValue)
{
    Scene scene;
    scene.selectNames({"s"});
    scene.doc.measureLength();
    G_ref* length = scene.doc.allRefs.last();
    EXPECT_TRUE(canMeasureCalculate(scene.doc.selection()));
    // The formula refers to its parent 0 and doubles it.
    const QString formula = QString(QChar(ushort(19000))) + "*2";
    // The length is 100, so the formula yields 100 * 2 = 200.
    G_ref* calc = scene.doc.createCalculation(formula, G_refs{length});
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->type, G_CALCULATE);
    EXPECT_EQ(calc->kind, 0);
    EXPECT_EQ(calc->parents, G_refs{length});
    EXPECT_DOUBLE_EQ(calc->object->getValue(), 200);
    EXPECT_EQ(scene.doc.selection().refs(), G_refs{calc});
    auto* value = dynamic_cast<G_valueObject*>(calc->object);
    EXPECT_GE(value->position.x, 100);
    EXPECT_LT(value->position.x, 400);
    EXPECT_GE(value->position.y, 100);
    EXPECT_LT(value->position.y, 300);
    // Creating it is one step.
    scene.doc.editUndo();
    // After undo the same object is still reachable, flagged deleted; redo clears the flag on that
    // very object and its value is 200 again.
    EXPECT_TRUE(calc->deleted);
    scene.doc.editRedo();
    EXPECT_FALSE(calc->deleted);
    EXPECT_DOUBLE_EQ(calc->object->getValue(), 200);
}

TEST(Commands, LookupsThroughAViewTransform)
{
    ZirkDocument doc;
    G_ref* p = freePoint(doc, 10.1, 10.3);
    G_ref* q = freePoint(doc, 50, 10.3);
    G_ref* s = make(doc, G_SEGMENT, 4, {p, q});
    const ZirkTransform t{5, 5, 2}; // widget = (world + 5) * 2
    // p sits at (30.2, 30.6) in the widget; the segment starts there.
    EXPECT_TRUE(sameRefs(doc.objectsAt(QPoint(30, 31), t, false), (G_refs{p, s})));
    // Points-only drops s here because a point is found at the same spot.
    EXPECT_TRUE(sameRefs(doc.objectsAt(QPoint(30, 31), t, true), G_refs{p}));
    // On the segment, away from both ends: with no point there, points-only
    // still finds the segment.
    EXPECT_TRUE(sameRefs(doc.objectsAt(QPoint(70, 31), t, false), G_refs{s}));
    EXPECT_TRUE(sameRefs(doc.objectsAt(QPoint(70, 31), t, true), G_refs{s}));
    // About 29 pixels below the segment nothing is hit.
    EXPECT_TRUE(doc.objectsAt(QPoint(70, 60), t, false).isEmpty());
    // Looking up changes nothing stored, not even in the last digit.
    EXPECT_EQ(p->object->getPoint(), G_point(10.1, 10.3));

    doc.selection().clear();
    // The rectangle covers pixels 20..39 both ways, which holds p at (30.2, 30.6) and the start of
    // s, so both are selected.
    doc.selectInRect(QRect(20, 20, 20, 20), t);
    EXPECT_TRUE(sameRefs(doc.selection().refs(), (G_refs{p, s})));
    // boundingRect takes no transform; it is expected to contain points near p and q in world
    // units.
    const QRect all = doc.boundingRect();
    EXPECT_TRUE(all.contains(QPoint(10, 10)) && all.contains(QPoint(50, 10)));
}

// The lookups map only what lies near the position; they must find what a
// mapping of the whole sketch finds, in the same order, at any zoom.
TEST(Commands, LookupsFindWhatTheWholeMappedSketchShows)
{
    Scene scene;
    ZirkDocument& doc = scene.doc;
    scene.selectNames({"B", "A"});
    // The two measurements add value objects, so their text boxes take part in the lookups too.
    doc.measureDistance();
    scene.selectNames({"c"});
    doc.measureRadius();
    doc.selection().clear();
    // Shown labels give the label lookups something to find.
    for (const char* name : {"A", "D", "s", "c"})
        scene.at[name]->labelVisible = true;
    // Offsets with zooms of 0.37, 7.5 and 0.02 test that the lookups' choice of nearby objects
    // still matches at scales far from one.
    for (const ZirkTransform& t : {ZirkTransform{0, 0, 1}, ZirkTransform{40, 30, 0.37},
                                   ZirkTransform{-95, 2, 7.5}, ZirkTransform{10, 10, 0.02}}) {
        // A 7-pixel grid from -20 up to 619 across and 419 down, so positions left of and above
        // the origin are probed too.
        for (int y = -20; y < 420; y += 7) {
            for (int x = -20; x < 620; x += 7) {
                const QPoint at(x, y);
                G_refs all, allLabels, allPoints;
                {
                    // The reference answers are taken while this object maps the whole sketch for
                    // the view; it lives only in this block, which ends before the document's own
                    // lookups run.
                    ZirkMappedToView mapped(doc.allRefs, t);
                    all = G_objectsAt(doc.allRefs, G_point(x, y), false);
                    allPoints = G_objectsAt(doc.allRefs, G_point(x, y), true);
                    allLabels = G_labelsAt(doc.allRefs, G_point(x, y));
                }
                G_refs points, labels;
                // lookAt fills points and labels in one call; both must match the separate
                // full-map answers, in the same order.
                doc.lookAt(at, t, &points, &labels);
                const std::string where = std::to_string(x) + "," + std::to_string(y) + " zoom "
                                          + std::to_string(t.zoom);
                EXPECT_TRUE(sameRefs(doc.objectsAt(at, t, false), all)) << where;
                EXPECT_TRUE(sameRefs(points, allPoints)) << where;
                EXPECT_TRUE(sameRefs(labels, allLabels)) << where;
                EXPECT_TRUE(sameRefs(doc.labelsAt(at, t), allLabels)) << where;
            }
        }
    }
}

TEST(Commands, DeletingAChosenObjectForgetsTheWholeChoice)
{
    Scene scene;
    scene.selectNames({"A", "D"});
    // The vector is chosen from A and D; deleting D alone must drop the whole vector choice, not
    // keep A as half of it.
    scene.doc.transformChooseVector();
    scene.selectNames({"D"});
    scene.doc.editDelete();
    EXPECT_TRUE(scene.doc.selection().chosenVector().isEmpty());
}

TEST(Commands, LocusTakesTheDrivingPointFirstInEitherOrder)
{
    for (bool drivingFirst : {true, false}) {
        Scene scene;
        // p lies on c, and m, the midpoint of the segment from p to D, moves with p. Whichever of
        // the two is selected first, p must end up as the first parent.
        G_ref* p = make(scene.doc, G_POINT, G_POINT_ON_CURVE, {scene.at["c"]});
        G_ref* s = make(scene.doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, scene.at["D"]});
        G_ref* m = make(scene.doc, G_POINT, G_POINT_MIDPOINT, {s});
        if (drivingFirst)
            scene.doc.selection().selectOnly({p, m});
        else
            scene.doc.selection().selectOnly({m, p});
        scene.doc.newLocus();
        G_ref* locus = scene.doc.allRefs.last();
        EXPECT_EQ(locus->type, G_LOCUS);
        EXPECT_EQ(locus->kind, G_LOCUS_TRACE);
        EXPECT_EQ(locus->parents, (G_refs{p, m}));
        // A locus is named after what it traces.
        EXPECT_EQ(plainLabel(locus), plainLabel(m));
        // The locus is selected exactly when it exists; either outcome is allowed.
        EXPECT_EQ(scene.doc.selection().refs().contains(locus), locus->exists);
    }
}

TEST(Commands, DefaultLabelsCountPerType)
{
    ZirkDocument doc;
    QStringList names;
    // The first 28 points cover the step from one letter to two: indices 0..25 are A..Z, then AA
    // and AB.
    for (int i = 0; i < 28; ++i)
        names << freePoint(doc, i, 0)->label.text();
    EXPECT_EQ(names.at(0), "A");
    EXPECT_EQ(names.at(25), "Z");
    EXPECT_EQ(names.at(26), "AA");
    EXPECT_EQ(names.at(27), "AB");
    // Bijective base 26: the 703rd point is the first with three letters.
    G_ref* probe = nullptr;
    // 26 one-letter and 26 * 26 = 676 two-letter names use up 702 labels, so the point made with i
    // = 702, the 703rd, is the first with three letters.
    for (int i = 28; i < 703; ++i)
        probe = freePoint(doc, 0, i);
    EXPECT_EQ(probe->label.text(), "AAA");

    G_ref* a = doc.allRefs.at(0);
    G_ref* b = doc.allRefs.at(1);
    // Segments, lines and circles each count from 1 on their own, written with a subscript; the
    // second segment gets 2 even though it has the same ends.
    EXPECT_EQ(plainLabel(make(doc, G_SEGMENT, 4, {a, b})), "s_(1)");
    EXPECT_EQ(plainLabel(make(doc, G_SEGMENT, 4, {b, a})), "s_(2)");
    EXPECT_EQ(plainLabel(make(doc, G_LINE, 4, {a, b})), "l_(1)");
    EXPECT_EQ(plainLabel(make(doc, G_CIRCLE, 4, {a, b})), "c_(1)");
    G_ref* c = doc.allRefs.at(2);
    // Polygons are named P followed by their own count.
    EXPECT_EQ(plainLabel(make(doc, G_POLYGON, 4, {a, b, c})), "P1");
    G_ref* mirror = doc.allRefs.at(doc.allRefs.count() - 4); // the segment a-b
    EXPECT_EQ(plainLabel(make(doc, G_POINT, G_REFLECTED, {a, mirror})), "A'");
    // Images take no number: the next point is still counted from 703.
    EXPECT_EQ(plainLabel(freePoint(doc, 1, 1)), "AAB");
}

TEST(Commands, DisabledCommandWarnsAndChangesNothing)
{
    Scene scene;
    // A point and a segment satisfy neither command's precondition.
    scene.selectNames({"A", "s"});
    const G_refs before = scene.doc.allRefs;
    QSignalSpy changed(&scene.doc, &ZirkDocument::documentChanged);
    // The disabled commands raise assertion warnings, which are caught here so the two checks
    // below can look for them.
    WarningCatcher warnings;
    scene.doc.newSegment();
    scene.doc.newArc();
    EXPECT_TRUE(warnings.sawAssert("canNewSegment()", "menu"));
    EXPECT_TRUE(warnings.sawAssert("canNewArc()", "menu"));
    // Nothing is added, the selection is untouched, and no change signal is sent.
    EXPECT_EQ(scene.doc.allRefs, before);
    EXPECT_EQ(scene.doc.selection().refs(), scene.refs({"A", "s"}));
    EXPECT_EQ(changed.count(), 0);
}

TEST(Commands, HideLeavesTheSelectionAndShowHiddenSelects)
{
    Scene scene;
    scene.selectNames({"A", "s"});
    scene.doc.editHide();
    EXPECT_FALSE(scene.at["A"]->visible);
    EXPECT_FALSE(scene.at["s"]->visible);
    EXPECT_TRUE(scene.doc.selection().refs().isEmpty());
    EXPECT_TRUE(scene.doc.canEditShowHidden());
    scene.selectNames({"B"});
    // Show hidden drops B and selects exactly the objects that were hidden, in document order,
    // after which nothing hidden is left.
    scene.doc.editShowHidden();
    EXPECT_TRUE(scene.at["A"]->visible && scene.at["s"]->visible);
    EXPECT_EQ(scene.doc.selection().refs(), scene.refs({"A", "s"}));
    EXPECT_FALSE(scene.doc.canEditShowHidden());
}

TEST(Commands, LabelCommandsTouchOnlyLabelledTypes)
{
    Scene scene;
    // A locus is skipped by every label command below, even by show labels.
    G_ref* locus = make(scene.doc, G_LOCUS, G_LOCUS_TRACE, {scene.at["A"], scene.at["B"]});
    scene.at["A"]->labelVisible = true;
    scene.doc.selection().selectOnly({scene.at["A"], scene.at["c"], locus});
    // Toggling flips each object on its own: A goes from shown to hidden and c from hidden to
    // shown, rather than all being set to one value.
    scene.doc.editToggleLabels();
    EXPECT_FALSE(scene.at["A"]->labelVisible);
    EXPECT_TRUE(scene.at["c"]->labelVisible);
    EXPECT_FALSE(locus->labelVisible);
    scene.doc.editShowLabels();
    EXPECT_TRUE(scene.at["A"]->labelVisible && scene.at["c"]->labelVisible);
    EXPECT_FALSE(locus->labelVisible);
    scene.doc.editHideLabels();
    EXPECT_FALSE(scene.at["A"]->labelVisible || scene.at["c"]->labelVisible);
    // Label visibility is not an undoable change.
    const int undoDepth = int(scene.doc.undoStack().size());
    scene.doc.editToggleLabels();
    EXPECT_EQ(int(scene.doc.undoStack().size()), undoDepth);
}

TEST(Commands, StyleSettersWithAndWithoutSelection)
{
    Scene scene;
    // Starts unmodified so the checks can see whether a setter marks the document modified.
    scene.doc.setModified(false);
    // Nothing selected: only objects made afterwards get the colour.
    scene.doc.selection().clear();
    QSignalSpy changed(&scene.doc, &ZirkDocument::documentChanged);
    // With nothing selected, setColor only changes the style used for new objects: no signal, no
    // modification, and the existing A stays black.
    scene.doc.setColor(Qt::blue);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(scene.doc.isModified());
    EXPECT_EQ(currentColor(scene.doc), QColor(Qt::blue));
    EXPECT_EQ(scene.at["A"]->drawstyle->pen.color(), QColor(Qt::black));
    G_ref* e = freePoint(scene.doc, 5, 5);
    EXPECT_EQ(e->drawstyle->pen.color(), QColor(Qt::blue));

    // A selection: each object gets a shared style with one property changed.
    scene.doc.setModified(false);
    scene.selectNames({"s", "c"});
    changed.clear();
    // s and c end up pointing at one shared style with width 3 and their old colour, while the
    // unselected s2 keeps width 0.
    scene.doc.setPenWidth(3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(scene.doc.isModified());
    EXPECT_EQ(scene.at["s"]->drawstyle, scene.at["c"]->drawstyle);
    EXPECT_EQ(scene.at["s"]->drawstyle->pen.width(), 3);
    EXPECT_EQ(scene.at["s"]->drawstyle->pen.color(), QColor(Qt::black));
    EXPECT_EQ(scene.at["s2"]->drawstyle->pen.width(), 0);
    EXPECT_EQ(currentPenWidth(scene.doc), 3);
    scene.selectNames({"s", "s2"});
    // s has width 3 and s2 width 0, so the width is reported as -1, while the pen style they share
    // is still reported.
    EXPECT_EQ(currentPenWidth(scene.doc), -1);
    EXPECT_EQ(currentPenStyle(scene.doc), int(Qt::SolidLine));

    // Filled objects answer with their brush colour.
    G_ref* interior = make(scene.doc, G_CIRCLEINTERIOR, 4, {scene.at["c"]});
    scene.doc.selection().selectOnly({interior});
    // For a filled object setColor sets both brush and pen, and the current colour is read back
    // from the brush.
    scene.doc.setColor(Qt::red);
    EXPECT_EQ(interior->drawstyle->brush.color(), QColor(Qt::red));
    EXPECT_EQ(interior->drawstyle->pen.color(), QColor(Qt::red));
    EXPECT_EQ(currentColor(scene.doc), QColor(Qt::red));
    scene.doc.selection().selectOnly({interior, scene.at["A"]});
    // The interior is red and A is black, so the mixed selection has no single colour and an
    // invalid QColor comes back.
    EXPECT_FALSE(currentColor(scene.doc).isValid());

    scene.selectNames({"A", "B"});
    scene.doc.setPointStyle(1);
    EXPECT_EQ(currentPointStyle(scene.doc), 1);
    scene.doc.setFontSize(31);
    EXPECT_EQ(currentFontSize(scene.doc), 31);
    scene.selectNames({"A", "C"});
    // A and C now differ in point style and font size; the expected answers are 0 for the point
    // style, -1 for the size and a default QFont.
    EXPECT_EQ(currentPointStyle(scene.doc), 0);
    EXPECT_EQ(currentFontSize(scene.doc), -1);
    EXPECT_EQ(currentFont(scene.doc), QFont());
}

TEST(Commands, SelectionGroupsSelectByTypeAndMembership)
{
    Scene scene;
    // B is hidden so that the hidden-objects argument of selectGroups visibly matters.
    scene.at["B"]->visible = false;
    scene.selectNames({"s", "D"});
    SelectionGroup* group = scene.doc.newGroup("pair");
    ASSERT_NE(group, nullptr);

    // Point and circle types, no groups, hidden objects left out, selection replaced: the result
    // is in document order without B; the arc and the interior are other types.
    scene.doc.selectGroups(G_POINT | G_CIRCLE, {}, false, false);
    EXPECT_EQ(scene.doc.selection().refs(), scene.refs({"A", "C", "D", "c", "E", "far"}));
    // With the third argument true, the hidden B comes in as well.
    scene.doc.selectGroups(G_POINT | G_CIRCLE, {}, true, false);
    EXPECT_EQ(scene.doc.selection().refs(), scene.refs({"A", "B", "C", "D", "c", "E", "far"}));
    // Adding keeps the selection; group members come in document order.
    scene.selectNames({"l"});
    // With only the group and the adding flag, the members are appended after l; D comes first
    // because it was made before s.
    scene.doc.selectGroups(0, {group}, false, true);
    EXPECT_EQ(scene.doc.selection().refs(), scene.refs({"l", "D", "s"}));
    // Deselecting by the line type removes l and leaves the group's members.
    scene.doc.deselectGroups(G_LINE, {}, false);
    EXPECT_EQ(scene.doc.selection().refs(), scene.refs({"D", "s"}));

    scene.doc.selection().clear();
    // An empty selection makes no group: nullptr comes back and the group count stays at one.
    EXPECT_EQ(scene.doc.newGroup("empty"), nullptr);
    EXPECT_EQ(scene.doc.selectionGroups().size(), 1);
    scene.doc.deleteGroup(group);
    EXPECT_TRUE(scene.doc.selectionGroups().isEmpty());
    // Deleting the group also removes it from its members' own group lists.
    EXPECT_TRUE(scene.at["s"]->groups.isEmpty());
}

} // namespace
