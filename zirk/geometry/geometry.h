#pragma once

#include "geometry/types.h"

#include <QRect>

#include <memory>

class QPainter;
class G_drawstyle;
struct G_paintSettings;
class G_point;
class G_straight;

// Base of every primitive. Primitives are small copyable values; the virtual
// interface lets the object graph, measurement and loci treat them alike.
// Nothing here throws: undefined results are invalid values (see isValid).
class G_geometry
{
public:
    virtual ~G_geometry() = default;

    // One of the type bits of types.h.
    virtual int getType() const = 0;
    // A newly allocated copy of the same class.
    virtual std::unique_ptr<G_geometry> copy() const = 0;
    // Draws the shape with the style; `selected` adds the highlight of the
    // current selection display. See paint.h for the rules every shape keeps.
    virtual void draw(QPainter& painter, const G_drawstyle& style, bool selected,
                      const G_paintSettings& settings) const = 0;
    // The rectangle the drawn shape covers, in whole document units.
    virtual QRect getExtents() const = 0;
    // The point of the shape nearest to p (filled shapes: see each class).
    virtual G_point getNearestPoint(const G_point& p) const = 0;
    // Whether the shape passes through r (both edges inclusive).
    virtual bool inRect(const QRect& r) const = 0;

    virtual void translate(const G_point& vector) = 0;
    // Positive angles turn clockwise on screen (y axis points down).
    virtual void rotate(const G_point& centre, double angle) = 0;
    // Reflection in the whole supporting line of the mirror.
    virtual void reflect(const G_straight& mirror) = 0;
    // Dilation; a negative factor maps through the centre.
    virtual void scale(const G_point& centre, double factor) = 0;

    virtual bool isValid() const { return false; }

protected:
    G_geometry() = default;
    G_geometry(const G_geometry&) = default;
    G_geometry& operator=(const G_geometry&) = default;
};

// Segment, ray, line, circle and arc.
class G_curve : public G_geometry
{
public:
    // The point at parameter p in [0, 1].
    virtual G_point getPointOnCurve(double p) const = 0;
    // The parameter of a point on (or near) the curve.
    virtual double getCurveParam(const G_point& p) const = 0;
    // Intersection number `which` (0 or 1) with another curve; the invalid
    // point when there is none. Each unordered pair of classes is computed by
    // one of the two; the other hands the call over.
    virtual G_point getIntersection(const G_curve& other, int which) const = 0;

protected:
    G_curve() = default;
    G_curve(const G_curve&) = default;
    G_curve& operator=(const G_curve&) = default;
};

// Segment, ray and line.
class G_straight : public G_curve
{
public:
    // Unit vector along the straight.
    virtual G_point getDirection() const = 0;

protected:
    G_straight() = default;
    G_straight(const G_straight&) = default;
    G_straight& operator=(const G_straight&) = default;
};

// Polygon, circle interior, arc sector and arc segment.
class G_filled : public G_geometry
{
public:
    virtual double getArea() const = 0;

protected:
    G_filled() = default;
    G_filled(const G_filled&) = default;
    G_filled& operator=(const G_filled&) = default;
};
