// The New, Measure and Transform commands of the document.
#include "document/zirkdocument.h"

#include "document/refsearch.h"
#include "document/zirkanimator.h"
#include "document/zirkpredicates.h"

#include "graph/g_assert.h"
#include "graph/g_kinds.h"
#include "graph/g_object.h"
#include "graph/g_ref.h"

#include <cstdlib>

// The commands below make their objects through here, so a running animation is stopped, with its
// places kept, before any node is added.
G_ref* ZirkDocument::createRef(int type, int kind, const G_refs& parents)
{
    // A running point would go on over a graph that changed under it.
    zirkStopAnimations(this);
    auto* ref = new G_ref(this);
    ref->create(type, kind, parents, this, true);
    if (!mOwned.contains(ref)) {
        // No object class for the type: nothing was registered or linked.
        delete ref;
        // Callers get null here and select nothing for it, so a command with a failed creation
        // still completes.
        return nullptr;
    }
    return ref;
}

namespace {

// Objects through consecutive selected objects: two give one, three or more
// a closed chain back to the first.
G_refs chainOf(ZirkDocument* doc, const G_refs& points, int type, int kind)
{
    G_refs made;
    const int n = points.count();
    // Example: two points give one link, 0 to 1. Three give the links 0 to 1, 1 to 2 and 2 to 0,
    // because (i + 1) % n wraps back to the first point.
    const int links = n == 2 ? 1 : n;
    for (int i = 0; i < links; ++i) {
        // A failed link is left out and the remaining links are still made.
        if (G_ref* r = doc->createRef(type, kind, G_refs{points.at(i), points.at((i + 1) % n)}))
            made.appendPlain(r);
    }
    return made;
}

G_refs ofType(const G_refs& refs, int mask)
{
    G_refs out;
    for (G_ref* r : refs) {
        // A bitwise test, so a mask with several type bits matches any of them.
        if (r->type & mask)
            out.appendPlain(r);
    }
    return out;
}

} // namespace

void ZirkDocument::newSegment()
{
    ZIRK_REQUIRE(canNewSegment);
    // The new objects replace the selection, so a following command acts on what was just made.
    mSelection.selectOnly(chainOf(this, mSelection.refs(), G_SEGMENT, G_SEGMENT_TWO_POINTS));
    emit documentChanged();
}

void ZirkDocument::newRay()
{
    ZIRK_REQUIRE(canNewRay);
    mSelection.selectOnly(chainOf(this, mSelection.refs(), G_RAY, G_RAY_TWO_POINTS));
    emit documentChanged();
}

void ZirkDocument::newLine()
{
    ZIRK_REQUIRE(canNewLine);
    const G_refs points = ofType(mSelection.refs(), G_POINT);
    const G_refs straights = ofType(mSelection.refs(), G_STRAIGHT);
    G_refs made;
    // Three cases. With no straight selected, lines are chained through the points. With a single
    // point, that point gets a parallel to each straight. Otherwise each point gets a parallel to
    // the first straight.
    if (straights.isEmpty()) {
        made = chainOf(this, points, G_LINE, G_LINE_TWO_POINTS);
    } else if (points.count() == 1) {
        for (G_ref* s : straights) {
            if (G_ref* r = createRef(G_LINE, G_LINE_PARALLEL, G_refs{points.first(), s}))
                made.appendPlain(r);
        }
    } else {
        for (G_ref* p : points) {
            if (G_ref* r = createRef(G_LINE, G_LINE_PARALLEL, G_refs{p, straights.first()}))
                made.appendPlain(r);
        }
    }
    mSelection.selectOnly(made);
    emit documentChanged();
}

void ZirkDocument::newPerpendicular()
{
    ZIRK_REQUIRE(canNewPerpendicular);
    const G_refs points = ofType(mSelection.refs(), G_POINT);
    const G_refs straights = ofType(mSelection.refs(), G_STRAIGHT);
    G_refs made;
    // With a single straight, each point gets a perpendicular to it; otherwise each straight gets
    // one through the first point.
    if (straights.count() == 1) {
        for (G_ref* p : points) {
            if (G_ref* r = createRef(G_LINE, G_LINE_PERPENDICULAR, G_refs{p, straights.first()}))
                made.appendPlain(r);
        }
    } else {
        for (G_ref* s : straights) {
            if (G_ref* r = createRef(G_LINE, G_LINE_PERPENDICULAR, G_refs{points.first(), s}))
                made.appendPlain(r);
        }
    }
    mSelection.selectOnly(made);
    emit documentChanged();
}

void ZirkDocument::newMidpoint()
{
    ZIRK_REQUIRE(canNewMidpoint);
    G_refs made;
    // The loop walks a copy of the selection list, so changes to the selection while nodes are
    // created do not affect it.
    for (G_ref* s : G_refs(mSelection.refs())) {
        if (G_ref* r = createRef(G_POINT, G_POINT_MIDPOINT, G_refs{s}))
            made.appendPlain(r);
    }
    mSelection.selectOnly(made);
    emit documentChanged();
}

void ZirkDocument::newBisector()
{
    ZIRK_REQUIRE(canNewBisector);
    G_refs made;
    if (G_ref* r = createRef(G_RAY, G_RAY_BISECTOR, mSelection.refs()))
        made.appendPlain(r);
    mSelection.selectOnly(made);
    emit documentChanged();
}

void ZirkDocument::newCircle()
{
    ZIRK_REQUIRE(canNewCircle);
    G_ref* a = mSelection.refs().at(0);
    G_ref* b = mSelection.refs().at(1);
    G_ref* made;
    // Two points make the two-point kind. A point with another object makes the radius kind, and
    // the point is passed first whichever order the selection has.
    if (a->type == G_POINT && b->type == G_POINT)
        made = createRef(G_CIRCLE, G_CIRCLE_TWO_POINTS, G_refs{a, b});
    else if (a->type == G_POINT)
        made = createRef(G_CIRCLE, G_CIRCLE_RADIUS, G_refs{a, b});
    else
        made = createRef(G_CIRCLE, G_CIRCLE_RADIUS, G_refs{b, a});
    mSelection.selectOnly(made ? G_refs{made} : G_refs());
    emit documentChanged();
}

void ZirkDocument::newArc()
{
    ZIRK_REQUIRE(canNewArc);
    G_ref* made = createRef(G_ARC, G_ARC_THREE_POINTS, mSelection.refs());
    mSelection.selectOnly(made ? G_refs{made} : G_refs());
    emit documentChanged();
}

void ZirkDocument::newIntersection()
{
    ZIRK_REQUIRE(canNewIntersection);
    const G_refs parents{mSelection.refs().at(0), mSelection.refs().at(1)};
    // Two straights meet at most once, so only the first intersection is made, and it is selected
    // even when it does not currently exist. Other pairs also get the second intersection, and
    // each one is selected only if it exists now.
    const bool straight = (parents.at(0)->type & G_STRAIGHT) && (parents.at(1)->type & G_STRAIGHT);
    G_refs made;
    G_ref* first = createRef(G_POINT, G_POINT_INTERSECTION1, parents);
    if (straight) {
        if (first)
            made.appendPlain(first);
    } else {
        G_ref* second = createRef(G_POINT, G_POINT_INTERSECTION2, parents);
        for (G_ref* r : {first, second}) {
            if (r && r->exists)
                made.appendPlain(r);
        }
    }
    mSelection.selectOnly(made);
    emit documentChanged();
}

void ZirkDocument::newEndpoints()
{
    ZIRK_REQUIRE(canNewEndpoints);
    G_ref* curve = mSelection.refs().first();
    G_refs made;
    if (G_ref* start = createRef(G_POINT, G_POINT_START, G_refs{curve}))
        made.appendPlain(start);
    // A ray gets a start point but no end point.
    if (curve->type != G_RAY) {
        if (G_ref* end = createRef(G_POINT, G_POINT_END, G_refs{curve}))
            made.appendPlain(end);
    }
    mSelection.selectOnly(made);
    emit documentChanged();
}

void ZirkDocument::newCenterpoint()
{
    ZIRK_REQUIRE(canNewCenterpoint);
    G_ref* made = createRef(G_POINT, G_POINT_CENTRE, G_refs{mSelection.refs().first()});
    mSelection.selectOnly(made ? G_refs{made} : G_refs());
    emit documentChanged();
}

void ZirkDocument::newPolygon()
{
    ZIRK_REQUIRE(canNewPolygon);
    G_ref* made = createRef(G_POLYGON, G_POLYGON_VERTICES, mSelection.refs());
    mSelection.selectOnly(made ? G_refs{made} : G_refs());
    emit documentChanged();
}

void ZirkDocument::newArcSector()
{
    ZIRK_REQUIRE(canNewArcSector);
    G_ref* made = createRef(G_ARCSECTOR, G_FILLED_FROM_CURVE, G_refs{mSelection.refs().first()});
    mSelection.selectOnly(made ? G_refs{made} : G_refs());
    emit documentChanged();
}

void ZirkDocument::newArcSegment()
{
    ZIRK_REQUIRE(canNewArcSegment);
    G_ref* made = createRef(G_ARCSEGMENT, G_FILLED_FROM_CURVE, G_refs{mSelection.refs().first()});
    mSelection.selectOnly(made ? G_refs{made} : G_refs());
    emit documentChanged();
}

void ZirkDocument::newCircleInterior()
{
    ZIRK_REQUIRE(canNewCircleInterior);
    G_ref* made = createRef(G_CIRCLEINTERIOR, G_FILLED_FROM_CURVE, G_refs{mSelection.refs().first()});
    mSelection.selectOnly(made ? G_refs{made} : G_refs());
    emit documentChanged();
}

void ZirkDocument::newLocus()
{
    ZIRK_REQUIRE(canNewLocus);
    G_ref* a = mSelection.refs().at(0);
    G_ref* b = mSelection.refs().at(1);
    // The driving point first; the predicate tried this order first too.
    bool aDrives = false;
    // a drives when it is a point on a curve and b can be reached from a through children, which
    // is what DependsOnSearch with target b checks. Otherwise b is placed first.
    if (a->type == G_POINT && a->kind == G_POINT_ON_CURVE && (b->type & G_GEOMETRIC)) {
        DependsOnSearch search(b);
        aDrives = search.search(G_refs{a});
    }
    const G_refs parents = aDrives ? G_refs{a, b} : G_refs{b, a};
    G_ref* made = createRef(G_LOCUS, G_LOCUS_TRACE, parents);
    // A trace that does not exist is made but left unselected.
    mSelection.selectOnly(made && made->exists ? G_refs{made} : G_refs());
    emit documentChanged();
}

// --- Measurements ---------------------------------------------------------------

void ZirkDocument::measure(int kind, const G_refs& parents)
{
    // The label is placed near the first selected object, not the first parent, because callers
    // may reorder the parents.
    G_ref* first = mSelection.refs().first();
    G_ref* made = createRef(G_MEASURE, kind, parents);
    // Placement and the view check need the node's object, so both are skipped when it has none.
    if (made && made->object) {
        made->object->translate(placementNear(first));
        keepInView(made, false);
    }
    mSelection.selectOnly(made ? G_refs{made} : G_refs());
    emit documentChanged();
}

void ZirkDocument::measureDistance()
{
    ZIRK_REQUIRE(canMeasureDistance);
    G_ref* a = mSelection.refs().at(0);
    G_ref* b = mSelection.refs().at(1);
    // When a is not a point, b is put first, so the point always leads the parents.
    measure(G_MEASURE_DISTANCE, a->type == G_POINT ? G_refs{a, b} : G_refs{b, a});
}

void ZirkDocument::measureLength()
{
    ZIRK_REQUIRE(canMeasureLength);
    measure(G_MEASURE_LENGTH, G_refs{mSelection.refs().first()});
}

void ZirkDocument::measureRadius()
{
    ZIRK_REQUIRE(canMeasureRadius);
    measure(G_MEASURE_RADIUS, G_refs{mSelection.refs().first()});
}

void ZirkDocument::measureAngle()
{
    ZIRK_REQUIRE(canMeasureAngle);
    measure(G_MEASURE_ANGLE, mSelection.refs());
}

void ZirkDocument::measureRatio()
{
    ZIRK_REQUIRE(canMeasureRatio);
    // Only the first two selected objects become parents.
    measure(G_MEASURE_RATIO, G_refs{mSelection.refs().at(0), mSelection.refs().at(1)});
}

void ZirkDocument::measureSlope()
{
    ZIRK_REQUIRE(canMeasureSlope);
    measure(G_MEASURE_SLOPE, G_refs{mSelection.refs().first()});
}

void ZirkDocument::measureArea()
{
    ZIRK_REQUIRE(canMeasureArea);
    measure(G_MEASURE_AREA, G_refs{mSelection.refs().first()});
}

// --- Transformations ----------------------------------------------------------

void ZirkDocument::transformChooseVector()
{
    ZIRK_REQUIRE(canTransformChooseVector);
    // Each choose command records the selection as a transform argument; the transform commands
    // below read it back through chosenVector, chosenMirror, chosenCenter, chosenAngle and
    // chosenRatio.
    mSelection.chooseVector(mSelection.refs());
    emit documentChanged();
}

void ZirkDocument::transformChooseMirror()
{
    ZIRK_REQUIRE(canTransformChooseMirror);
    mSelection.chooseMirror(mSelection.refs());
    emit documentChanged();
}

void ZirkDocument::transformChooseRatio()
{
    ZIRK_REQUIRE(canTransformChooseRatio);
    mSelection.chooseRatio(mSelection.refs());
    emit documentChanged();
}

void ZirkDocument::transformChooseCenter()
{
    ZIRK_REQUIRE(canTransformChooseCenter);
    mSelection.chooseCenter(mSelection.refs());
    emit documentChanged();
}

void ZirkDocument::transformChooseAngle()
{
    ZIRK_REQUIRE(canTransformChooseAngle);
    mSelection.chooseAngle(mSelection.refs());
    emit documentChanged();
}

void ZirkDocument::transformClearChosen()
{
    ZIRK_REQUIRE(canTransformClearChosen);
    mSelection.clearChosen();
    emit documentChanged();
}

void ZirkDocument::transformSelection(int kind, const G_refs& extra)
{
    G_refs made;
    // Each selected object becomes the first parent of a new object of its own type, with the
    // chosen arguments appended after it. For example, rotating P gives parents P, then the centre
    // objects, then the angle objects.
    for (G_ref* source : G_refs(mSelection.refs())) {
        G_refs parents{source};
        for (G_ref* e : extra)
            parents.appendPlain(e);
        if (G_ref* r = createRef(source->type, kind, parents))
            made.appendPlain(r);
    }
    mSelection.selectOnly(made);
    emit documentChanged();
}

namespace {

G_refs joined(const G_refs& a, const G_refs& b)
{
    // Appends b after a, keeping the centre before the angle or ratio in the parent order built by
    // transformSelection.
    G_refs out = a;
    for (G_ref* r : b)
        out.appendPlain(r);
    return out;
}

} // namespace

void ZirkDocument::transformTranslate()
{
    ZIRK_REQUIRE(canTransformTranslate);
    // The chosen vector may be several objects, and all of them are appended as parents.
    transformSelection(G_TRANSLATED, mSelection.chosenVector());
}

void ZirkDocument::transformRotate()
{
    ZIRK_REQUIRE(canTransformRotate);
    transformSelection(G_ROTATED, joined(mSelection.chosenCenter(), mSelection.chosenAngle()));
}

void ZirkDocument::transformScale()
{
    ZIRK_REQUIRE(canTransformScale);
    transformSelection(G_SCALED, joined(mSelection.chosenCenter(), mSelection.chosenRatio()));
}

void ZirkDocument::transformReflect()
{
    ZIRK_REQUIRE(canTransformReflect);
    transformSelection(G_REFLECTED, mSelection.chosenMirror());
}
