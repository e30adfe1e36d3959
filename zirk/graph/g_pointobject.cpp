/*
 * Keeps a point's position current according to how its node defines it, and stores only what
 * cannot be recomputed. update reads the parents through the node and picks a rule by the node's
 * kind. Whenever the rule yields the invalid point, the node is marked as not existing. translate
 * and the stored param together let a point on a curve be dragged and then snapped back onto it.
 * save and load handle only a free point's coordinates or an on-curve point's parameter.
 */
#include "graph/g_pointobject.h"

#include "graph/g_image.h"
#include "graph/g_ref.h"

#include <QDataStream>

void G_pointObject::translate(const G_point& vector)
{
    point += vector;
    // After a drag the old parameter no longer matches the position, so it is reset. The next
    // update then projects the moved point onto the curve.
    if (ref->kind == G_POINT_ON_CURVE)
        param = G_INVALID_COORD;
}

void G_pointObject::update()
{
    const G_refs& parents = ref->parents;
    // A missing parent reads as null, so a node with too few parents falls into the invalid-point
    // branches.
    auto parent = [&parents](int i) -> const G_ref* { return i < parents.count() ? parents.at(i) : nullptr; };
    auto curveOf = [&parent](int i) -> const G_curve* {
        const G_ref* p = parent(i);
        return p && p->object ? p->object->getCurveRef() : nullptr;
    };

    switch (ref->kind) {
    case G_TRANSLATED:
    case G_ROTATED:
    case G_SCALED:
    case G_REFLECTED: {
        const G_ref* source = parent(0);
        // An image needs a point source that has an object. Otherwise the node is marked as not
        // existing at once, and point keeps its old value.
        if (!source || source->type != G_POINT || !source->object) {
            ref->exists = false;
            return;
        }
        point = source->object->getPoint();
        if (!G_applyImageTransform(ref, point)) {
            ref->exists = false;
            return;
        }
        break;
    }
    case G_POINT_FREE:
        break;
    case G_POINT_ON_CURVE: {
        const G_curve* curve = curveOf(0);
        if (!curve) {
            point = G_point::invalid();
            break;
        }
        // While param is still G_INVALID_COORD, the point moves to the nearest curve point and
        // that point's parameter is remembered. Once param is set, the point follows the curve
        // from it.
        if (!(param < G_INVALID_COORD)) {
            point = curve->getNearestPoint(point);
            param = curve->getCurveParam(point);
        } else {
            point = curve->getPointOnCurve(param);
        }
        break;
    }
    case G_POINT_INTERSECTION1:
    case G_POINT_INTERSECTION2: {
        const G_curve* a = curveOf(0);
        const G_curve* b = curveOf(1);
        // The kind minus G_POINT_INTERSECTION1 selects which intersection to use, 0 or 1.
        point = a && b ? a->getIntersection(*b, ref->kind - G_POINT_INTERSECTION1) : G_point::invalid();
        break;
    }
    case G_POINT_MIDPOINT: {
        const G_ref* p = parent(0);
        if (p && p->type == G_SEGMENT && p->object) {
            const G_segment s = p->object->getSegment();
            point = (s.p1 + s.p2) / 2;
        } else {
            point = G_point::invalid();
        }
        break;
    }
    case G_POINT_START:
    case G_POINT_END: {
        const G_ref* p = parent(0);
        // A start exists on segments, rays and arcs, at parameter 0. An end exists only on
        // segments and arcs, at parameter 1.
        const int allowed = ref->kind == G_POINT_START ? (G_SEGMENT | G_RAY | G_ARC) : (G_SEGMENT | G_ARC);
        const G_curve* curve = curveOf(0);
        point = p && (p->type & allowed) && curve
            ? curve->getPointOnCurve(ref->kind == G_POINT_START ? 0.0 : 1.0)
            : G_point::invalid();
        break;
    }
    case G_POINT_CENTRE: {
        const G_ref* p = parent(0);
        if (p && p->object && p->type == G_CIRCLE)
            point = p->object->getCircle().centre;
        else if (p && p->object && p->type == G_ARC)
            point = p->object->getArc().centre;
        else
            point = G_point::invalid();
        break;
    }
    default:
        point = G_point::invalid();
        break;
    }
    // The branches above that produce the invalid point all clear exists here.
    if (!point.isValid())
        ref->exists = false;
}

void G_pointObject::save(QDataStream& stream) const
{
    // Other kinds are recomputed from their parents, so nothing is written for them. A free point
    // is rounded to 32-bit floats.
    if (ref->kind == G_POINT_FREE)
        stream << float(point.x) << float(point.y);
    else if (ref->kind == G_POINT_ON_CURVE)
        stream << param;
}

void G_pointObject::load(QDataStream& stream)
{
    // Must read exactly what save wrote for the same kind, because any mismatch shifts every later
    // read on the stream.
    if (ref->kind == G_POINT_FREE) {
        float x = 0, y = 0;
        stream >> x >> y;
        point = G_point(x, y);
    } else if (ref->kind == G_POINT_ON_CURVE) {
        stream >> param;
    }
}
