#pragma once

// Objects made in a document as the view and the commands make them: each
// one ends with documentChanged(), which closes the undo step as a user's
// action does and tells the views to redraw.
#include "document/zirkdocument.h"

#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

// A free point at (x, y).
inline G_ref* freePoint(ZirkDocument& doc, double x, double y)
{
    G_ref* r = doc.createRef(G_POINT, G_POINT_FREE, {});
    static_cast<G_pointObject*>(r->object)->point = G_point(x, y);
    r->update();
    emit doc.documentChanged();
    return r;
}

inline G_ref* make(ZirkDocument& doc, int type, int kind, const G_refs& parents)
{
    G_ref* r = doc.createRef(type, kind, parents);
    emit doc.documentChanged();
    return r;
}
