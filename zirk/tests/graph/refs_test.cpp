/*
 * Tests for G_refs, the list of nodes used for parents, children and update orders. The first part
 * covers appending with and without duplicates, equality of empty lists, removal of one entry, and
 * the hold protocol: while held, removals are only noted, and on release every occurrence of each
 * noted node goes in one pass; misuse is reported through assertion messages without stopping the
 * run. The second part covers topologicalSort: it takes the roots and everything below them, or,
 * given a target, only nodes that lead to it plus the roots, each node once and after any parent
 * of it in the list, with loop nodes last. A random test checks the sort against closures computed
 * here independently.
 */
#include "tests/graph/graph_fixture.h"

#include <gtest/gtest.h>

#include <QSet>

#include <random>

namespace {

// Copies the list into a std::vector so one EXPECT_EQ compares both order and content against a
// brace list.
std::vector<G_ref*> asVector(const G_refs& list)
{
    return std::vector<G_ref*>(list.begin(), list.end());
}

// append skips a node already in the list; appendPlain adds it again.
TEST(G_refs, AppendKeepsOneEntryAppendPlainKeepsAll)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_refs list;
    list.append(a);
    list.append(a);
    EXPECT_EQ(list.count(), 1);
    list.appendPlain(a);
    EXPECT_EQ(list.count(), 2);
}

// A list emptied by removal must equal one that never held a node, in either argument order.
TEST(G_refs, EqualityOfEmptyListsWhetherOrNotTheyEverHeldNodes)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_refs used;
    used.append(a);
    used.removeRef(a);
    const G_refs never;
    EXPECT_TRUE(used == never);
    EXPECT_TRUE(never == used);
    EXPECT_FALSE(G_refs({a}) == never);
    EXPECT_TRUE(G_refs({a}) == G_refs({a}));
}

// Without a hold, removeRef erases only the first match: {a, b, a} becomes {b, a}.
TEST(G_refs, RemoveRefErasesFirstOccurrenceOnly)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(1, 0);
    G_refs list{a, b, a};
    list.removeRef(a);
    EXPECT_EQ(asVector(list), (std::vector<G_ref*>{b, a}));
}

// While held, removals are only noted; on release each noted node loses every entry, and noting a
// twice has the same effect as once: {a, b, c, a, d, b} becomes {b, d, b}.
TEST(G_refs, HeldRemovalsApplyInOnePassAndRemoveEveryOccurrence)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(1, 0);
    G_ref* c = g.point(2, 0);
    G_ref* d = g.point(3, 0);
    G_refs list{a, b, c, a, d, b};
    list.holdRemovals();
    list.removeRef(a);
    list.removeRef(a);
    list.removeRef(c);
    // Nothing changes while holding.
    EXPECT_EQ(list.count(), 6);
    list.releaseRemovals();
    EXPECT_EQ(asVector(list), (std::vector<G_ref*>{b, d, b}));
    EXPECT_FALSE(list.holdingRemovals());
    // After release, removal is immediate again.
    list.removeRef(b);
    EXPECT_EQ(asVector(list), (std::vector<G_ref*>{d, b}));
}

// Each misuse, release without hold, a second hold, append while holding and destruction while
// holding, produces an assertion message and lets the run go on.
TEST(G_refs, ProtocolMisuseWarnsAndGoesOn)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    WarningCatcher w;
    {
        G_refs list;
        list.releaseRemovals();
        EXPECT_TRUE(w.sawAssert("mHoldingRemovals", "G_refs"));
        list.holdRemovals();
        w.messages.clear();
        list.holdRemovals();
        EXPECT_TRUE(w.sawAssert("!mHoldingRemovals", "G_refs"));
        w.messages.clear();
        list.append(a);
        EXPECT_TRUE(w.sawAssert("!mHoldingRemovals", "G_refs"));
        w.messages.clear();
        // Destroyed while holding.
    }
    EXPECT_TRUE(w.sawAssert("!mHoldingRemovals", "G_refs"));
}

// A copy takes the entries but not the hold state, and later removals from the original leave the
// copy alone.
TEST(G_refs, CopyTakesElementsButNotTheHold)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_refs list{a};
    G_refs copy(list);
    EXPECT_TRUE(copy == list);
    list.holdRemovals();
    list.removeRef(a);
    list.releaseRemovals();
    EXPECT_EQ(copy.count(), 1);
    EXPECT_FALSE(copy == list);
}

// A free point A with children B (a parent of T) and C (leads elsewhere).
TEST(TopologicalSort, TargetKeepsOnlyPathsToIt)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* q = g.point(5, 5);
    // b and c both hang off a, but only b leads to the target t.
    G_ref* b = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, q});
    G_ref* c = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, q});
    G_ref* t = g.make(G_POINT, G_POINT_MIDPOINT, {b});
    g.make(G_POINT, G_POINT_CENTRE, {c});

    G_refs list;
    list.topologicalSort(G_refs{a}, t);
    EXPECT_EQ(asVector(list), (std::vector<G_ref*>{a, b, t}));

    // Without a target, everything reachable; C's branch too.
    list.topologicalSort(G_refs{a});
    // a, b, c, t and c's centre; q is neither a root nor below a.
    EXPECT_EQ(list.count(), 5);
    EXPECT_FALSE(list.contains(q));
}

// A root that cannot reach the target is still taken, and still comes after
// another root it descends from.
TEST(TopologicalSort, RootsOffThePathKeepParentsFirst)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* q = g.point(5, 5);
    G_ref* t = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, q});
    G_ref* off = g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, q});
    G_refs list;
    list.topologicalSort(G_refs{a, off}, t);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.first(), a);
    EXPECT_TRUE(list.indexOf(t) > 0 && list.indexOf(off) > 0);
}

// Repeated roots and a parent's repeated child entries must still give each node once, with the
// polygon after both its vertices.
TEST(TopologicalSort, DuplicatesAppearOnce)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(3, 4);
    // A polygon naming a twice: a has two entries for it in children.
    G_ref* poly = g.make(G_POLYGON, G_POLYGON_VERTICES, {a, b, a});
    EXPECT_EQ(a->children.count(), 2);
    G_refs list;
    list.topologicalSort(G_refs{a, a, b, a});
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.last(), poly);
    // Sorting a list into itself.
    G_refs self{poly, b, a, poly};
    // The same list serves as roots and result, so the sort must read its roots before it
    // overwrites the list.
    self.topologicalSort(self);
    EXPECT_EQ(asVector(self).size(), 3u);
    EXPECT_EQ(self.last(), poly);
}

// The loop node is given first as a root, yet it is placed after every other node.
TEST(TopologicalSort, LoopNodesComeLast)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(1, 1);
    G_ref* loop = g.make(G_LOOP, 0, {a});
    G_ref* s = g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_refs list;
    list.topologicalSort(G_refs{loop, a});
    EXPECT_EQ(asVector(list), (std::vector<G_ref*>{a, s, loop}));
    EXPECT_FALSE(loop->visible);
}

// Random layered graphs: the result is exactly the reachable set (through
// nodes that lead to the target, when one is given), each node once, after
// every parent of it that is in the list.
TEST(TopologicalSort, RandomGraphsMatchAnIndependentClosure)
{
    // A fixed seed makes each round repeatable, so a failing round number can be rerun.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        Graph g;
        std::vector<G_ref*> nodes;
        const int n = 60;
        for (int i = 0; i < n; ++i) {
            G_refs parents;
            // Nodes 0 to 2 are free points; each later node picks one to three parents, possibly
            // repeated, among earlier nodes, so the graph has no cycles.
            if (i >= 3) {
                const int k = 1 + int(rng() % 3);
                for (int j = 0; j < k; ++j)
                    parents.appendPlain(nodes[rng() % i]);
            }
            // Polygons accept any number of point parents; the graph shape is
            // what matters here.
            nodes.push_back(parents.isEmpty() ? g.point(i, i)
                                              : g.make(G_POLYGON, G_POLYGON_VERTICES, parents));
        }
        G_refs roots;
        for (int j = 0; j < 3; ++j)
            roots.appendPlain(nodes[rng() % n]);
        // Odd rounds pick a target among the last ten nodes; even rounds sort with no target.
        G_ref* target = round % 2 ? nodes[n - 1 - int(rng() % 10)] : nullptr;

        // Independent answer: forward closure, backward closure from target.
        QSet<G_ref*> forward;
        std::vector<G_ref*> work(roots.begin(), roots.end());
        QSet<G_ref*> rootSet(roots.begin(), roots.end());
        // Depth-first walk over children gives every node reachable from the roots.
        while (!work.empty()) {
            G_ref* x = work.back();
            work.pop_back();
            if (forward.contains(x))
                continue;
            forward.insert(x);
            for (G_ref* c : x->children)
                work.push_back(c);
        }
        QSet<G_ref*> expected = forward;
        // With a target, only roots and nodes from which the target can be reached through parents
        // are kept.
        if (target) {
            QSet<G_ref*> leadsTo;
            std::vector<G_ref*> back{target};
            while (!back.empty()) {
                G_ref* x = back.back();
                back.pop_back();
                if (leadsTo.contains(x))
                    continue;
                leadsTo.insert(x);
                for (G_ref* p : x->parents)
                    back.push_back(p);
            }
            expected.clear();
            for (G_ref* x : forward) {
                if (rootSet.contains(x) || leadsTo.contains(x))
                    expected.insert(x);
            }
        }

        G_refs list;
        list.topologicalSort(roots, target);
        const QSet<G_ref*> got(list.begin(), list.end());
        ASSERT_EQ(got, expected) << "round " << round;
        // Equal counts between list and set prove that no node appears twice.
        ASSERT_EQ(list.count(), got.size()) << "round " << round;
        // Every parent that is in the list must sit before its child.
        for (int i = 0; i < list.count(); ++i) {
            for (G_ref* p : list.at(i)->parents) {
                const int at = list.indexOf(p);
                if (at >= 0) {
                    ASSERT_LT(at, i) << "round " << round;
                }
            }
        }
    }
}

} // namespace
