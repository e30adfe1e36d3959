#pragma once

// Objects without a document, for tests and benchmarks of the object graph.
//
//   Graph g;
//   G_ref* a = g.point(x, y);                    // a free point at (x, y)
//   G_ref* s = g.make(type, kind, {a, b});       // any object from parents
//   Graph::pointObject(a)->point                 // the point object of a point
//   Graph::moveTo(a, x, y);                      // moved and propagated as a drag does
//   g.all                                        // every object, in the order made
//
// The graph owns what it makes; objects die with it.
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include <memory>
#include <vector>

class Graph
{
public:
    G_ref* make(int type, int kind, const G_refs& parents = {})
    {
        nodes.push_back(std::make_unique<G_ref>());
        G_ref* r = nodes.back().get();
        r->create(type, kind, parents, nullptr, false);
        all.appendPlain(r);
        return r;
    }
    G_ref* point(double x, double y)
    {
        G_ref* r = make(G_POINT, G_POINT_FREE);
        pointObject(r)->point = G_point(x, y);
        r->update();
        return r;
    }
    static G_pointObject* pointObject(G_ref* r) { return static_cast<G_pointObject*>(r->object); }
    // Moves a free point and propagates the change as a drag does.
    static void moveTo(G_ref* r, double x, double y)
    {
        pointObject(r)->point = G_point(x, y);
        G_refs list;
        list.topologicalSort(G_refs{r});
        list.updateAll();
    }

    std::vector<std::unique_ptr<G_ref>> nodes;
    G_refs all;
};
