#pragma once

#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include "tests/support/warningcatcher.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Nodes without a document, owned by the fixture.
class Graph
{
public:
    G_ref* make(int type, int kind, const G_refs& parents = {})
    {
        nodes.push_back(std::make_unique<G_ref>());
        G_ref* r = nodes.back().get();
        r->create(type, kind, parents, nullptr, false);
        return r;
    }
    G_ref* point(double x, double y)
    {
        nodes.push_back(std::make_unique<G_ref>());
        G_ref* r = nodes.back().get();
        r->type = G_POINT;
        r->kind = G_POINT_FREE;
        r->createObject();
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
};

// A value object with a value set by the test: stands in for measurements
// and calculations, which plug into the graph the same way.
class FixedValue : public G_object
{
public:
    using G_object::G_object;
    double getValue() const override { return value; }
    void calculate() override { ++calculations; }
    void update() override { ++updates; }
    double value = 0;
    int calculations = 0;
    int updates = 0;

    static void install()
    {
        G_ref::setObjectMaker(G_MEASURE, [](G_ref* r) -> G_object* { return new FixedValue(r); });
    }
    static FixedValue* of(G_ref* r) { return static_cast<FixedValue*>(r->object); }
};
