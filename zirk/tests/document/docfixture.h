#pragma once

#include "document/zirkdocument.h"
#include "document/selectiongroup.h"
#include "document/zirkfile.h"

#include "formula/kformula.h"
#include "graph/g_drawstyle.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include "support/documentbytes.h"
#include "support/warningcatcher.h"

#include <algorithm>
#include <initializer_list>

// A free point at (x, y), made the way the view makes one.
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

inline void select(ZirkDocument& doc, std::initializer_list<G_ref*> refs)
{
    doc.clearSelection();
    for (G_ref* r : refs)
        doc.addSelection(r);
}

// Same nodes in the same order (also for two empty lists, which the list's
// own comparison hands to memcmp as null pointers).
inline bool sameRefs(const G_refs& a, const G_refs& b)
{
    return a.count() == b.count() && std::equal(a.begin(), a.end(), b.begin());
}

// A label's text in the notation the user types.
inline QString plainLabel(const G_ref* ref)
{
    return KFormula::formulaToPlain(ref->label.text());
}
