#pragma once

#include "graph/g_object.h"

// A point: free, on a curve, an intersection, a midpoint, an end or a centre,
// or the image of another point.
class G_pointObject : public G_object
{
public:
    using G_object::G_object;

    G_geometry* geometry() override { return &point; }
    G_point getPoint() const override { return point; }
    G_point getNearestPoint(const G_point&) const override { return point; }
    QRect getExtents() const override { return point.getExtents(); }
    // Moves the point; a point on a curve forgets its parameter, so that the
    // next update snaps it to the curve point nearest the new position.
    void translate(const G_point& vector) override;
    void update() override;
    // Free point: x, y as 32-bit floats; point on a curve: param as a double.
    void save(QDataStream& stream) const override;
    void load(QDataStream& stream) override;

    G_point point;
    // Curve parameter of a point on a curve; G_INVALID_COORD means not yet
    // placed: the next update projects the stored position onto the curve.
    double param = G_INVALID_COORD;
};
