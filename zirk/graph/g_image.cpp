/*
 * Computes the transformation of a translated, rotated, dilated or reflected image from its
 * parents and applies it to a copy of the source's geometry. Parent 1 is the translation's start
 * point, the centre or the mirror. Which parents carry the angle or the factor depends on the
 * parent count. A missing parent, an undefined value or a non-finite result returns false and
 * leaves g untouched.
 */
#include "graph/g_image.h"

#include "graph/g_object.h"
#include "graph/g_ref.h"

#include <cmath>

namespace {

// An index past the parent list gives null, which each case treats as undefined.
const G_object* parentObject(const G_ref* ref, int i)
{
    if (i >= ref->parents.count())
        return nullptr;
    return ref->parents.at(i)->object;
}

// Values at or beyond G_INVALID_COORD count as undefined.
bool definedValue(double v)
{
    return std::fabs(v) < G_INVALID_COORD; // also false for NaN
}

} // namespace

bool G_applyImageTransform(const G_ref* ref, G_geometry& g)
{
    switch (ref->kind) {
    case G_TRANSLATED: {
        const G_object* p1 = parentObject(ref, 1);
        const G_object* p2 = parentObject(ref, 2);
        if (!p1 || !p2)
            return false;
        // The shift is the vector from parent 1 to parent 2. With parent 1 at (0,0) and parent 2
        // at (3,4), g moves by (3,4).
        g.translate(p2->getPoint() - p1->getPoint());
        return true;
    }
    case G_ROTATED: {
        const G_object* centre = parentObject(ref, 1);
        if (!centre)
            return false;
        double angle;
        // With more than three parents, the angle comes from the points at indices 2, 3 and 4,
        // with the vertex in the middle. Otherwise a value in degrees sits at index 2.
        if (ref->parents.count() > 3) {
            const G_object* a = parentObject(ref, 2);
            const G_object* v = parentObject(ref, 3);
            const G_object* b = parentObject(ref, 4);
            if (!a || !v || !b)
                return false;
            angle = G_rotationFromPoints(a->getPoint(), v->getPoint(), b->getPoint());
        } else {
            const G_object* value = parentObject(ref, 2);
            if (!value || !definedValue(value->getValue()))
                return false;
            angle = G_rotationFromDegrees(value->getValue());
        }
        // Both forms of the angle end here, so a non-finite angle from either one refuses the
        // image.
        if (!std::isfinite(angle))
            return false;
        g.rotate(centre->getPoint(), angle);
        return true;
    }
    case G_SCALED: {
        const G_object* centre = parentObject(ref, 1);
        if (!centre)
            return false;
        double factor;
        // Mirrors the rotation: two segments at indices 2 and 3, or one value at index 2.
        if (ref->parents.count() > 3) {
            const G_object* s1 = parentObject(ref, 2);
            const G_object* s2 = parentObject(ref, 3);
            if (!s1 || !s2)
                return false;
            factor = G_dilationFromSegments(s1->getSegment(), s2->getSegment());
        } else {
            const G_object* value = parentObject(ref, 2);
            if (!value || !definedValue(value->getValue()))
                return false;
            factor = value->getValue();
        }
        // A radius multiplied by an infinite factor would still pass the
        // circle's validity test, so refuse it here.
        if (!std::isfinite(factor))
            return false;
        g.scale(centre->getPoint(), factor);
        return true;
    }
    case G_REFLECTED: {
        const G_object* mirror = parentObject(ref, 1);
        // The mirror must be a straight object. Any other object as parent 1 gives null and
        // refuses the image.
        const G_straight* straight = mirror ? mirror->getStraightRef() : nullptr;
        if (!straight)
            return false;
        g.reflect(*straight);
        return true;
    }
    default:
        // Kinds above 3 are not images.
        return false;
    }
}
