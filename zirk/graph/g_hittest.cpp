/*
 * Finds the nodes under a mouse position or inside a rubber band, finds label hits, and computes
 * the extents of the drawing. Every lookup keeps only existing, visible, undeleted nodes that have
 * an object. G_objectsAt works in up to three passes: points, then other unfilled shapes, then
 * filled shapes. Each pass can end the search early.
 */
#include "graph/g_hittest.h"

#include "geometry/paint.h"
#include "graph/g_object.h"
#include "graph/g_ref.h"

namespace {

bool candidate(const G_ref* r)
{
    // Requiring an object lets every caller dereference r->object directly.
    return r->exists && r->visible && !r->deleted && r->object;
}

bool near(const G_ref* r, const G_point& at, double limit2)
{
    return (r->object->getNearestPoint(at) - at).squaredLength() <= limit2;
}

} // namespace

G_refs G_objectsAt(const G_refs& refs, const G_point& at, bool pointsOnly)
{
    G_refs result;
    for (G_ref* r : refs) {
        // 36 is the squared radius, here 6. A point 5 away gives 25 ≤ 36 and is hit.
        if (r->type == G_POINT && candidate(r) && near(r, at, 36))
            result.appendPlain(r);
    }
    if (pointsOnly && !result.isEmpty())
        return result;
    const QPoint mouse = G_rndPoint(at);
    for (G_ref* r : refs) {
        // Points were handled in the first pass, and filled shapes wait for the last one.
        if (r->type == G_POINT || (r->type & G_FILLED) || !candidate(r))
            continue;
        // The cheap rectangle test, on the rounded mouse position, comes before the nearest-point
        // distance of 5.
        if (r->object->getBoundingRect().contains(mouse) && near(r, at, 25))
            result.appendPlain(r);
    }
    // Filled shapes are tested only when no point or other shape was hit, so outlines take
    // priority over areas.
    if (!result.isEmpty())
        return result;
    for (G_ref* r : refs) {
        if (!(r->type & G_FILLED) || !candidate(r))
            continue;
        if (r->object->getBoundingRect().contains(mouse) && near(r, at, 25))
            result.appendPlain(r);
    }
    return result;
}

G_refs G_objectsInRect(const G_refs& refs, const QRect& r)
{
    G_refs result;
    for (G_ref* ref : refs) {
        if (candidate(ref) && ref->object->inRect(r))
            result.appendPlain(ref);
    }
    return result;
}

G_refs G_labelsAt(const G_refs& refs, const G_point& at)
{
    G_refs result;
    const QPoint mouse = G_rndPoint(at);
    for (G_ref* ref : refs) {
        if (candidate(ref) && ref->labelVisible && (ref->type & (G_POINT | G_CURVE))
            && ref->label.boundingRect().contains(mouse))
            result.appendPlain(ref);
    }
    return result;
}

QRect G_extentsOf(const G_refs& refs)
{
    QRect r;
    for (const G_ref* ref : refs) {
        if (candidate(ref))
            r = r.united(ref->object->getExtents());
    }
    return r;
}
