#include "graph/g_label.h"

#include "graph/g_object.h"
#include "graph/g_ref.h"

#include <QDataStream>

G_point G_label::anchor() const
{
    if (!owner || !owner->exists || !owner->object)
        return G_point::invalid();
    if (owner->type == G_POINT)
        return owner->object->getPoint();
    if (owner->type & G_CURVE) {
        if (const G_curve* curve = owner->object->getCurveRef())
            return curve->getPointOnCurve(param);
    }
    return G_point::invalid();
}

void G_label::save(QDataStream& stream) const
{
    stream << mText << float(offset.x) << float(offset.y);
    if (owner && (owner->type & G_CURVE))
        stream << param;
}

void G_label::load(QDataStream& stream)
{
    float x = 0, y = 0;
    stream >> mText >> x >> y;
    offset = G_point(x, y);
    if (owner && (owner->type & G_CURVE))
        stream >> param;
}
