/*
 * Undo records for hiding and showing, label text, redefining a point, dragging objects and
 * dragging labels. Each undo() first asks the object's document, when it has one, to record a new
 * record of the current state, so that the undo can itself be undone. Only then does it restore
 * the saved state. The records that move or redefine objects then recompute everything that
 * depends on the moved refs, in topological order.
 */
#include "document/zirkundo.h"

#include "graph/g_document.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

void ZirkUndoVisibility::undo()
{
    // Flipping is its own inverse, so the new record needs only the ref.
    if (ref->doc)
        ref->doc->record(new ZirkUndoVisibility(ref));
    ref->visible = !ref->visible;
}

void ZirkUndoLabelText::undo()
{
    // The current text is saved before the old one is put back.
    if (ref->doc)
        ref->doc->record(new ZirkUndoLabelText(ref, ref->label.text()));
    ref->label.setFormulaText(text);
}

ZirkUndoReconstrain::ZirkUndoReconstrain(G_ref* ref)
    : G_undoRecord(ref), kind(ref->kind), parents(ref->parents), position(0, 0), param(0)
{
    // Only point objects have a place and a parameter; for any other object position stays (0, 0)
    // and param 0.
    if (auto* p = dynamic_cast<G_pointObject*>(ref->object)) {
        position = p->point;
        param = p->param;
    }
}

void ZirkUndoReconstrain::undo()
{
    if (ref->doc)
        ref->doc->record(new ZirkUndoReconstrain(ref));
    // The saved place is restored after the redefinition: a free point gets its position, a point
    // on a curve its parameter, and other kinds neither.
    ref->reconstrain(kind, parents, false);
    if (auto* p = dynamic_cast<G_pointObject*>(ref->object)) {
        if (kind == G_POINT_FREE)
            p->point = position;
        else if (kind == G_POINT_ON_CURVE)
            p->param = param;
    }
    G_refs dependants;
    // Sorting from ref gathers what depends on it in order, so updateAll recomputes parents before
    // children.
    dependants.topologicalSort(G_refs{ref});
    dependants.updateAll();
}

ZirkUndoPlacement::ZirkUndoPlacement(const G_refs& refs) : G_undoRecord(refs.first())
{
    places.reserve(size_t(refs.count()));
    for (G_ref* r : refs) {
        // Objects that are neither points nor value objects are left out; a value object keeps its
        // position in point and 0 as param.
        if (auto* p = dynamic_cast<G_pointObject*>(r->object))
            places.push_back({r, p->point, p->param});
        else if (auto* v = dynamic_cast<G_valueObject*>(r->object))
            places.push_back({r, v->position, 0});
    }
}

void ZirkUndoPlacement::restore() const
{
    G_refs moved;
    for (const Place& place : places) {
        // Each object is restored by the same type test its place was recorded with.
        if (auto* p = dynamic_cast<G_pointObject*>(place.ref->object)) {
            p->point = place.point;
            p->param = place.param;
        } else if (auto* v = dynamic_cast<G_valueObject*>(place.ref->object)) {
            v->position = place.point;
        }
        moved.appendPlain(place.ref);
    }
    G_refs dependants;
    dependants.topologicalSort(moved);
    dependants.updateAll();
}

bool ZirkUndoPlacement::changed() const
{
    for (const Place& place : places) {
        if (auto* p = dynamic_cast<G_pointObject*>(place.ref->object)) {
            // Exact comparison, so a drag that ended where it began reads as unchanged.
            if (!(p->point == place.point) || !(p->param == place.param))
                return true;
        } else if (auto* v = dynamic_cast<G_valueObject*>(place.ref->object)) {
            if (!(v->position == place.point))
                return true;
        }
    }
    return false;
}

void ZirkUndoPlacement::undo()
{
    if (ref->doc) {
        G_refs refs;
        for (const Place& place : places)
            refs.appendPlain(place.ref);
        // The constructor takes refs.first(), so no record is made when no place was kept.
        if (!refs.isEmpty())
            ref->doc->record(new ZirkUndoPlacement(refs));
    }
    restore();
}

ZirkUndoLabelPlace::ZirkUndoLabelPlace(G_ref* ref)
    : G_undoRecord(ref), offset(ref->label.offset), param(ref->label.param)
{
}

void ZirkUndoLabelPlace::restore() const
{
    ref->label.offset = offset;
    ref->label.param = param;
}

bool ZirkUndoLabelPlace::changed() const
{
    // True when the label's offset or its parameter differs from what was recorded.
    return !(ref->label.offset == offset) || !(ref->label.param == param);
}

void ZirkUndoLabelPlace::undo()
{
    if (ref->doc)
        ref->doc->record(new ZirkUndoLabelPlace(ref));
    restore();
}
