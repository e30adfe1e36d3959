// Which commands make sense for the current selection and state. Predicates
// look and never touch: no selection, object or undo record changes.
#include "document/refsearch.h"
#include "document/zirkdocument.h"

#include "graph/g_kinds.h"
#include "graph/g_ref.h"

namespace {

bool allIn(const G_refs& refs, int mask)
{
    for (const G_ref* r : refs) {
        if (!(r->type & mask))
            return false;
    }
    return true;
}

bool someIn(const G_refs& refs, int mask)
{
    for (const G_ref* r : refs) {
        if (r->type & mask)
            return true;
    }
    return false;
}

int countIn(const G_refs& refs, int mask)
{
    int n = 0;
    for (const G_ref* r : refs) {
        if (r->type & mask)
            ++n;
    }
    return n;
}

bool oneOf(const G_refs& refs, int mask)
{
    return refs.count() == 1 && (refs.first()->type & mask);
}

bool nOf(const G_refs& refs, int n, int mask)
{
    return refs.count() == n && allIn(refs, mask);
}

} // namespace

bool ZirkDocument::canEditUndo() const
{
    return !mUndo.isEmpty();
}
bool ZirkDocument::canEditRedo() const
{
    return !mRedo.isEmpty();
}
bool ZirkDocument::canEditDelete() const
{
    return selectedRefs.count() >= 1;
}

bool ZirkDocument::canEditToggleLabels() const
{
    return someIn(selectedRefs, G_POINT | G_CURVE);
}

bool ZirkDocument::canEditChangeLabel() const
{
    return oneOf(selectedRefs, G_POINT | G_CURVE);
}

bool ZirkDocument::canEditHide() const
{
    return selectedRefs.count() >= 1 && !someIn(selectedRefs, G_LOOP);
}

bool ZirkDocument::canEditShowHidden() const
{
    for (const G_ref* r : allRefs) {
        if (!r->visible && r->type != G_LOOP)
            return true;
    }
    return false;
}

bool ZirkDocument::canEditChangeColor() const
{
    return selectedRefs.isEmpty() || allIn(selectedRefs, 0x3FFF);
}

bool ZirkDocument::canEditChangeLinestyle() const
{
    return selectedRefs.isEmpty() || allIn(selectedRefs, G_CURVE | G_LOCUS);
}

bool ZirkDocument::canEditChangePointstyle() const
{
    return selectedRefs.isEmpty() || allIn(selectedRefs, G_POINT);
}

bool ZirkDocument::canEditChangeFont() const
{
    return selectedRefs.isEmpty() || allIn(selectedRefs, G_POINT | G_CURVE | G_TEXT);
}

bool ZirkDocument::canEditChangeNumberOfSamples() const
{
    return oneOf(selectedRefs, G_LOCUS) && selectedRefs.first()->kind == G_LOCUS_TRACE;
}

bool ZirkDocument::canNewSegment() const
{
    return selectedRefs.count() >= 2 && allIn(selectedRefs, G_POINT);
}

bool ZirkDocument::canNewRay() const
{
    return canNewSegment();
}

bool ZirkDocument::canNewMidpoint() const
{
    return selectedRefs.count() >= 1 && allIn(selectedRefs, G_SEGMENT);
}

bool ZirkDocument::canNewLine() const
{
    if (selectedRefs.count() < 2 || !allIn(selectedRefs, G_POINT | G_STRAIGHT))
        return false;
    const int k = countIn(selectedRefs, G_STRAIGHT);
    const int j = countIn(selectedRefs, G_POINT);
    return (k == 0 && j >= 2) || (k == 1 && j >= 1) || (k >= 2 && j == 1);
}

bool ZirkDocument::canNewPerpendicular() const
{
    if (selectedRefs.count() < 2 || !allIn(selectedRefs, G_POINT | G_STRAIGHT))
        return false;
    const int k = countIn(selectedRefs, G_STRAIGHT);
    const int j = countIn(selectedRefs, G_POINT);
    return (k == 1 && j >= 1) || (k >= 2 && j == 1);
}

bool ZirkDocument::canNewCircle() const
{
    if (selectedRefs.count() != 2)
        return false;
    const int a = selectedRefs.at(0)->type;
    const int b = selectedRefs.at(1)->type;
    return (a == G_POINT && b == G_POINT) || (a == G_POINT && b == G_SEGMENT)
        || (a == G_SEGMENT && b == G_POINT);
}

bool ZirkDocument::canNewArc() const
{
    return nOf(selectedRefs, 3, G_POINT);
}
bool ZirkDocument::canNewBisector() const
{
    return nOf(selectedRefs, 3, G_POINT);
}

bool ZirkDocument::canNewLocus() const
{
    if (selectedRefs.count() != 2)
        return false;
    G_ref* a = selectedRefs.at(0);
    G_ref* b = selectedRefs.at(1);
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

bool ZirkDocument::canNewEndpoints() const
{
    return oneOf(selectedRefs, G_SEGMENT | G_RAY | G_ARC);
}

bool ZirkDocument::canNewCenterpoint() const
{
    return oneOf(selectedRefs, G_CIRCLE | G_ARC);
}
bool ZirkDocument::canNewIntersection() const
{
    return nOf(selectedRefs, 2, G_CURVE);
}

bool ZirkDocument::canNewPolygon() const
{
    return selectedRefs.count() >= 3 && allIn(selectedRefs, G_POINT);
}

bool ZirkDocument::canNewArcSector() const
{
    return oneOf(selectedRefs, G_ARC);
}
bool ZirkDocument::canNewArcSegment() const
{
    return canNewArcSector();
}
bool ZirkDocument::canNewCircleInterior() const
{
    return oneOf(selectedRefs, G_CIRCLE);
}

bool ZirkDocument::canMeasureDistance() const
{
    if (selectedRefs.count() != 2)
        return false;
    const int a = selectedRefs.at(0)->type;
    const int b = selectedRefs.at(1)->type;
    if (a != G_POINT && b != G_POINT)
        return false;
    return a == b || (a & G_CURVE) || (b & G_CURVE);
}

bool ZirkDocument::canMeasureLength() const
{
    return oneOf(selectedRefs, G_SEGMENT | G_CIRCLE | G_ARC);
}

bool ZirkDocument::canMeasureRadius() const
{
    return oneOf(selectedRefs, G_CIRCLE | G_ARC);
}

bool ZirkDocument::canMeasureAngle() const
{
    return oneOf(selectedRefs, G_ARC) || nOf(selectedRefs, 3, G_POINT);
}

bool ZirkDocument::canMeasureRatio() const
{
    return nOf(selectedRefs, 2, G_SEGMENT);
}
bool ZirkDocument::canMeasureSlope() const
{
    return oneOf(selectedRefs, G_STRAIGHT);
}
bool ZirkDocument::canMeasureArea() const
{
    return oneOf(selectedRefs, G_FILLED);
}

bool ZirkDocument::canMeasureCalculate() const
{
    return selectedRefs.isEmpty() || oneOf(selectedRefs, G_VALUE);
}

bool ZirkDocument::canTransformChooseVector() const
{
    return nOf(selectedRefs, 2, G_POINT);
}
bool ZirkDocument::canTransformChooseMirror() const
{
    return canMeasureSlope();
}
bool ZirkDocument::canTransformChooseCenter() const
{
    return oneOf(selectedRefs, G_POINT);
}

bool ZirkDocument::canTransformChooseAngle() const
{
    return oneOf(selectedRefs, G_VALUE) || nOf(selectedRefs, 3, G_POINT);
}

bool ZirkDocument::canTransformChooseRatio() const
{
    return oneOf(selectedRefs, G_VALUE) || nOf(selectedRefs, 2, G_SEGMENT);
}

bool ZirkDocument::canTransformClearChosen() const
{
    return !chosenVector.isEmpty() || !chosenRatio.isEmpty() || !chosenCenter.isEmpty()
        || !chosenAngle.isEmpty() || !chosenMirror.isEmpty();
}

bool ZirkDocument::canTransformTranslate() const
{
    return !chosenVector.isEmpty() && selectedRefs.count() >= 1 && allIn(selectedRefs, G_GEOMETRIC);
}

bool ZirkDocument::canTransformReflect() const
{
    return !chosenMirror.isEmpty() && selectedRefs.count() >= 1 && allIn(selectedRefs, G_GEOMETRIC);
}

bool ZirkDocument::canTransformScale() const
{
    return !chosenCenter.isEmpty() && !chosenRatio.isEmpty() && selectedRefs.count() >= 1
        && allIn(selectedRefs, G_GEOMETRIC);
}

bool ZirkDocument::canTransformRotate() const
{
    return !chosenCenter.isEmpty() && !chosenAngle.isEmpty() && selectedRefs.count() >= 1
        && allIn(selectedRefs, G_GEOMETRIC);
}
