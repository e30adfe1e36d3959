// Where new value objects appear.
#include "document/zirkdocument.h"

#include "graph/g_object.h"
#include "graph/g_ref.h"

#include <cstdlib>

G_point ZirkDocument::placementNear(G_ref* ref) const
{
    G_point centre(0, 0);
    if (ref && ref->object)
        centre = ref->object->getNearestPoint(G_point(0, 0));
    const int dy = std::rand() % 200 - 100;
    const int dx = std::rand() % 200 - 100;
    return centre + G_point(dx, dy);
}
