// Which commands each selection enables.
#include "tests/document/docfixture.h"

#include "document/zirkconstruction.h"
#include "document/zirkpredicates.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Predicate = bool (*)(const ZirkSelection&);

// Built once on first use; the names are the strings rows use, and since results are gathered into
// a set, the map's order does not matter.
const std::map<std::string, Predicate>& predicates()
{
    static const std::map<std::string, Predicate> all = {
        {"Delete", &canEditDelete},
        {"ToggleLabels", &canEditToggleLabels},
        {"ChangeLabel", &canEditChangeLabel},
        {"Hide", &canEditHide},
        {"Color", &canEditChangeColor},
        {"Linestyle", &canEditChangeLinestyle},
        {"Pointstyle", &canEditChangePointstyle},
        {"Font", &canEditChangeFont},
        {"Samples", &canEditChangeNumberOfSamples},
        {"Segment", &canNewSegment},
        {"Ray", &canNewRay},
        {"Midpoint", &canNewMidpoint},
        {"Line", &canNewLine},
        {"Perpendicular", &canNewPerpendicular},
        {"Circle", &canNewCircle},
        {"Arc", &canNewArc},
        {"Bisector", &canNewBisector},
        {"Locus", &canNewLocus},
        {"Endpoints", &canNewEndpoints},
        {"Centerpoint", &canNewCenterpoint},
        {"Intersection", &canNewIntersection},
        {"Polygon", &canNewPolygon},
        {"ArcSector", &canNewArcSector},
        {"ArcSegment", &canNewArcSegment},
        {"CircleInterior", &canNewCircleInterior},
        {"Distance", &canMeasureDistance},
        {"Length", &canMeasureLength},
        {"Radius", &canMeasureRadius},
        {"Angle", &canMeasureAngle},
        {"Ratio", &canMeasureRatio},
        {"Slope", &canMeasureSlope},
        {"Area", &canMeasureArea},
        {"Calculate", &canMeasureCalculate},
        {"ChooseVector", &canTransformChooseVector},
        {"ChooseMirror", &canTransformChooseMirror},
        {"ChooseCenter", &canTransformChooseCenter},
        {"ChooseAngle", &canTransformChooseAngle},
        {"ChooseRatio", &canTransformChooseRatio},
    };
    return all;
}

// A sketch with one object of most kinds, named for the table.
struct Scene
{
    ZirkDocument doc;
    // Short names the rows use to pick objects.
    std::map<std::string, G_ref*> at;

    Scene()
    {
        at["A"] = freePoint(doc, 0, 0);
        at["B"] = freePoint(doc, 100, 0);
        at["C"] = freePoint(doc, 0, 100);
        at["s"] = make(doc, G_SEGMENT, 4, {at["A"], at["B"]});
        at["s2"] = make(doc, G_SEGMENT, 4, {at["A"], at["C"]});
        at["r"] = make(doc, G_RAY, 4, {at["A"], at["C"]});
        at["l"] = make(doc, G_LINE, 4, {at["B"], at["C"]});
        at["l2"] = make(doc, G_LINE, 5, {at["A"], at["l"]});
        at["c"] = make(doc, G_CIRCLE, 4, {at["A"], at["B"]});
        at["a"] = make(doc, G_ARC, 4, {at["B"], at["A"], at["C"]});
        at["P"] = make(doc, G_POLYGON, 4, {at["A"], at["B"], at["C"]});
        at["CI"] = make(doc, G_CIRCLEINTERIOR, 4, {at["c"]});
        at["on"] = make(doc, G_POINT, G_POINT_ON_CURVE, {at["c"]});
        at["t"] = make(doc, G_SEGMENT, 4, {at["on"], at["C"]});
        at["mid"] = make(doc, G_POINT, G_POINT_MIDPOINT, {at["t"]});
        at["locus"] = make(doc, G_LOCUS, G_LOCUS_TRACE, {at["on"], at["mid"]});
        // Cleared so every row starts from an empty selection and adds only its own objects.
        doc.selection().clear();
    }
};

// name becomes the test's name; selection is added in order; enabled must equal the set of passing
// predicates exactly.
struct Row
{
    const char* name;
    std::vector<std::string> selection;
    std::set<std::string> enabled;
};

class PredicateTable : public ::testing::TestWithParam<Row>
{
};

TEST_P(PredicateTable, EnablesExactlyTheseCommands)
{
    const Row& row = GetParam();
    Scene scene;
    for (const std::string& n : row.selection)
        scene.doc.selection().add(scene.at.at(n));
    const G_refs selectionBefore = scene.doc.selection().refs();
    // Snapshots taken to prove afterwards that asking the predicates changes neither the selection
    // nor the undo stack.
    const int undoBefore = int(scene.doc.undoStack().size());
    std::set<std::string> enabled;
    for (const auto& [name, predicate] : predicates()) {
        if (predicate(scene.doc.selection()))
            enabled.insert(name);
    }
    // The whole set is compared, so a command enabled that the row leaves out fails as surely as
    // one missing.
    EXPECT_EQ(enabled, row.enabled);
    // Predicates only look.
    EXPECT_EQ(scene.doc.selection().refs(), selectionBefore);
    EXPECT_EQ(int(scene.doc.undoStack().size()), undoBefore);
}

// Row names become test names, so they must be unique. In this table ChangeLabel appears only in
// one-object rows, and not for the circle interior or locus; Pointstyle appears only when every
// selected object is a point.
INSTANTIATE_TEST_SUITE_P(
    Selections, PredicateTable,
    ::testing::Values(
        Row{"Nothing", {}, {"Color", "Linestyle", "Pointstyle", "Font", "Calculate"}},
        Row{"OnePoint",
            {"A"},
            {"Delete", "ToggleLabels", "ChangeLabel", "Hide", "Color", "Pointstyle", "Font", "ChooseCenter"}},
        Row{"TwoPoints",
            {"A", "B"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Pointstyle", "Font", "Segment", "Ray", "Line",
             "Circle", "Distance", "ChooseVector"}},
        Row{"ThreePoints",
            {"C", "A", "B"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Pointstyle", "Font", "Segment", "Ray", "Line", "Arc",
             "Bisector", "Polygon", "Angle", "ChooseAngle"}},
        Row{"TwoPointsAndALine",
            {"A", "B", "l"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Font", "Line", "Perpendicular"}},
        Row{"TwoLinesAndTwoPoints",
            {"l", "l2", "A", "B"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Font"}},
        Row{"SegmentAndPoint",
            {"s", "C"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Font", "Line", "Perpendicular", "Circle",
             "Distance"}},
        Row{"PointAndSegment",
            {"C", "s"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Font", "Line", "Perpendicular", "Circle",
             "Distance"}},
        Row{"PointAndRay",
            {"B", "r"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Font", "Line", "Perpendicular", "Distance"}},
        Row{"PointAndPolygon", {"B", "P"}, {"Delete", "ToggleLabels", "Hide", "Color"}},
        Row{"PointAndArc", {"B", "a"}, {"Delete", "ToggleLabels", "Hide", "Color", "Font", "Distance"}},
        Row{"TwoPointsAndAnArc", {"B", "C", "a"}, {"Delete", "ToggleLabels", "Hide", "Color", "Font"}},
        Row{"Arc",
            {"a"},
            {"Delete", "ToggleLabels", "ChangeLabel", "Hide", "Color", "Linestyle", "Font", "Endpoints",
             "Centerpoint", "ArcSector", "ArcSegment", "Length", "Radius", "Angle"}},
        Row{"Segment",
            {"s"},
            {"Delete", "ToggleLabels", "ChangeLabel", "Hide", "Color", "Linestyle", "Font", "Midpoint",
             "Endpoints", "Length", "Slope", "ChooseMirror"}},
        Row{"Ray",
            {"r"},
            {"Delete", "ToggleLabels", "ChangeLabel", "Hide", "Color", "Linestyle", "Font", "Endpoints",
             "Slope", "ChooseMirror"}},
        Row{"TwoSegments",
            {"s", "s2"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Linestyle", "Font", "Midpoint", "Intersection",
             "Ratio", "ChooseRatio"}},
        Row{"CircleAndLine",
            {"c", "l"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Linestyle", "Font", "Intersection"}},
        Row{"Circle",
            {"c"},
            {"Delete", "ToggleLabels", "ChangeLabel", "Hide", "Color", "Linestyle", "Font", "Centerpoint",
             "CircleInterior", "Length", "Radius"}},
        Row{"CircleInterior", {"CI"}, {"Delete", "Hide", "Color", "Area"}},
        Row{"DrivingPointAndTraced",
            {"on", "mid"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Pointstyle", "Font", "Segment", "Ray", "Line",
             "Circle", "Distance", "ChooseVector", "Locus"}},
        Row{"TracedAndDrivingPoint",
            {"mid", "on"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Pointstyle", "Font", "Segment", "Ray", "Line",
             "Circle", "Distance", "ChooseVector", "Locus"}},
        // A free point drives nothing.
        Row{"FreePointAndDependant",
            {"C", "mid"},
            {"Delete", "ToggleLabels", "Hide", "Color", "Pointstyle", "Font", "Segment", "Ray", "Line",
             "Circle", "Distance", "ChooseVector"}},
        Row{"Locus", {"locus"}, {"Delete", "Hide", "Color", "Linestyle", "Samples"}}),
    [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

TEST(Predicates, TransformationsNeedTheirChoicesAndGeometry)
{
    Scene scene;
    ZirkDocument& doc = scene.doc;
    doc.selection().selectOnly({scene.at["A"]});
    // With one point selected and nothing chosen, no transformation command is available.
    EXPECT_FALSE(canTransformTranslate(doc.selection()) || canTransformRotate(doc.selection())
                 || canTransformScale(doc.selection()) || canTransformReflect(doc.selection())
                 || canTransformClearChosen(doc.selection()));
    // A vector and a center are chosen; translate needs only the vector, while rotate and scale
    // still lack their angle and ratio.
    doc.selection().chooseVector(G_refs{scene.at["A"], scene.at["B"]});
    doc.selection().chooseCenter(G_refs{scene.at["C"]});
    EXPECT_TRUE(canTransformTranslate(doc.selection()));
    EXPECT_TRUE(canTransformClearChosen(doc.selection()));
    EXPECT_FALSE(canTransformRotate(doc.selection()));
    EXPECT_FALSE(canTransformScale(doc.selection()));
    doc.selection().chooseAngle(G_refs{scene.at["A"], scene.at["B"], scene.at["C"]});
    doc.selection().chooseRatio(G_refs{scene.at["s"], scene.at["s2"]});
    doc.selection().chooseMirror(G_refs{scene.at["l"]});
    // With an angle, ratio and mirror also chosen, rotation, scaling and reflection all become
    // available.
    EXPECT_TRUE(canTransformRotate(doc.selection()) && canTransformScale(doc.selection())
                && canTransformReflect(doc.selection()));
    // Every selected object must be geometric, and something must be selected.
    doc.selection().clear();
    // Choices alone are not enough: an empty selection disables translation.
    EXPECT_FALSE(canTransformTranslate(doc.selection()));
    doc.selection().selectOnly({scene.at["P"], scene.at["locus"]});
    // A polygon and a locus both count as geometric objects to transform.
    EXPECT_TRUE(canTransformTranslate(doc.selection()));
}

TEST(Predicates, UndoRedoAndShowHiddenFollowTheDocument)
{
    Scene scene;
    ZirkDocument& doc = scene.doc;
    // Building the scene already leaves something to undo and nothing to redo.
    EXPECT_TRUE(doc.canEditUndo());
    EXPECT_FALSE(doc.canEditRedo());
    EXPECT_FALSE(doc.canEditShowHidden());
    scene.at["s2"]->visible = false;
    // Clearing one visible flag is enough for there to be something to show.
    EXPECT_TRUE(doc.canEditShowHidden());
    doc.editUndo();
    EXPECT_TRUE(doc.canEditRedo());
}

// In a construction: recursion placeholders and givens.
TEST(Predicates, RecursionObjectsAndGivens)
{
    ZirkConstruction doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 100, 0);
    G_ref* c = make(doc, G_CIRCLE, 4, {a, b});
    G_ref* on = make(doc, G_POINT, G_POINT_ON_CURVE, {c});
    G_ref* t = make(doc, G_SEGMENT, 4, {on, a});
    G_ref* mid = make(doc, G_POINT, G_POINT_MIDPOINT, {t});
    // Recursion placeholders are created hidden.
    G_ref* loop = make(doc, G_LOOP, 0, {a, b});
    EXPECT_FALSE(loop->visible);

    doc.selection().selectOnly({a, loop});
    EXPECT_TRUE(canEditDelete(doc.selection()));
    // A placeholder in the selection blocks hiding and colouring, but not deletion.
    EXPECT_FALSE(canEditHide(doc.selection()));
    EXPECT_FALSE(canEditChangeColor(doc.selection()));
    // A hidden placeholder does not count as something to show.
    EXPECT_FALSE(doc.canEditShowHidden());

    doc.selection().selectOnly({on, mid});
    EXPECT_TRUE(canNewLocus(doc.selection()));
    // Every path from the driving point to the traced point passes the given.
    t->given = true;
    // With t a given, the only path from on to mid runs through a given, so no locus may be made.
    EXPECT_FALSE(canNewLocus(doc.selection()));
    t->given = false;
    t->final = true; // final objects do not block the search
    EXPECT_TRUE(canNewLocus(doc.selection()));
}

} // namespace

namespace {

// A point may not be pulled out of the only chain from a locus's driving
// point to its traced point.
TEST(Predicates, ReconstrainKeepsLocusChainsWhole)
{
    ZirkDocument doc;
    G_ref* a = freePoint(doc, 0, 0);
    G_ref* b = freePoint(doc, 100, 0);
    G_ref* c = freePoint(doc, 0, 100);
    G_ref* circle = make(doc, G_CIRCLE, 4, {a, b});
    G_ref* on = make(doc, G_POINT, G_POINT_ON_CURVE, {circle});
    G_ref* t = make(doc, G_SEGMENT, 4, {on, c});
    G_ref* q = make(doc, G_POINT, G_POINT_MIDPOINT, {t});
    G_ref* r = make(doc, G_SEGMENT, 4, {q, c});
    G_ref* m = make(doc, G_POINT, G_POINT_MIDPOINT, {r});
    make(doc, G_LOCUS, G_LOCUS_TRACE, {on, m});
    EXPECT_FALSE(doc.canReconstrain(on)); // the driving point
    EXPECT_FALSE(doc.canReconstrain(m));  // the traced point
    EXPECT_FALSE(doc.canReconstrain(q));  // the only way between them
    EXPECT_TRUE(doc.canReconstrain(c));   // feeds the chain from outside
    // c feeds t and r from outside and a only feeds the circle, so pulling either out leaves the
    // chain from on to m whole.
    EXPECT_TRUE(doc.canReconstrain(a));
}

} // namespace
