/*
 * Recomputes each shape object's primitive from its parents on every update. Image kinds copy the
 * primitive of a source of the same type and transform it, while the other kinds build it from
 * parent points, directions or curves. Any failed step, or an invalid result, clears the node's
 * exists flag. The locus samples a family: it moves a driving point and reruns only the nodes
 * between that point and the traced object, then restores the point. Its sample count is the only
 * data it writes to a file.
 */
#include "graph/g_shapeobjects.h"

#include "graph/g_image.h"
#include "graph/g_locussampler.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include <QDataStream>

#include <algorithm>

namespace {

// A range test, so it holds only while every image kind lies between these two constants.
bool isImageKind(int kind)
{
    return kind >= G_TRANSLATED && kind <= G_REFLECTED;
}

// An index past the end gives null instead of reaching at(), so a node with too few parents fails
// its update rather than reading out of bounds.
const G_object* parentObject(const G_ref* ref, int i)
{
    return i < ref->parents.count() ? ref->parents.at(i)->object : nullptr;
}

const G_ref* parentRef(const G_ref* ref, int i)
{
    return i < ref->parents.count() ? ref->parents.at(i) : nullptr;
}

// Copies the source's primitive (parent 0, of the same type) into shape and
// transforms it. False when there is no usable source or transformation.
template<class Shape> bool makeImage(const G_ref* ref, Shape& shape)
{
    const G_ref* source = parentRef(ref, 0);
    // The source's type tag and its geometry's type are both checked before the static_cast below,
    // so the cast only happens when the geometry really is a Shape.
    if (!source || source->type != ref->type || !source->object)
        return false;
    const G_geometry* g = source->object->geometry();
    if (!g || g->getType() != shape.getType())
        return false;
    shape = static_cast<const Shape&>(*g);
    return G_applyImageTransform(ref, shape);
}

G_point pointOf(const G_ref* ref, int i)
{
    const G_object* o = parentObject(ref, i);
    return o ? o->getPoint() : G_point::invalid();
}

// Runs the image path for kinds 0 to 3 or compute() for the others, then
// clears exists when the result is invalid.
template<class Shape, class Compute> void updateShape(G_ref* ref, Shape& shape, Compute compute)
{
    // For image kinds compute is never called; the kind alone picks the path.
    bool ok;
    if (isImageKind(ref->kind))
        ok = makeImage(ref, shape);
    else
        ok = compute();
    // Only clears exists and never sets it, so a successful update leaves the flag as it found it.
    if (!ok || !shape.isValid())
        ref->exists = false;
}

bool directionOf(const G_ref* ref, int i, G_point& direction)
{
    const G_object* o = parentObject(ref, i);
    const G_straight* s = o ? o->getStraightRef() : nullptr;
    if (!s)
        return false;
    direction = s->getDirection();
    return true;
}

} // namespace

void G_segmentObject::update()
{
    updateShape(ref, shape, [this] {
        if (ref->kind != G_SEGMENT_TWO_POINTS)
            return false;
        shape = G_segment(pointOf(ref, 0), pointOf(ref, 1));
        return true;
    });
}

void G_rayObject::update()
{
    updateShape(ref, shape, [this] {
        if (ref->kind == G_RAY_TWO_POINTS) {
            const G_point start = pointOf(ref, 0);
            shape = G_ray(start, (pointOf(ref, 1) - start).normalize());
            return true;
        }
        if (ref->kind == G_RAY_BISECTOR) {
            const G_point v = pointOf(ref, 1);
            G_point u = pointOf(ref, 0) - v;
            G_point w = pointOf(ref, 2) - v;
            // An arm shorter than the epsilon means the vertex sits on that arm's point, which
            // gives no direction. Example: u=(2,0) and w=(0,3) normalise to (1,0)+(0,1)=(1,1), so
            // the ray leaves v at 45 degrees.
            if (u.squaredLength() < G_DET_EPSILON || w.squaredLength() < G_DET_EPSILON)
                return false;
            G_point s = u.normalize() + w.normalize();
            if (s.squaredLength() < G_DET_EPSILON)
                return false; // opposite arms
            shape = G_ray(v, s.normalize());
            return true;
        }
        return false;
    });
    // getExtents fits views by the start alone, so a failed ray marks its start invalid instead of
    // keeping the last good one.
    if (!ref->exists)
        shape.start = G_point::invalid();
}

void G_lineObject::update()
{
    updateShape(ref, shape, [this] {
        // Parent 0 is the through point for every line kind, so it is read before the switch.
        const G_point through = pointOf(ref, 0);
        G_point direction;
        switch (ref->kind) {
        case G_LINE_TWO_POINTS:
            shape = G_line(through, (pointOf(ref, 1) - through).normalize());
            return true;
        case G_LINE_PARALLEL:
            // Parent 1 must give a straight accessor (segment, ray or line); any other object
            // fails the update.
            if (!directionOf(ref, 1, direction))
                return false;
            shape = G_line(through, direction);
            return true;
        case G_LINE_PERPENDICULAR:
            if (!directionOf(ref, 1, direction))
                return false;
            shape = G_line(through, direction.perpendicular());
            return true;
        default:
            return false;
        }
    });
}

void G_circleObject::update()
{
    updateShape(ref, shape, [this] {
        const G_point centre = pointOf(ref, 0);
        if (ref->kind == G_CIRCLE_TWO_POINTS) {
            shape = G_circle(centre, (pointOf(ref, 1) - centre).length());
            return true;
        }
        if (ref->kind == G_CIRCLE_RADIUS) {
            const G_object* radius = parentObject(ref, 1);
            if (!radius)
                return false;
            // The radius is the length of parent 1's segment.
            shape = G_circle(centre, radius->getSegment().length());
            return true;
        }
        return false;
    });
}

void G_arcObject::update()
{
    updateShape(ref, shape, [this] {
        if (ref->kind != G_ARC_THREE_POINTS)
            return false;
        shape = G_arc::fromThreePoints(pointOf(ref, 0), pointOf(ref, 1), pointOf(ref, 2));
        return true;
    });
}

void G_polygonObject::update()
{
    updateShape(ref, shape, [this] {
        if (ref->kind != G_POLYGON_VERTICES)
            return false;
        // One vertex per parent entry, in order; a parent named twice gives two vertices, and a
        // parent without an object gives an invalid point.
        shape.vertices.clear();
        shape.vertices.reserve(size_t(ref->parents.count()));
        for (const G_ref* p : ref->parents)
            shape.vertices.push_back(p->object ? p->object->getPoint() : G_point::invalid());
        return true;
    });
}

void G_circleInteriorObject::update()
{
    updateShape(ref, shape, [this] {
        const G_ref* p = parentRef(ref, 0);
        if (ref->kind != G_FILLED_FROM_CURVE || !p || p->type != G_CIRCLE || !p->object)
            return false;
        shape = G_circleInterior(p->object->getCircle());
        return true;
    });
}

void G_arcSectorObject::update()
{
    updateShape(ref, shape, [this] {
        const G_ref* p = parentRef(ref, 0);
        if (ref->kind != G_FILLED_FROM_CURVE || !p || p->type != G_ARC || !p->object)
            return false;
        shape = G_arcSector(p->object->getArc());
        return true;
    });
}

void G_arcSegmentObject::update()
{
    updateShape(ref, shape, [this] {
        const G_ref* p = parentRef(ref, 0);
        if (ref->kind != G_FILLED_FROM_CURVE || !p || p->type != G_ARC || !p->object)
            return false;
        shape = G_arcSegment(p->object->getArc());
        return true;
    });
}

void G_locusObject::update()
{
    // The always-false lambda is never called, because an image kind takes the makeImage path.
    if (isImageKind(ref->kind)) {
        updateShape(ref, shape, [] { return false; });
        return;
    }
    // Cleared first, so a trace that returns early leaves no samples from the previous update.
    shape.clear();
    if (ref->kind == G_LOCUS_TRACE)
        trace();
    if (!shape.isValid())
        ref->exists = false;
}

void G_locusObject::trace()
{
    if (ref->parents.count() < 2)
        return;
    G_ref* driver = ref->parents.at(0);
    G_ref* traced = ref->parents.at(1);
    // The driver must be a point on a curve, with the curve as its first parent, because that
    // curve decides how the sampler treats the parameter range.
    if (driver->type != G_POINT || driver->kind != G_POINT_ON_CURVE || !driver->object || !traced->object
        || driver->parents.isEmpty())
        return;
    auto* drivingPoint = static_cast<G_pointObject*>(driver->object);
    const G_geometry* tracedShape = traced->object->geometry();
    const G_object* tracedObject = traced->object;

    // Only what lies between the driver and the traced object is recomputed
    // per sample; the traced object comes last.
    G_refs path;
    // Roots are always taken, and only children that can reach the traced object are entered.
    // append skips the traced node when the sort has already placed it, so it is updated once.
    path.topologicalSort(G_refs{driver}, traced);
    path.append(traced);

    const double saved = drivingPoint->param;
    // At least two samples, so the division by n-1 below never divides by zero.
    const int n = std::max(samples, 2);
    if (tracedShape && tracedShape->getType() == G_POINT) {
        const int curveType = driver->parents.at(0)->type;
        // A line or ray gives an unbounded parameter range to the sampler; any other curve is
        // treated as bounded.
        const G_driveCurve curve = curveType == G_LINE ? G_driveCurve::Line
            : curveType == G_RAY                       ? G_driveCurve::Ray
                                                       : G_driveCurve::Bounded;
        G_adaptiveSampler sampler;
        sampler.run(n, curve, [&](double t) {
            drivingPoint->param = t;
            path.updateAll(true);
            return traced->exists ? tracedObject->getPoint() : G_point::invalid();
        });
        sampler.output(shape);
    } else {
        for (int i = 0; i < n; ++i) {
            // For example, n=150 gives parameters 0, 1/149, ..., 1, with both ends included.
            drivingPoint->param = double(i) / (n - 1);
            path.updateAll(true);
            // A traced object that does not exist keeps its last shape, which
            // must not show up in the family.
            if (traced->exists && tracedShape && tracedShape->isValid())
                shape.append(*tracedShape);
        }
    }

    // Restoring the parameter and updating the path again puts every node between the driver and
    // the traced object back where it was before sampling.
    drivingPoint->param = saved;
    path.updateAll(true);
}

void G_locusObject::save(QDataStream& stream) const
{
    stream << qint32(samples);
}

void G_locusObject::load(QDataStream& stream)
{
    // An out-of-range count is clamped rather than rejected: 5 becomes 15, and 100000 becomes
    // 40000.
    qint32 n = 150;
    stream >> n;
    // Both samplers need at least two records; keep what the dialog offers.
    samples = std::clamp(int(n), minSamples, maxSamples);
}
