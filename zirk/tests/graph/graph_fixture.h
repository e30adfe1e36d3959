#pragma once

#include "tests/support/graph.h"
#include "tests/support/warningcatcher.h"

#include "graph/g_object.h"

#include <QString>
#include <QStringList>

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
