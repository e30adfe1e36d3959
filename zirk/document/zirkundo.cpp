#include "document/zirkundo.h"

#include "graph/g_document.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

void ZirkUndoVisibility::undo()
{
    if (ref->doc)
        ref->doc->record(new ZirkUndoVisibility(ref));
    ref->visible = !ref->visible;
}

void ZirkUndoLabelText::undo()
{
    if (ref->doc)
        ref->doc->record(new ZirkUndoLabelText(ref, ref->label.text()));
    ref->label.setFormulaText(text);
}

ZirkUndoReconstrain::ZirkUndoReconstrain(G_ref* ref)
    : G_undoRecord(ref), kind(ref->kind), parents(ref->parents), position(0, 0), param(0)
{
    if (auto* p = dynamic_cast<G_pointObject*>(ref->object)) {
        position = p->point;
        param = p->param;
    }
}

void ZirkUndoReconstrain::undo()
{
    if (ref->doc)
        ref->doc->record(new ZirkUndoReconstrain(ref));
    ref->reconstrain(kind, parents, false);
    if (auto* p = dynamic_cast<G_pointObject*>(ref->object)) {
        if (kind == G_POINT_FREE)
            p->point = position;
        else if (kind == G_POINT_ON_CURVE)
            p->param = param;
    }
    G_refs dependants;
    dependants.topologicalSort(G_refs{ref});
    dependants.updateAll();
}
