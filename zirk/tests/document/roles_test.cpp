// Construction roles: the role lists and their order, undo of role changes,
// which role changes are allowed, recursion objects, and what a construction
// file keeps of all this.
#include "tests/document/docfixture.h"

#include "document/zirkconstruction.h"
#include "document/zirkplay.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Wraps freePoint so construction tests read as plain point placement.
G_ref* point(ZirkConstruction& c, double x, double y)
{
    return freePoint(c, x, y);
}

// Each object is made given on its own by selecting only it, so the givens list follows the order
// of the argument list.
void makeGivens(ZirkConstruction& c, std::initializer_list<G_ref*> refs)
{
    for (G_ref* r : refs) {
        c.selection().selectOnly({r});
        c.constructionMakeGiven();
    }
}

} // namespace

TEST(ConstructionRoles, MakingNormalAndGivenAgainPutsTheGivenLast)
{
    ZirkConstruction c;
    G_ref* a = point(c, 0, 0);
    G_ref* b = point(c, 10, 0);
    makeGivens(c, {a, b});
    // ASSERT stops the test here if the setup order is wrong, since every later check depends on
    // it.
    ASSERT_TRUE(sameRefs(c.givens, G_refs({a, b})));

    c.selection().selectOnly({a});
    // Making a normal drops it and clears its given flag. Making it given again appends it after
    // b, not at its old first place.
    c.constructionMakeNormal();
    EXPECT_FALSE(a->given);
    EXPECT_TRUE(sameRefs(c.givens, G_refs({b})));
    c.constructionMakeGiven();
    EXPECT_TRUE(sameRefs(c.givens, G_refs({b, a})));

    // The play order follows: the first selected object stands for b.
    ZirkDocument sketch;
    G_ref* p = freePoint(sketch, 1, 2);
    G_ref* q = freePoint(sketch, 3, 4);
    QList<int> perm;
    // matchGivens checks the selected sketch points against the givens' masks. perm comes back {0,
    // 1}, so the selection order maps straight onto the current given order (b, a).
    ASSERT_TRUE(matchGivens(G_refs({p, q}), givenMasks(&c), &perm));
    EXPECT_EQ(perm, QList<int>({0, 1}));
}

TEST(ConstructionRoles, UndoOfRoleChangesRestoresTheGivenOrder)
{
    ZirkConstruction c;
    G_ref* a = point(c, 0, 0);
    G_ref* b = point(c, 10, 0);
    G_ref* d = point(c, 0, 10);
    makeGivens(c, {a, b, d});

    c.selection().selectOnly({a});
    c.constructionMakeNormal();
    ASSERT_TRUE(sameRefs(c.givens, G_refs({b, d})));
    // Undo of making a normal puts a back in front of b and d, with the given flag set and the
    // final flag clear.
    c.editUndo();
    EXPECT_TRUE(sameRefs(c.givens, G_refs({a, b, d})));
    EXPECT_TRUE(a->given && !a->final);
    c.editRedo();
    EXPECT_TRUE(sameRefs(c.givens, G_refs({b, d})));
    c.editUndo();

    // The middle given made final, then initial: each step undoes to the
    // role before, and the given comes back to the middle.
    c.makeFinal(b);
    emit c.documentChanged();
    EXPECT_TRUE(sameRefs(c.givens, G_refs({a, d})));
    EXPECT_TRUE(sameRefs(c.finals, G_refs({b})));
    c.makeInitial(b);
    emit c.documentChanged();
    EXPECT_TRUE(c.finals.isEmpty());
    EXPECT_TRUE(sameRefs(c.initials, G_refs({b})));
    // The first undo turns b from initial back to final. The second turns it from final back to
    // given, between a and d where it started.
    c.editUndo();
    EXPECT_TRUE(sameRefs(c.finals, G_refs({b})));
    EXPECT_TRUE(c.initials.isEmpty());
    c.editUndo();
    EXPECT_TRUE(sameRefs(c.givens, G_refs({a, b, d})));
    EXPECT_TRUE(c.finals.isEmpty());
}

TEST(ConstructionRoles, AnUnchangedRoleRecordsNothing)
{
    ZirkConstruction c;
    G_ref* a = point(c, 0, 0);
    // The stack is emptied first, so an empty stack after makeNormal on an already-normal point
    // shows that nothing was recorded.
    c.clearUndo();
    c.makeNormal(a);
    EXPECT_TRUE(c.undoStack().isEmpty());
    c.makeGiven(a);
    // After the real change to given, calling makeGiven again with an explicit second argument
    // adds no step and no second entry in givens.
    const int steps = int(c.undoStack().size());
    c.makeGiven(a, 0);
    EXPECT_EQ(c.undoStack().size(), steps);
    EXPECT_EQ(c.givens.count(), 1);
}

TEST(ConstructionRoles, RecursionObjectStoresItsParentsInGivenOrder)
{
    ZirkConstruction c;
    G_ref* a = point(c, 0, 0);
    G_ref* e = point(c, 10, 0);
    // The chain is a and e, then segment s, midpoint m of s, and segment t from m to e. The givens
    // are a and s.
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, e});
    G_ref* m = make(c, G_POINT, G_POINT_MIDPOINT, {s});
    G_ref* t = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {m, e});
    makeGivens(c, {a, s});

    // Selected as (segment, point); the givens are (point, segment).
    c.selection().selectOnly({t, m});
    ASSERT_TRUE(c.canConstructionRecurse());
    c.constructionRecurse();
    ASSERT_EQ(c.loops.count(), 1);
    G_ref* loop = c.loops.first();
    EXPECT_EQ(loop->type, G_LOOP);
    // The recursion object is hidden, has an empty label and becomes the whole selection.
    EXPECT_FALSE(loop->visible);
    EXPECT_TRUE(loop->label.text().isEmpty());
    EXPECT_TRUE(sameRefs(loop->parents, G_refs({m, t})));
    EXPECT_TRUE(sameRefs(c.selection().refs(), G_refs({loop})));

    // Deleting a given takes every recursion object with it; undo brings
    // both back, the given at its place.
    c.selection().selectOnly({a});
    // a is a parent of s, so deleting it also removes s, and givens becomes empty. The recursion
    // object goes with them, and undo restores it along with both givens in their order.
    c.editDelete();
    EXPECT_TRUE(loop->deleted);
    EXPECT_TRUE(c.loops.isEmpty());
    EXPECT_TRUE(sameRefs(c.givens, G_refs()));
    c.editUndo();
    EXPECT_FALSE(loop->deleted);
    EXPECT_TRUE(sameRefs(c.loops, G_refs({loop})));
    EXPECT_TRUE(sameRefs(c.givens, G_refs({a, s})));
}

TEST(ConstructionRoles, WhichRoleChangesAreAllowed)
{
    ZirkConstruction c;
    G_ref* a = point(c, 0, 0);
    G_ref* b = point(c, 10, 0);
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* m = make(c, G_POINT, G_POINT_MIDPOINT, {s});
    G_ref* free = point(c, 5, 5);
    // Setup: a and b are givens, the midpoint m of s is final, and free depends on nothing.
    makeGivens(c, {a, b});
    c.selection().selectOnly({m});
    c.constructionMakeFinal();
    ASSERT_TRUE(sameRefs(c.finals, G_refs({m})));

    struct Case
    {
        const char* what;
        G_ref* ref;
        bool normal, given, final, initial;
    };
    // Each row gives the expected answers of the four can-predicates, in the order normal, given,
    // final, initial.
    const Case cases[] = {
        {"a given", a, true, false, false, false},
        {"a final", m, true, false, false, false},
        // s is built from givens and the final m rests on it alone: it may
        // become final or given, but not initial.
        {"a normal segment between givens", s, false, true, true, false},
        {"a lone free point", free, false, true, true, true},
    };
    for (const Case& k : cases) {
        c.selection().selectOnly({k.ref});
        EXPECT_EQ(c.canConstructionMakeNormal(), k.normal) << k.what;
        EXPECT_EQ(c.canConstructionMakeGiven(), k.given) << k.what;
        EXPECT_EQ(c.canConstructionMakeFinal(), k.final) << k.what;
        EXPECT_EQ(c.canConstructionMakeInitial(), k.initial) << k.what;
    }

    // Recursing on something built from a final is refused, as is a
    // selection that cannot stand for the givens.
    G_ref* beyond = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {m, b});
    (void)beyond;
    c.selection().selectOnly({m, b});
    EXPECT_FALSE(c.canConstructionRecurse());
    c.selection().selectOnly({s, b});
    EXPECT_FALSE(c.canConstructionRecurse());
    c.selection().selectOnly({b, a});
    EXPECT_TRUE(c.canConstructionRecurse());
    c.constructionRecurse();

    // With a recursion object no given can be made or unmade.
    c.selection().selectOnly({free});
    EXPECT_FALSE(c.canConstructionMakeGiven());
    c.selection().selectOnly({a});
    EXPECT_FALSE(c.canConstructionMakeNormal());

    // A disabled command says so and changes nothing.
    WarningCatcher warnings;
    c.constructionMakeNormal();
    EXPECT_TRUE(warnings.sawAssert("canConstructionMakeNormal()", "menu"));
    EXPECT_TRUE(a->given);
}

TEST(ConstructionRoles, DrivingPointOfALocusCannotBecomeGiven)
{
    // driver moves along the circle and a locus traces through it. It may not become given, while
    // the circle it rides on may.
    ZirkConstruction c;
    G_ref* o = point(c, 0, 0);
    G_ref* r = point(c, 10, 0);
    G_ref* circle = make(c, G_CIRCLE, G_CIRCLE_TWO_POINTS, {o, r});
    G_ref* driver = make(c, G_POINT, G_POINT_ON_CURVE, {circle});
    G_ref* traced = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {driver, r});
    make(c, G_LOCUS, G_LOCUS_TRACE, {driver, traced});

    c.selection().selectOnly({driver});
    EXPECT_FALSE(c.canConstructionMakeGiven());
    c.selection().selectOnly({circle});
    EXPECT_TRUE(c.canConstructionMakeGiven());
}

TEST(ConstructionRoles, FileKeepsRolesGivenOrderAndRecursionObjects)
{
    ZirkConstruction c;
    G_ref* a = point(c, 0, 0);
    G_ref* b = point(c, 10, 0);
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* m = make(c, G_POINT, G_POINT_MIDPOINT, {s});
    G_ref* o = point(c, 50, 50);
    G_ref* f = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, o});
    // The givens are made in the order b, a, the reverse of creation, so reading them back checks
    // that the file keeps the given order and not the creation order.
    makeGivens(c, {b, a});
    c.selection().selectOnly({o});
    c.constructionMakeInitial();
    c.selection().selectOnly({f});
    c.constructionMakeFinal();
    c.selection().selectOnly({a, m});
    c.constructionRecurse();

    const QByteArray bytes = documentBytes(c);
    ZirkConstruction back;
    ASSERT_EQ(readDocument(bytes, back), QDataStream::Ok);
    ASSERT_EQ(back.allRefs.count(), c.allRefs.count());
    // same maps an object of c to the object at the same index in back, which holds only if the
    // file keeps the allRefs order. The counts are asserted equal first, so the index is in range.
    auto same = [&](G_ref* r) { return back.allRefs.at(c.allRefs.indexOf(r)); };
    EXPECT_TRUE(sameRefs(back.givens, G_refs({same(b), same(a)})));
    EXPECT_TRUE(sameRefs(back.initials, G_refs({same(o)})));
    EXPECT_TRUE(sameRefs(back.finals, G_refs({same(f)})));
    ASSERT_EQ(back.loops.count(), 1);
    EXPECT_TRUE(sameRefs(back.loops.first()->parents, G_refs({same(a), same(m)})));
}

TEST(ConstructionRoles, OpenConstructionsNameThemselvesByIndex)
{
    // openConstructions is a program-wide list that other tests may also fill, so every index here
    // is counted from its size at the start.
    const int before = int(ZirkConstruction::openConstructions().size());
    auto first = std::make_unique<ZirkConstruction>();
    auto second = std::make_unique<ZirkConstruction>();
    ASSERT_EQ(ZirkConstruction::openConstructions().size(), before + 2);
    // A new construction is appended at the end of the list.
    EXPECT_EQ(ZirkConstruction::openConstructions().at(before + 1), second.get());
    makeGivens(*second, {point(*second, 0, 0)});

    ZirkDocument sketch;
    sketch.selection().selectOnly({freePoint(sketch, 1, 1)});
    EXPECT_FALSE(sketch.canPlay(before));     // no givens: needs nothing selected
    EXPECT_TRUE(sketch.canPlay(before + 1));  // one point given
    EXPECT_FALSE(sketch.canPlay(before + 2)); // no such construction
    // Destroying first removes it from the list, and second moves down to index before.
    // canPlay(before) now means the one-given construction and succeeds with one point selected.
    first.reset();
    EXPECT_EQ(ZirkConstruction::openConstructions().size(), before + 1);
    EXPECT_TRUE(sketch.canPlay(before));
}
