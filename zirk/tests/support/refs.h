#pragma once

// Objects made in a document.
//
//   freePoint(doc, x, y)                 a free point at (x, y), as a user's action
//   make(doc, type, kind, parents)       any object from parents, as a user's action
//   addPoint(doc, x, y)                  a free point, as one part of a larger change
//   addValue(doc, type, kind, parents, x, y)
//                                        a value object (measurement, calculation)
//                                        with its text placed near (x, y), likewise
//   DocumentRefs{doc}                    point(x, y) and make(type, kind, parents)
//                                        with addPoint and createRef, the shape of a
//                                        Graph (graph.h), for builders that serve both
//
// A user's action ends with documentChanged(), which closes the undo step
// and tells the views to redraw, as the view and the commands do. The parts
// of a larger change do not: the builder finishes the change once (or
// clears the undo), which keeps large sketches quick to build.
#include "document/zirkdocument.h"

#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

inline G_ref* addPoint(ZirkDocument& doc, double x, double y)
{
    G_ref* r = doc.createRef(G_POINT, G_POINT_FREE, {});
    static_cast<G_pointObject*>(r->object)->point = G_point(x, y);
    r->update();
    return r;
}

inline G_ref* addValue(ZirkDocument& doc, int type, int kind, const G_refs& parents, double x, double y)
{
    G_ref* r = doc.createRef(type, kind, parents);
    auto* v = static_cast<G_valueObject*>(r->object);
    v->translate(G_point(x, y) - v->position);
    r->update();
    return r;
}

inline G_ref* freePoint(ZirkDocument& doc, double x, double y)
{
    G_ref* r = addPoint(doc, x, y);
    emit doc.documentChanged();
    return r;
}

inline G_ref* make(ZirkDocument& doc, int type, int kind, const G_refs& parents)
{
    G_ref* r = doc.createRef(type, kind, parents);
    emit doc.documentChanged();
    return r;
}

struct DocumentRefs
{
    ZirkDocument& doc;
    G_ref* point(double x, double y) { return addPoint(doc, x, y); }
    G_ref* make(int type, int kind, const G_refs& parents) { return doc.createRef(type, kind, parents); }
};
