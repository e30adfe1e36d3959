// Where new value objects appear, and the geometric lookups the view asks
// the document for.
#include "document/zirkdocument.h"

#include "document/zirkpainting.h"

#include "graph/g_assert.h"
#include "graph/g_hittest.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include <cstdlib>
#include <vector>

G_point ZirkDocument::placementNear(G_ref* ref) const
{
    G_point centre(0, 0);
    if (ref && ref->object) {
        const QRect e = ref->object->getExtents();
        if (ref->type == G_LINE || !e.isValid()) {
            // A line is unbounded: take the point it is defined through.
            centre = ref->type == G_LINE ? ref->object->getLine().point
                                         : ref->object->getNearestPoint(G_point(0, 0));
        } else {
            centre = G_point((e.left() + e.right()) / 2.0, (e.top() + e.bottom()) / 2.0);
        }
    }
    // The y offset is drawn first.
    const int dy = std::rand() % 200 - 100;
    const int dx = std::rand() % 200 - 100;
    return centre + G_point(dx, dy);
}


void ZirkDocument::selectInRect(const QRect& rect, const ZirkTransform& transform)
{
    G_refs inside;
    {
        ZirkMappedToView mapped(allRefs, transform);
        inside = G_objectsInRect(allRefs, rect);
    }
    for (G_ref* r : inside) {
        if (!r->selected)
            addSelection(r);
    }
}

G_refs ZirkDocument::objectsAt(const QPoint& position, const ZirkTransform& transform,
                               bool pointsOnly)
{
    ZirkMappedToView mapped(allRefs, transform);
    return G_objectsAt(allRefs, G_point(position.x(), position.y()), pointsOnly);
}

QRect ZirkDocument::boundingRect() const
{
    return G_extentsOf(allRefs);
}

G_ref* ZirkDocument::createCalculation(const QString& formula, const G_refs& parents)
{
    if (!canMeasureCalculate()) {
        G_assertFailed("canMeasureCalculate()", "menu", __LINE__);
        return nullptr;
    }
    G_ref* calc = createRef(G_CALCULATE, 0, parents);
    if (!calc)
        return nullptr;
    if (auto* c = dynamic_cast<G_calculateObject*>(calc->object))
        c->setFormula(parents, formula);
    const int y = std::rand() % 200 + 100;
    const int x = std::rand() % 300 + 100;
    calc->object->translate(G_point(x, y));
    selectOnly(G_refs{calc});
    emit documentChanged();
    return calc;
}
