// The selection on its own: the flag on each node follows the list, and a
// node that leaves takes every choice it is part of with it.
#include "tests/document/docfixture.h"

#include "document/zirkselection.h"

#include <gtest/gtest.h>

namespace {

// Nodes of a document; the selection under test is a separate one.
struct Nodes
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    G_ref* b = addPoint(doc, 10, 0);
    G_ref* c = addPoint(doc, 0, 10);

    void expectFlags(const ZirkSelection& s) const
    {
        for (const G_ref* r : {a, b, c})
            EXPECT_EQ(r->selected, s.refs().contains(r));
    }
};

TEST(Selection, FlagsFollowTheListInSelectionOrder)
{
    Nodes n;
    ZirkSelection s;
    s.add(n.b);
    s.add(n.a);
    s.add(n.b);
    EXPECT_TRUE(sameRefs(s.refs(), G_refs({n.b, n.a})));
    n.expectFlags(s);
    s.remove(n.b);
    EXPECT_TRUE(sameRefs(s.refs(), G_refs({n.a})));
    n.expectFlags(s);
    s.selectOnly({n.c, n.b});
    EXPECT_TRUE(sameRefs(s.refs(), G_refs({n.c, n.b})));
    n.expectFlags(s);
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    n.expectFlags(s);
}

TEST(Selection, ForgettingANodeDropsItAndEveryChoiceHoldingIt)
{
    Nodes n;
    ZirkSelection s;
    s.selectOnly({n.a, n.c});
    s.chooseVector({n.a, n.b});
    s.chooseCenter({n.c});
    s.chooseAngle({n.b, n.a, n.c});
    s.forget(n.a);
    EXPECT_TRUE(sameRefs(s.refs(), G_refs({n.c})));
    n.expectFlags(s);
    EXPECT_TRUE(s.chosenVector().isEmpty());
    EXPECT_TRUE(s.chosenAngle().isEmpty());
    EXPECT_TRUE(sameRefs(s.chosenCenter(), G_refs({n.c})));
    EXPECT_TRUE(s.hasChosen());
}

} // namespace
