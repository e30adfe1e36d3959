// What the mouse in a view asks of the document: labels under a position,
// which hit a click acts on, points made with the right button, label moves
// and the calculate editor's result.
#include "document/zirkdocument.h"

#include "document/zirkanimator.h"
#include "document/zirkpainting.h"
#include "graph/g_hittest.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

namespace {

// How far in pixels any lookup of a position reaches (points 6, curves 5),
// with room for the rounding of the mapping.
constexpr double kReach = 8;

bool hittable(const G_ref* r)
{
    return r->exists && r->visible && !r->deleted && r->object;
}

} // namespace

G_refs ZirkDocument::refsNear(const QPoint& position, const ZirkTransform& transform, bool withLabels) const
{
    // The mapping moves and scales shapes alike in both directions, so a
    // shape is near in the view exactly when it is near in document units:
    // only those few need mapping, not the whole sketch. Value texts are laid
    // out in pixels and labels sit at pixel offsets, so those stay in.
    const G_point at = zirkToWorld(transform, G_point(position.x(), position.y()));
    const double reach = kReach / transform.zoom;
    const double reach2 = reach * reach;
    G_refs result;
    for (G_ref* r : allRefs) {
        if (!hittable(r))
            continue;
        bool keep = withLabels && r->labelVisible && (r->type & (G_POINT | G_CURVE));
        if (!keep && r->object->geometry())
            keep = (r->object->getNearestPoint(at) - at).squaredLength() <= reach2;
        else if (!keep)
            keep = true;
        if (keep)
            result.appendPlain(r);
    }
    return result;
}

G_refs ZirkDocument::labelsAt(const QPoint& position, const ZirkTransform& transform)
{
    G_refs labelled;
    for (G_ref* r : allRefs) {
        if (hittable(r) && r->labelVisible && (r->type & (G_POINT | G_CURVE)))
            labelled.appendPlain(r);
    }
    ZirkMappedToView mapped(labelled, transform);
    return G_labelsAt(labelled, G_point(position.x(), position.y()));
}

void ZirkDocument::lookAt(const QPoint& position, const ZirkTransform& transform, G_refs* objects,
                          G_refs* labels)
{
    const G_refs near = refsNear(position, transform, labels != nullptr);
    ZirkMappedToView mapped(near, transform);
    const G_point at(position.x(), position.y());
    if (objects)
        *objects = G_objectsAt(near, at, true);
    if (labels)
        *labels = G_labelsAt(near, at);
}

G_ref* ZirkDocument::chooseHit(const G_refs& hits, bool shift)
{
    const int n = hits.count();
    if (n == 0)
        return nullptr;
    int firstSelected = -1;
    int firstUnselected = -1;
    for (int i = 0; i < n; ++i) {
        if (hits.at(i)->selected) {
            if (firstSelected < 0)
                firstSelected = i;
        } else if (firstUnselected < 0) {
            firstUnselected = i;
        }
    }
    if (firstUnselected < 0)
        return shift ? hits.at(0) : nullptr;
    if (shift) {
        if (hits.at(0)->selected)
            return hits.at(firstUnselected);
        return firstSelected >= 0 ? hits.at(firstSelected) : hits.at(0);
    }
    if (firstSelected < 0 || firstSelected == n - 1)
        return hits.at(0);
    for (int i = firstSelected; i < n; ++i) {
        if (!hits.at(i)->selected)
            return hits.at(i);
    }
    return hits.at(0);
}

G_ref* ZirkDocument::createPointAt(const QPoint& position, const ZirkTransform& transform)
{
    const G_refs hits = objectsAt(position, transform, true);
    if (hits.count() > 2)
        return nullptr;
    for (const G_ref* h : hits) {
        if (!(h->type & G_CURVE))
            return nullptr;
    }
    const G_point press(position.x(), position.y());
    G_ref* made = nullptr;
    if (hits.count() == 2) {
        const G_curve* a = hits.at(0)->object->getCurveRef();
        const G_curve* b = hits.at(1)->object->getCurveRef();
        const int which = a && b ? zirkIntersectionNear(*a, *b, press, transform) : -1;
        if (which < 0)
            return nullptr;
        made = createRef(G_POINT, which == 0 ? G_POINT_INTERSECTION1 : G_POINT_INTERSECTION2,
                         G_refs{hits.at(0), hits.at(1)});
        if (!made)
            return nullptr;
    } else if (hits.count() == 1) {
        made = createRef(G_POINT, G_POINT_ON_CURVE, G_refs{hits.at(0)});
        if (!made)
            return nullptr;
        if (auto* p = dynamic_cast<G_pointObject*>(made->object)) {
            p->point = zirkToWorld(transform, press);
            p->param = G_INVALID_COORD; // placed by the update, nearest the press
        }
    } else {
        made = createRef(G_POINT, G_POINT_FREE, G_refs{});
        if (!made)
            return nullptr;
        if (auto* p = dynamic_cast<G_pointObject*>(made->object))
            p->point = zirkToWorld(transform, press);
    }
    made->update();
    mSelection.add(made);
    return made;
}

void ZirkDocument::moveLabel(G_ref* ref, const G_point& centre, const ZirkTransform& transform)
{
    if (!ref || ref->deleted || !ref->object)
        return;
    {
        ZirkMappedToView mapped(G_refs{ref}, transform);
        ref->label.setPosition(centre);
    }
    setModified(true);
    commit();
}

bool ZirkDocument::editCalculation(G_ref* calculation, const QString& formula, const G_refs& parents)
{
    if (!calculation || calculation->deleted || calculation->type != G_CALCULATE)
        return false;
    auto* calc = dynamic_cast<G_calculateObject*>(calculation->object);
    if (!calc)
        return false;
    zirkStopAnimations(this);
    // A parent defined from the calculation would close a cycle.
    G_refs below;
    below.topologicalSort(G_refs{calculation});
    for (G_ref* p : parents) {
        if (below.contains(p))
            return false;
    }
    if (parents == calculation->parents && formula == calc->formula())
        return true;
    calc->setFormula(parents, formula);
    sortRefs();
    G_refs dependants;
    dependants.topologicalSort(G_refs{calculation});
    dependants.updateAll();
    setModified(true);
    emit documentChanged();
    return true;
}
