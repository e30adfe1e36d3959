#pragma once

// Moves shared by the curve classes; not part of the public API.
//
// A segment and an arc are carried by two points (the ends; the centre and
// the middle): every move moves each of them alike.
//
// A line and a ray are carried by an anchor (the base point; the start) and
// a unit direction. A translation or a dilation moves the anchor only and
// keeps the direction, also for a negative factor; a rotation turns the
// direction with the anchor, about the origin; a reflection maps the anchor
// and the direction's tip and takes the unit vector between their images.
#include "geometry/point.h"

namespace G_moves {

inline void translate(G_point& a, G_point& b, const G_point& vector)
{
    a.translate(vector);
    b.translate(vector);
}

inline void rotate(G_point& a, G_point& b, const G_point& centre, double angle)
{
    a.rotate(centre, angle);
    b.rotate(centre, angle);
}

inline void reflect(G_point& a, G_point& b, const G_straight& mirror)
{
    a.reflect(mirror);
    b.reflect(mirror);
}

inline void scale(G_point& a, G_point& b, const G_point& centre, double factor)
{
    a.scale(centre, factor);
    b.scale(centre, factor);
}

inline void rotateAnchored(G_point& anchor, G_point& direction, const G_point& centre, double angle)
{
    anchor.rotate(centre, angle);
    direction.rotate(G_point(0.0, 0.0), angle);
}

inline void reflectAnchored(G_point& anchor, G_point& direction, const G_straight& mirror)
{
    G_point tip = anchor + direction;
    anchor.reflect(mirror);
    tip.reflect(mirror);
    direction = (tip - anchor).normalize();
}

// The anchor valid and the direction not (0, 0).
inline bool anchoredValid(const G_point& anchor, const G_point& direction)
{
    return anchor.isValid() && (direction.x != 0.0 || direction.y != 0.0);
}

} // namespace G_moves
