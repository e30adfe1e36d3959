#include "graph/g_object.h"

#include "geometry/drawstyle.h"
#include "graph/g_ref.h"

void G_object::draw(QPainter& painter, const G_paintSettings& settings)
{
    if (const G_geometry* g = geometry())
        g->draw(painter, *ref->drawstyle, ref->selected, settings);
}

bool G_object::inRect(const QRect& r) const
{
    const G_geometry* g = geometry();
    return g && g->inRect(r);
}

G_point G_object::getNearestPoint(const G_point& p) const
{
    const G_geometry* g = geometry();
    return g ? g->getNearestPoint(p) : p;
}

void G_object::translate(const G_point& vector)
{
    if (G_geometry* g = geometry())
        g->translate(vector);
}

void G_object::save(QDataStream&) const
{
}

void G_object::load(QDataStream&)
{
}

void G_object::shiftAndScale(const G_point& shift, double factor)
{
    if (G_geometry* g = geometry()) {
        g->translate(shift);
        g->scale(G_point(0, 0), factor);
    }
}

const G_straight* G_object::getStraightRef() const
{
    return dynamic_cast<const G_straight*>(geometry());
}

const G_curve* G_object::getCurveRef() const
{
    return dynamic_cast<const G_curve*>(geometry());
}

const G_filled* G_object::getFilledRef() const
{
    return dynamic_cast<const G_filled*>(geometry());
}
