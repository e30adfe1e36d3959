// Which commands make sense for the current selection and chosen objects.
// Predicates look and never touch: no selection, object or undo record
// changes.
#include "document/zirkpredicates.h"

#include "document/refsearch.h"

#include "graph/g_kinds.h"
#include "graph/g_ref.h"

namespace {

// True only for exactly one selected object whose type shares a bit with mask, so a combined mask
// such as G_POINT | G_CURVE accepts a single point or any single curve.
bool oneOf(const ZirkSelection& selection, int mask)
{
    return selection.count() == 1 && (selection.refs().first()->type & mask);
}

// Exactly n objects, and the selection must also pass allOf for the mask; n is not a lower bound,
// so four points fail nOf(selection, 3, G_POINT).
bool nOf(const ZirkSelection& selection, int n, int mask)
{
    return selection.count() == n && selection.allOf(mask);
}

} // namespace

// Any non-empty selection of any type can be deleted.
bool canEditDelete(const ZirkSelection& selection)
{
    return selection.count() >= 1;
}

bool canEditToggleLabels(const ZirkSelection& selection)
{
    return selection.anyOf(G_POINT | G_CURVE);
}

bool canEditChangeLabel(const ZirkSelection& selection)
{
    return oneOf(selection, G_POINT | G_CURVE);
}

bool canEditHide(const ZirkSelection& selection)
{
    // A selection holding even one G_LOOP object cannot be hidden, whatever else it holds.
    return selection.count() >= 1 && !selection.anyOf(G_LOOP);
}

bool canEditChangeColor(const ZirkSelection& selection)
{
    // An empty selection also passes, as it does for the line style, point style and font commands
    // below.
    return selection.isEmpty() || selection.allOf(0x3FFF);
}

bool canEditChangeLinestyle(const ZirkSelection& selection)
{
    return selection.isEmpty() || selection.allOf(G_CURVE | G_LOCUS);
}

bool canEditChangePointstyle(const ZirkSelection& selection)
{
    return selection.isEmpty() || selection.allOf(G_POINT);
}

bool canEditChangeFont(const ZirkSelection& selection)
{
    return selection.isEmpty() || selection.allOf(G_POINT | G_CURVE | G_TEXT);
}

bool canEditChangeNumberOfSamples(const ZirkSelection& selection)
{
    // Only a single locus of the G_LOCUS_TRACE kind; other locus kinds fail.
    return oneOf(selection, G_LOCUS) && selection.refs().first()->kind == G_LOCUS_TRACE;
}

bool canNewSegment(const ZirkSelection& selection)
{
    // Two or more objects, all passing allOf(G_POINT); canNewRay reuses this rule unchanged.
    return selection.count() >= 2 && selection.allOf(G_POINT);
}

bool canNewRay(const ZirkSelection& selection)
{
    return canNewSegment(selection);
}

bool canNewMidpoint(const ZirkSelection& selection)
{
    return selection.count() >= 1 && selection.allOf(G_SEGMENT);
}

bool canNewLine(const ZirkSelection& selection)
{
    // k counts straights and j points among two or more objects that pass allOf(G_POINT |
    // G_STRAIGHT). Three points (k 0, j 3) pass; one line and two points (k 1, j 2) pass; two
    // lines and one point pass; two lines and two points fail.
    if (selection.count() < 2 || !selection.allOf(G_POINT | G_STRAIGHT))
        return false;
    const int k = selection.countOf(G_STRAIGHT);
    const int j = selection.countOf(G_POINT);
    return (k == 0 && j >= 2) || (k == 1 && j >= 1) || (k >= 2 && j == 1);
}

bool canNewPerpendicular(const ZirkSelection& selection)
{
    // The same counts as canNewLine without the points-only case: two points (k 0, j 2) fail,
    // while one line and any number of points pass.
    if (selection.count() < 2 || !selection.allOf(G_POINT | G_STRAIGHT))
        return false;
    const int k = selection.countOf(G_STRAIGHT);
    const int j = selection.countOf(G_POINT);
    return (k == 1 && j >= 1) || (k >= 2 && j == 1);
}

bool canNewCircle(const ZirkSelection& selection)
{
    // Exact type equality, not a mask test: two points, or one point and one segment in either
    // order; any other pair fails.
    if (selection.count() != 2)
        return false;
    const int a = selection.refs().at(0)->type;
    const int b = selection.refs().at(1)->type;
    return (a == G_POINT && b == G_POINT) || (a == G_POINT && b == G_SEGMENT)
        || (a == G_SEGMENT && b == G_POINT);
}

bool canNewArc(const ZirkSelection& selection)
{
    return nOf(selection, 3, G_POINT);
}
bool canNewBisector(const ZirkSelection& selection)
{
    return nOf(selection, 3, G_POINT);
}

bool canNewLocus(const ZirkSelection& selection)
{
    // One of the pair must be a point on a curve and the other must be geometric. A
    // DependsOnSearch started from the geometric object must find that point. The case with a as
    // the point is tried first; if its search fails, the pair is still tried the other way round.
    if (selection.count() != 2)
        return false;
    G_ref* a = selection.refs().at(0);
    G_ref* b = selection.refs().at(1);
    auto drives = [](const G_ref* r) { return r->type == G_POINT && r->kind == G_POINT_ON_CURVE; };
    if (drives(a) && (b->type & G_GEOMETRIC)) {
        DependsOnSearch search(b);
        if (search.search(G_refs{a}))
            return true;
    }
    if (drives(b) && (a->type & G_GEOMETRIC)) {
        DependsOnSearch search(a);
        return search.search(G_refs{b});
    }
    return false;
}

bool canNewEndpoints(const ZirkSelection& selection)
{
    return oneOf(selection, G_SEGMENT | G_RAY | G_ARC);
}

bool canNewCenterpoint(const ZirkSelection& selection)
{
    return oneOf(selection, G_CIRCLE | G_ARC);
}
bool canNewIntersection(const ZirkSelection& selection)
{
    return nOf(selection, 2, G_CURVE);
}

bool canNewPolygon(const ZirkSelection& selection)
{
    return selection.count() >= 3 && selection.allOf(G_POINT);
}

bool canNewArcSector(const ZirkSelection& selection)
{
    return oneOf(selection, G_ARC);
}
bool canNewArcSegment(const ZirkSelection& selection)
{
    return canNewArcSector(selection);
}
bool canNewCircleInterior(const ZirkSelection& selection)
{
    return oneOf(selection, G_CIRCLE);
}

// At least one of the two must be a point. The pair then passes when both types are equal (two
// points) or the other type is a curve, so a point and a circle pass and a point and a value fail.
bool canMeasureDistance(const ZirkSelection& selection)
{
    if (selection.count() != 2)
        return false;
    const int a = selection.refs().at(0)->type;
    const int b = selection.refs().at(1)->type;
    if (a != G_POINT && b != G_POINT)
        return false;
    return a == b || (a & G_CURVE) || (b & G_CURVE);
}

bool canMeasureLength(const ZirkSelection& selection)
{
    return oneOf(selection, G_SEGMENT | G_CIRCLE | G_ARC);
}

bool canMeasureRadius(const ZirkSelection& selection)
{
    return oneOf(selection, G_CIRCLE | G_ARC);
}

bool canMeasureAngle(const ZirkSelection& selection)
{
    // Either a single arc, or exactly three points.
    return oneOf(selection, G_ARC) || nOf(selection, 3, G_POINT);
}

bool canMeasureRatio(const ZirkSelection& selection)
{
    return nOf(selection, 2, G_SEGMENT);
}
bool canMeasureSlope(const ZirkSelection& selection)
{
    return oneOf(selection, G_STRAIGHT);
}
bool canMeasureArea(const ZirkSelection& selection)
{
    return oneOf(selection, G_FILLED);
}

bool canMeasureCalculate(const ZirkSelection& selection)
{
    // An empty selection or a single value; two values fail.
    return selection.isEmpty() || oneOf(selection, G_VALUE);
}

bool canTransformChooseVector(const ZirkSelection& selection)
{
    return nOf(selection, 2, G_POINT);
}
bool canTransformChooseMirror(const ZirkSelection& selection)
{
    return canMeasureSlope(selection);
}
bool canTransformChooseCenter(const ZirkSelection& selection)
{
    return oneOf(selection, G_POINT);
}

bool canTransformChooseAngle(const ZirkSelection& selection)
{
    // A single value, or the three points of an angle.
    return oneOf(selection, G_VALUE) || nOf(selection, 3, G_POINT);
}

bool canTransformChooseRatio(const ZirkSelection& selection)
{
    // A single value, or exactly two segments.
    return oneOf(selection, G_VALUE) || nOf(selection, 2, G_SEGMENT);
}

bool canTransformClearChosen(const ZirkSelection& selection)
{
    return selection.hasChosen();
}

bool canTransformTranslate(const ZirkSelection& selection)
{
    // A vector must already be chosen, and at least one object must be selected, all passing
    // allOf(G_GEOMETRIC).
    return !selection.chosenVector().isEmpty() && selection.count() >= 1 && selection.allOf(G_GEOMETRIC);
}

bool canTransformReflect(const ZirkSelection& selection)
{
    return !selection.chosenMirror().isEmpty() && selection.count() >= 1 && selection.allOf(G_GEOMETRIC);
}

bool canTransformScale(const ZirkSelection& selection)
{
    // Scaling needs both a chosen centre and a chosen ratio; missing either fails even with
    // geometric objects selected.
    return !selection.chosenCenter().isEmpty() && !selection.chosenRatio().isEmpty() && selection.count() >= 1
        && selection.allOf(G_GEOMETRIC);
}

bool canTransformRotate(const ZirkSelection& selection)
{
    // Rotation pairs the chosen centre with a chosen angle instead of a ratio.
    return !selection.chosenCenter().isEmpty() && !selection.chosenAngle().isEmpty() && selection.count() >= 1
        && selection.allOf(G_GEOMETRIC);
}
