#pragma once

#include "geometry/primitives.h"

#include <QRect>

#include <cstddef>

class QDataStream;
class QPainter;
class G_ref;

// What a node owns: the current geometry or value of one object. Every object
// knows its node, through which it reads parents, kind and flags and clears
// exists when its result is undefined.
class G_object
{
public:
    explicit G_object(G_ref* ref) : ref(ref) { }
    virtual ~G_object() = default;
    G_object(const G_object&) = delete;
    G_object& operator=(const G_object&) = delete;

    // Objects come from pools of slots of their size, handed out in the
    // order objects are made, so that a drag over thousands of objects reads
    // neighbouring memory instead of places scattered among the nodes.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // Draws the geometry with the node's style and selection.
    virtual void draw(QPainter& painter, const G_paintSettings& settings);
    virtual G_point getNearestPoint(const G_point& p) const;
    virtual void translate(const G_point& vector);
    // The rectangle used to cull and fit; empty by default.
    virtual QRect getExtents() const { return QRect(); }
    // The rectangle hit testing and label placement use.
    virtual QRect getBoundingRect() const { return getExtents(); }
    // Whether the object passes through r (false without geometry).
    virtual bool inRect(const QRect& r) const;
    virtual void save(QDataStream& stream) const;
    virtual void load(QDataStream& stream);
    // Moves by shift, then scales about the origin by factor; the document
    // uses it to draw into a zoomed or panned view and back.
    virtual void shiftAndScale(const G_point& shift, double factor);

    virtual G_geometry* geometry() { return nullptr; }
    const G_geometry* geometry() const { return const_cast<G_object*>(this)->geometry(); }
    virtual const G_straight* getStraightRef() const;
    virtual const G_curve* getCurveRef() const;
    virtual const G_filled* getFilledRef() const;

    virtual G_point getPoint() const { return G_point(0, 0); }
    virtual G_line getLine() const { return G_line(); }
    virtual G_ray getRay() const { return G_ray(); }
    virtual G_segment getSegment() const { return G_segment(); }
    virtual G_circle getCircle() const { return G_circle(); }
    virtual G_arc getArc() const { return G_arc(); }
    virtual G_locus getLocus() const { return G_locus(); }
    virtual double getValue() const { return 0.0; }

    // Recomputes from the parents; clears the node's exists when the result
    // is undefined.
    virtual void update() { }
    // Value objects: computes the value only (no text layout).
    virtual void calculate() { }
    // Value objects: rebuilds the text naming the inputs.
    virtual void getDescription() { }

    G_ref* ref;
};
