/*
 * Control-drag that redefines a point by whatever it is dropped on. begin snapshots the point's
 * definition into an undo record, frees the point where it stands and collects everything built
 * from it. moveBy then moves the point and updates those dependants. target reads the hits under
 * the point's current spot, leaving out the point and its dependants, and turns them into a merge,
 * an intersection, a point on a curve or a free point. drop applies that choice and hands the
 * record to the document only when the definition changed, while cancel restores the snapshot;
 * both end in finish.
 */
#include "document/zirkreconstrain.h"

#include "document/zirkanimator.h"
#include "document/zirkconstruction.h"
#include "document/zirkpainting.h"
#include "document/zirkundo.h"
#include "formula/kformula.h"
#include "geometry/paint.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include <QCoreApplication>

namespace {

QString nameOf(const G_ref* r)
{
    return KFormula::formulaToReader(r->label.text());
}

// The definition the point has now differs from the one in the record.
bool differs(const G_ref* point, const ZirkUndoReconstrain* record)
{
    return point->kind != record->kind || point->parents != record->parents;
}

} // namespace

ZirkReconstrainDrag::~ZirkReconstrainDrag()
{
    // Deletes a record still held; finish and drop set mRecord to null once the record is deleted
    // or handed to the document.
    delete mRecord;
}

bool ZirkReconstrainDrag::begin(ZirkDocument* doc, G_ref* point)
{
    if (active() || !doc || !point || point->type != G_POINT || point->deleted || !point->object
        || !doc->canReconstrain(point))
        return false;
    zirkStopAnimations(doc);
    mDoc = doc;
    mPoint = point;
    mMoved = false;
    // Taken before the point is freed, so cancel and the undo step get back its old kind, parents,
    // position and parameter.
    mRecord = new ZirkUndoReconstrain(point);
    // Detached where it stands: a free point keeps its current position.
    if (auto* p = dynamic_cast<G_pointObject*>(point->object)) {
        const G_point here = p->point;
        point->reconstrain(G_POINT_FREE, G_refs{}, false);
        p->point = here;
    }
    point->update();
    // Collected once, at the start, and reused by moveBy, by target to rule out cycles, and by
    // cancel and drop.
    mDependants.topologicalSort(G_refs{point});
    doc->selection().clear();
    doc->selection().add(point);
    emit doc->documentChanged();
    return true;
}

void ZirkReconstrainDrag::moveBy(const G_point& worldDelta)
{
    if (!active() || !mDoc)
        return;
    // A zero move returns before mMoved is set, so a press with no real motion still counts as
    // unmoved in drop.
    if (worldDelta.x == 0 && worldDelta.y == 0)
        return;
    mMoved = true;
    mPoint->object->translate(worldDelta);
    mDependants.updateAll();
    mDoc->setModified(true);
    emit mDoc->documentChanged();
}

ZirkReconstrainDrag::Target ZirkReconstrainDrag::target(const ZirkTransform& transform) const
{
    Target result;
    if (!active() || !mDoc)
        return result;
    const G_point at = zirkToWidget(transform, mPoint->object->getPoint());
    // A position that cannot be mapped leaves the default result, shown as "to be free".
    if (!at.isValid())
        return result;
    const G_refs hits = mDoc->objectsAt(QPoint(G_rnd(at.x), G_rnd(at.y)), transform, false);
    G_refs t;
    for (G_ref* h : hits) {
        // Neither the point itself nor anything built from it can define it.
        if (h != mPoint && !mDependants.contains(h))
            t.appendPlain(h);
    }
    if (t.isEmpty())
        return result;
    // A point first in the remaining hits wins over anything else hit, and the dragged point
    // merges into it.
    if (t.at(0)->type == G_POINT) {
        result.kind = Target::Merge;
        result.parents = G_refs{t.at(0)};
        return result;
    }
    // Two curves give an intersection only when zirkIntersectionNear picks branch 0 or 1;
    // otherwise the default result stands, without falling back to one of the curves.
    if (t.count() == 2 && (t.at(0)->type & G_CURVE) && (t.at(1)->type & G_CURVE)) {
        const G_curve* a = t.at(0)->object->getCurveRef();
        const G_curve* b = t.at(1)->object->getCurveRef();
        const int which = a && b ? zirkIntersectionNear(*a, *b, at, transform) : -1;
        if (which >= 0) {
            result.kind = which == 0 ? Target::Intersection1 : Target::Intersection2;
            result.parents = G_refs{t.at(0), t.at(1)};
        }
        return result;
    }
    // One curve alone gives a point on it; any other mix, such as three curves or a curve and a
    // value, leaves the default.
    if (t.count() == 1 && (t.at(0)->type & G_CURVE)) {
        result.kind = Target::OnCurve;
        result.parents = G_refs{t.at(0)};
    }
    return result;
}

QString ZirkReconstrainDrag::statusText(const ZirkTransform& transform) const
{
    if (!active())
        return QString();
    const Target t = target(transform);
    const QString type = G_ref::typeName(mPoint->type);
    const QString name = nameOf(mPoint);
    switch (t.kind) {
    case Target::Merge:
    case Target::OnCurve:
        //: The point being dragged, then what it will be attached to, e.g. "Reconstrain Point A to Circle
        //: c_1"
        return QCoreApplication::translate("ZirkView", "Reconstrain %1 %2 to %3 %4")
            .arg(type, name, G_ref::typeName(t.parents.at(0)->type), nameOf(t.parents.at(0)));
    case Target::Intersection1:
    case Target::Intersection2:
        return QCoreApplication::translate("ZirkView",
                                           "Reconstrain %1 %2 to the intersection of %3 %4 and %5 %6")
            .arg(type, name, G_ref::typeName(t.parents.at(0)->type), nameOf(t.parents.at(0)),
                 G_ref::typeName(t.parents.at(1)->type), nameOf(t.parents.at(1)));
    case Target::Free:
        break;
    }
    return QCoreApplication::translate("ZirkView", "Reconstrain %1 %2 to be free").arg(type, name);
}

void ZirkReconstrainDrag::cancel()
{
    if (!active())
        return;
    if (mDoc) {
        // Puts back the old kind and parents first, then the saved position and parameter, then
        // updates the dependants against the restored point.
        mRecord->ref->reconstrain(mRecord->kind, mRecord->parents, true);
        if (auto* p = dynamic_cast<G_pointObject*>(mPoint->object)) {
            p->point = mRecord->position;
            p->param = mRecord->param;
        }
        mDependants.updateAll();
        emit mDoc->documentChanged();
    }
    finish();
}

void ZirkReconstrainDrag::finish()
{
    delete mRecord;
    mRecord = nullptr;
    mPoint = nullptr;
    mDependants.clear();
    mMoved = false;
}

void ZirkReconstrainDrag::drop(const ZirkTransform& transform)
{
    if (!active())
        return;
    if (!mDoc) {
        finish();
        return;
    }
    // A Control-click that never moved keeps the point as it was: dropping
    // it where it lay would redefine it by whatever it lies on (a midpoint
    // would become a point on its segment).
    if (!mMoved) {
        cancel();
        return;
    }
    ZirkDocument* doc = mDoc;
    G_ref* point = mPoint;
    const Target t = target(transform);

    // Each child of the dragged point is reattached to the point it merges into. The children list
    // is copied because reconstrain changes it. done records each child once, and every parent
    // slot equal to the point is replaced, so a child listing it twice gets the target twice.
    if (t.kind == Target::Merge) {
        G_ref* into = t.parents.at(0);
        // Recursion objects list the givens in order; losing a given takes
        // them away, as deleting it does.
        if (point->given && doc->isConstruction()) {
            auto* c = static_cast<ZirkConstruction*>(doc);
            const G_refs loops = c->loops;
            for (G_ref* loop : loops) {
                if (!loop->deleted && loop->children.isEmpty())
                    loop->remove();
            }
        }
        const G_refs children = point->children;
        G_refs done;
        for (G_ref* child : children) {
            if (child->deleted || done.contains(child))
                continue;
            done.append(child);
            doc->record(new ZirkUndoReconstrain(child));
            G_refs parents;
            for (G_ref* p : child->parents)
                parents.appendPlain(p == point ? into : p);
            child->reconstrain(child->kind, parents, false);
        }
        if (differs(point, mRecord)) {
            doc->record(mRecord);
        } else {
            // Free before: undoing the removal brings it back where it was.
            if (auto* p = dynamic_cast<G_pointObject*>(point->object))
                p->point = mRecord->position;
            delete mRecord;
        }
        mRecord = nullptr;
        // Dependants are updated before the point goes; the whole document is then re-sorted and
        // updated in dependency order, since the children now hang from another point.
        mDependants.updateAll();
        point->remove();
        doc->sortRefs();
        G_refs all;
        all.topologicalSort(doc->allRefs);
        all.updateAll();
        finish();
        doc->setModified(true);
        emit doc->documentChanged();
        return;
    }

    auto* p = dynamic_cast<G_pointObject*>(point->object);
    switch (t.kind) {
    case Target::Intersection1:
    case Target::Intersection2:
        point->reconstrain(t.kind == Target::Intersection1 ? G_POINT_INTERSECTION1 : G_POINT_INTERSECTION2,
                           t.parents, true);
        break;
    case Target::OnCurve:
        point->reconstrain(G_POINT_ON_CURVE, t.parents, true);
        // An invalid parameter lets the next update place the point on the curve nearest where it
        // lies.
        if (p)
            p->param = G_INVALID_COORD;
        break;
    default:
        break;
    }
    mDependants.updateAll();
    // The record is kept only when kind or parents changed since begin; otherwise finish deletes
    // it, so a point on a circle dropped back onto that circle adds no undo step.
    if (differs(point, mRecord)) {
        doc->record(mRecord);
        mRecord = nullptr;
    }
    finish();
    doc->setModified(true);
    // After the record, so that it closes this step's undo group.
    emit doc->documentChanged();
}
