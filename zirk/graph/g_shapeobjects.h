#pragma once

#include "graph/g_object.h"

// Objects holding one primitive that they recompute from their parents on
// every update. Each returns a copy of its primitive from the accessor of
// its type.
template<class Shape> class G_shapeObject : public G_object
{
public:
    using G_object::G_object;
    G_geometry* geometry() override { return &shape; }
    QRect getExtents() const override { return shape.getExtents(); }

    Shape shape;
};

template<class Shape> class G_curveShapeObject : public G_shapeObject<Shape>
{
public:
    using G_shapeObject<Shape>::G_shapeObject;
    const G_curve* getCurveRef() const override { return &this->shape; }
};

template<class Shape> class G_straightShapeObject : public G_curveShapeObject<Shape>
{
public:
    using G_curveShapeObject<Shape>::G_curveShapeObject;
    const G_straight* getStraightRef() const override { return &this->shape; }
};

template<class Shape> class G_filledShapeObject : public G_shapeObject<Shape>
{
public:
    using G_shapeObject<Shape>::G_shapeObject;
    const G_filled* getFilledRef() const override { return &this->shape; }
};

class G_segmentObject : public G_straightShapeObject<G_segment>
{
public:
    using G_straightShapeObject::G_straightShapeObject;
    G_segment getSegment() const override { return shape; }
    void update() override;
};

class G_rayObject : public G_straightShapeObject<G_ray>
{
public:
    using G_straightShapeObject::G_straightShapeObject;
    G_ray getRay() const override { return shape; }
    // A ray fits views by its start; hit testing uses the whole ray.
    QRect getExtents() const override { return shape.start.getExtents(); }
    QRect getBoundingRect() const override { return shape.getExtents(); }
    void update() override;
};

class G_lineObject : public G_straightShapeObject<G_line>
{
public:
    using G_straightShapeObject::G_straightShapeObject;
    G_line getLine() const override { return shape; }
    // Endless: nothing to fit a view to.
    QRect getExtents() const override { return QRect(); }
    QRect getBoundingRect() const override { return shape.getExtents(); }
    void update() override;
};

class G_circleObject : public G_curveShapeObject<G_circle>
{
public:
    using G_curveShapeObject::G_curveShapeObject;
    G_circle getCircle() const override { return shape; }
    void update() override;
};

class G_arcObject : public G_curveShapeObject<G_arc>
{
public:
    using G_curveShapeObject::G_curveShapeObject;
    G_arc getArc() const override { return shape; }
    void update() override;
};

class G_polygonObject : public G_filledShapeObject<G_polygon>
{
public:
    using G_filledShapeObject::G_filledShapeObject;
    void update() override;
};

class G_circleInteriorObject : public G_filledShapeObject<G_circleInterior>
{
public:
    using G_filledShapeObject::G_filledShapeObject;
    void update() override;
};

class G_arcSectorObject : public G_filledShapeObject<G_arcSector>
{
public:
    using G_filledShapeObject::G_filledShapeObject;
    void update() override;
};

class G_arcSegmentObject : public G_filledShapeObject<G_arcSegment>
{
public:
    using G_filledShapeObject::G_filledShapeObject;
    void update() override;
};

// A locus: the traced shapes of another object while a driving point runs
// along its curve (kind 4: driving point, traced object), or the image of
// another locus. A traced point gives the segments of its adaptively sampled
// path; any other traced object gives copies of its shape at evenly spaced
// positions of the driver. Sampling moves the driving point; afterwards the
// point and everything on the way to the traced object are as before.
class G_locusObject : public G_shapeObject<G_locus>
{
public:
    explicit G_locusObject(G_ref* ref) : G_shapeObject(ref) { }
    G_locus getLocus() const override { return shape; }
    QRect getExtents() const override { return QRect(); }
    QRect getBoundingRect() const override { return shape.getExtents(); }
    void update() override;
    // The sample count as a 32-bit integer.
    void save(QDataStream& stream) const override;
    void load(QDataStream& stream) override;

    int getSamples() const { return samples; }
    void setSamples(int n) { samples = n; }

    // The range the sample count is kept in when read from a file.
    static constexpr int minSamples = 15;
    static constexpr int maxSamples = 40000;

    int samples = 150;

private:
    void trace();
};
