// Playing constructions: matching, the recursion estimate, which objects are
// built at which level, placement, the quick file test, and a recursive
// triangle construction checked against geometry.
#include "tests/document/docfixture.h"
#include "tests/support/loosepoint.h"
#include "tests/support/sierpinski.h"

#include "document/zirkconstruction.h"
#include "document/zirkdialoghooks.h"
#include "document/zirkplay.h"

#include "graph/g_object.h"
#include "graph/g_valueobject.h"

#include "formula/formulachars.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Bare nodes of the given types, for matching.
struct Nodes
{
    // Owns every node for the life of the struct, while list holds only the raw pointers handed to
    // matchGivens.
    std::vector<std::unique_ptr<G_ref>> owned;
    G_refs list;
    // Each type becomes one default node with only its type set, appended in the initializer
    // order, so a node's index in list is its position in the case's selected list, which is what
    // perm refers to.
    explicit Nodes(std::initializer_list<int> types)
    {
        for (int t : types) {
            owned.push_back(std::make_unique<G_ref>());
            owned.back()->type = t;
            list.appendPlain(owned.back().get());
        }
    }
};

// Construction commands act on the current selection, so the refs are made the whole selection
// before the member command is called through the pointer.
void byCommand(ZirkConstruction& c, std::initializer_list<G_ref*> refs, void (ZirkConstruction::*command)())
{
    c.selection().selectOnly(refs);
    (c.*command)();
}

// Reads the point straight from the node's object, so the ref must already carry a built object.
G_point pointOf(const G_ref* r)
{
    return r->object->getPoint();
}

// Each test gets its own construction, filled by buildSierpinski before use.
struct Sierpinski
{
    ZirkConstruction c;
    Sierpinski() { buildSierpinski(c); }
};

// Compares the exact type, not a mask; the bool adds 0 or 1 per node.
int countType(const ZirkDocument& doc, int type)
{
    int n = 0;
    for (const G_ref* r : doc.allRefs)
        n += r->type == type;
    return n;
}

} // namespace

// perm[i] is the index of the selected node assigned to given i. In the repair case the segment
// first takes the segment-or-line given, leaving the line no place; swapping hands the line to
// given 0 and the segment to given 1, giving {1, 0}.
TEST(ConstructionMatching, GreedyThenRepair)
{
    const int seg = G_SEGMENT;
    const int segOrLine = G_SEGMENT | G_LINE;
    struct Case
    {
        const char* what;
        std::initializer_list<int> selected;
        QList<int> masks;
        bool ok;
        QList<int> perm;
    };
    // In "no swap helps" two givens accept only segments but one segment is selected, so no
    // assignment exists; the empty case matches trivially.
    const Case cases[] = {
        {"points in selection order",
         {G_POINT, G_POINT, G_POINT},
         {G_POINT, G_POINT, G_POINT},
         true,
         {0, 1, 2}},
        {"repair frees the segment", {G_SEGMENT, G_LINE}, {segOrLine, seg}, true, {1, 0}},
        {"types sort themselves", {G_CIRCLE, G_POINT}, {G_POINT, G_CIRCLE}, true, {1, 0}},
        {"count differs", {G_POINT}, {G_POINT, G_POINT}, false, {}},
        {"nothing fits a given", {G_POINT, G_LINE}, {G_POINT, G_CIRCLE}, false, {}},
        {"no swap helps", {G_SEGMENT, G_LINE, G_LINE}, {seg, segOrLine, seg}, false, {}},
        {"nothing to match", {}, {}, true, {}},
    };
    for (const Case& k : cases) {
        Nodes nodes(k.selected);
        QList<int> perm;
        // perm is compared only on success; after a failed match its contents are not checked.
        EXPECT_EQ(matchGivens(nodes.list, k.masks, &perm), k.ok) << k.what;
        if (k.ok) {
            EXPECT_EQ(perm, k.perm) << k.what;
        }
    }
}

TEST(ConstructionMatching, SegmentGivenTakesALineAndItsReflectionIsALine)
{
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);
    G_ref* b = freePoint(c, 10, 0);
    G_ref* p = freePoint(c, 0, 5);
    G_ref* q = freePoint(c, 10, 6);
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* mirror = make(c, G_LINE, G_LINE_TWO_POINTS, {p, q});
    make(c, G_SEGMENT, G_REFLECTED, {s, mirror});
    byCommand(c, {s, mirror}, &ZirkConstruction::constructionMakeGiven);
    // Once s is a given that a reflection uses, its accepted types include lines, so a line may be
    // selected in its place.
    EXPECT_TRUE(s->acceptedTypes() & G_LINE);

    // The line y = 10 reflected in the x-axis is the line y = -10.
    ZirkDocument sketch;
    G_ref* l1 = freePoint(sketch, 0, 10);
    G_ref* l2 = freePoint(sketch, 7, 10);
    G_ref* m1 = freePoint(sketch, -3, 0);
    G_ref* m2 = freePoint(sketch, 4, 0);
    G_ref* line = make(sketch, G_LINE, G_LINE_TWO_POINTS, {l1, l2});
    G_ref* axis = make(sketch, G_LINE, G_LINE_TWO_POINTS, {m1, m2});
    // Depth 0 plays the construction once: line fills the segment given and axis the mirror, and
    // only the reflection is new, so one object is built.
    const ZirkPlayResult r = play(&c, G_refs({line, axis}), &sketch, 0);
    ASSERT_TRUE(r.played);
    ASSERT_EQ(r.built, 1);
    // Played objects are appended, so the reflection is the last node.
    G_ref* image = sketch.allRefs.last();
    EXPECT_EQ(image->type, G_LINE);
    EXPECT_EQ(image->kind, G_REFLECTED);
    EXPECT_TRUE(sameRefs(image->parents, G_refs({line, axis})));
    ASSERT_TRUE(image->exists);
    const G_line result = image->object->getLine();
    // The nearest point to (123, 0) has y = -10 and the direction has no y part, so the image is
    // the horizontal line y = -10.
    EXPECT_NEAR(result.getNearestPoint(G_point(123, 0)).y, -10, 1e-9);
    EXPECT_NEAR(result.direction.y, 0, 1e-9);
}

TEST(ConstructionEstimate, CountsAndTooMany)
{
    struct Case
    {
        ZirkRecursionCounts k;
        int depth;
        qint64 count;
    };
    const Case cases[] = {
        {{2, 1, 1, 1}, 3, 10},                                         // (d + 1) N + F + I
        {{2, 1, 1, 1}, 0, 4},                                          // N + F + I
        {{1, 0, 0, 2}, 3, 15},                                         // N (2^4 - 1)
        {{0, 1, 0, 2}, 3, 8},                                          // F 2^3
        {{1, 0, 0, 2}, 31, -1},                                        // two loops, 31 levels
        {{0, 1, 0, 2}, 31, -1},         {{0, 0, 5, 2}, 40, 5},         // only shared objects: no growth
        {{1, 0, 0, 2}, 18, 524287},                                    // 2^19 - 1
        {{1, 0, 0, 2}, 19, -1},                                        // 2^20 - 1 is above a million
        {{1, 0, 0, 1}, 999999, -1},                                    // a million levels of one
        {{1, 0, 0, 1}, 999998, 999999}, {{6, 1, 0, 3}, 2, 6 * 13 + 9}, // 6 (3^3 - 1) / 2 + 3^2
    };
    // The cases fit N (1 + L + ... + L^d) + F L^d + I, with -1 once that reaches a million; for
    // {6, 1, 0, 3} at depth 2 that is 6 * 13 + 1 * 9 = 87, and at {1, 0, 0, 1} a million levels
    // give exactly 1000000, already too many.
    for (const Case& c : cases)
        EXPECT_EQ(recursionCount(c.k, c.depth), c.count)
            << "N=" << c.k.N << " F=" << c.k.F << " I=" << c.k.I << " L=" << c.k.L << " d=" << c.depth;
    // The status text names the count, or says too many for the -1 returned above the limit.
    EXPECT_EQ(recursionStatus(10), QStringLiteral("Will produce 10 objects."));
    EXPECT_EQ(recursionStatus(-1), QStringLiteral("Will produce too many objects."));
}

TEST(ConstructionPlay, InitialsOnceFinalsOnlyInnermost)
{
    // Givens A, B; the segment AB and its midpoint M rebuilt per level; an
    // initial free point O; a final segment from A to O and its midpoint,
    // which is built from a final; recursion on (A, M) and (M, B).
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);
    G_ref* b = freePoint(c, 100, 0);
    G_ref* o = freePoint(c, 50, 50);
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* m = make(c, G_POINT, G_POINT_MIDPOINT, {s});
    G_ref* f = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, o});
    G_ref* fm = make(c, G_POINT, G_POINT_MIDPOINT, {f});
    byCommand(c, {a, b}, &ZirkConstruction::constructionMakeGiven);
    byCommand(c, {o}, &ZirkConstruction::constructionMakeInitial);
    byCommand(c, {f}, &ZirkConstruction::constructionMakeFinal);
    byCommand(c, {a, m}, &ZirkConstruction::constructionRecurse);
    byCommand(c, {m, b}, &ZirkConstruction::constructionRecurse);

    const ZirkRecursionCounts k = recursionCounts(&c);
    EXPECT_EQ(k.N, 2);
    EXPECT_EQ(k.F, 2);
    EXPECT_EQ(k.I, 1);
    EXPECT_EQ(k.L, 2);
    // fm depends on the final f, so it counts as after a final; m depends only on the
    // given-derived segment.
    EXPECT_TRUE(c.isAfterFinal(fm));
    EXPECT_FALSE(c.isAfterFinal(m));

    for (int depth : {0, 1, 4}) {
        ZirkDocument sketch;
        G_ref* p = freePoint(sketch, 0, 0);
        G_ref* q = freePoint(sketch, 1024, 0);
        const ZirkPlayResult r = play(&c, G_refs({p, q}), &sketch, depth);
        ASSERT_TRUE(r.played);
        EXPECT_EQ(r.skipped, 0);
        // The estimate is exact here: nothing is skipped, and every built object is one the counts
        // predict.
        EXPECT_EQ(r.built, recursionCount(k, depth)) << depth;
        // A midpoint per level, O once, a final's midpoint per innermost level.
        EXPECT_EQ(countType(sketch, G_POINT) - 2, (1 << (depth + 1)) - 1 + 1 + (1 << depth)) << depth;

        // One O for everybody; 2^depth finals, each from a left end at the
        // spacing of the innermost level to that O.
        G_ref* shared = nullptr;
        int finals = 0;
        for (G_ref* r : sketch.allRefs) {
            const G_ref* end = r->type == G_SEGMENT ? r->parents.at(1) : nullptr;
            // Segments of the AB kind end at q or at a rebuilt midpoint, which is not free, so
            // only the final segments to O pass this filter.
            if (!end || end == q || end->kind != G_POINT_FREE)
                continue;
            ++finals;
            if (!shared)
                shared = r->parents.at(1);
            EXPECT_EQ(r->parents.at(1), shared);
            const double x = pointOf(r->parents.at(0)).x;
            // The innermost level splits 1024 into 2^depth parts, so at depth 4 every left end
            // lies on a multiple of 64.
            EXPECT_NEAR(std::fmod(x, 1024.0 / (1 << depth)), 0, 1e-9);
        }
        EXPECT_EQ(finals, 1 << depth) << depth;
    }
}

TEST(ConstructionPlay, RecursionOnInitialsOnlyIsCounted)
{
    // One given A; an initial O; two free points rebuilt at every level; two
    // recursion objects on O alone, so that every level plays twice more.
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);
    G_ref* o = freePoint(c, 50, 50);
    freePoint(c, 10, 10);
    freePoint(c, 20, 20);
    byCommand(c, {a}, &ZirkConstruction::constructionMakeGiven);
    byCommand(c, {o}, &ZirkConstruction::constructionMakeInitial);
    byCommand(c, {o}, &ZirkConstruction::constructionRecurse);
    byCommand(c, {o}, &ZirkConstruction::constructionRecurse);
    // Two recursion objects, so each level starts two plays of the level below.
    ASSERT_EQ(c.loops.count(), 2);

    const ZirkRecursionCounts k = recursionCounts(&c);
    EXPECT_EQ(k.N, 2);
    EXPECT_EQ(k.I, 1);
    for (int depth : {0, 1, 5}) {
        ZirkDocument sketch;
        const ZirkPlayResult r = play(&c, G_refs({freePoint(sketch, 0, 0)}), &sketch, depth);
        // Each level rebuilds both loose points, so built grows as 2 (2^(depth+1) - 1) plus the
        // single initial.
        EXPECT_EQ(r.built, recursionCount(k, depth)) << depth;
    }
    // Doubling at every level, forty levels are far beyond a million objects.
    EXPECT_EQ(recursionCount(k, 40), -1);
}

TEST(ConstructionPlay, SierpinskiTrianglesAtDepth)
{
    Sierpinski t;
    const ZirkRecursionCounts k = recursionCounts(&t.c);
    EXPECT_EQ(k.N, 6); // three sides and three midpoints
    EXPECT_EQ(k.F, 1);
    EXPECT_EQ(k.I, 0);
    EXPECT_EQ(k.L, 3);

    const double side = 1024;
    for (int depth : {0, 1, 4}) {
        ZirkDocument sketch;
        G_ref* a = freePoint(sketch, 0, 0);
        G_ref* b = freePoint(sketch, side, 0);
        // The third given makes an equilateral triangle with side 1024.
        G_ref* d = freePoint(sketch, side / 2, side * std::sqrt(3.0) / 2);
        int shown = 0;
        ZirkPlayOptions options;
        // The progress callback runs once per built object, which the check against r.built
        // confirms.
        options.progress = [&shown](G_ref*) { ++shown; };
        const ZirkPlayResult r = play(&t.c, G_refs({a, b, d}), &sketch, depth, options);
        ASSERT_TRUE(r.played);
        EXPECT_EQ(r.built, recursionCount(k, depth));
        // Playing only appends: the sketch holds the three givens plus everything built.
        EXPECT_EQ(sketch.allRefs.count(), 3 + r.built);
        EXPECT_EQ(shown, r.built);

        // With F = 1 and L = 3, the finals are the 3^depth innermost triangles.
        const int triangles = int(std::lround(std::pow(3, depth)));
        EXPECT_EQ(countType(sketch, G_POLYGON), triangles);
        // Each level halves the side, so depth 4 gives 1024 / 16 = 64.
        const double expected = side / (1 << depth);
        double area = 0;
        for (const G_ref* poly : sketch.allRefs) {
            if (poly->type != G_POLYGON)
                continue;
            ASSERT_EQ(poly->parents.count(), 3);
            for (int i = 0; i < 3; ++i) {
                const G_point u = pointOf(poly->parents.at(i));
                const G_point v = pointOf(poly->parents.at((i + 1) % 3));
                EXPECT_NEAR((u - v).length(), expected, 1e-9);
            }
            // An equilateral triangle of side e has area e^2 sqrt(3) / 4.
            area += expected * expected * std::sqrt(3.0) / 4;
        }
        // The corner triangles of each level cover three quarters of it.
        EXPECT_NEAR(area, side * side * std::sqrt(3.0) / 4 * std::pow(0.75, depth), 1e-6);
    }
}

TEST(ConstructionPlay, DoPlayIsOneUndoStep)
{
    Sierpinski t;
    // canPlay and doPlay take the construction's index among the open constructions.
    const int which = int(ZirkConstruction::openConstructions().indexOf(&t.c));
    ZirkDocument sketch;
    G_ref* a = freePoint(sketch, 0, 0);
    G_ref* b = freePoint(sketch, 64, 0);
    G_ref* d = freePoint(sketch, 32, 50);
    sketch.selection().selectOnly({a, b, d});
    ASSERT_TRUE(sketch.canPlay(which));
    int asked = 0;
    // The hook stands in for the depth dialog: the comma expression counts the call and answers
    // depth 2.
    zirkDialogHooks().askDepth = [&asked](ZirkConstruction*) { return ++asked, 2; };
    sketch.doPlay(which);
    // The hook is global through zirkDialogHooks(), so it is cleared before the lambda's captured
    // local goes out of scope.
    zirkDialogHooks().askDepth = nullptr;
    EXPECT_EQ(asked, 1);
    const int made = sketch.allRefs.count() - 3;
    EXPECT_EQ(made, recursionCount(recursionCounts(&t.c), 2));
    // After playing, the selection is left empty.
    EXPECT_TRUE(sketch.selection().refs().isEmpty());

    // One undo removes every played object and one redo restores them all, so the play is a single
    // undo step.
    sketch.editUndo();
    EXPECT_EQ(sketch.allRefs.count(), 3);
    sketch.editRedo();
    EXPECT_EQ(sketch.allRefs.count(), 3 + made);

    // A cancelled depth question plays nothing.
    sketch.selection().selectOnly({a, b, d});
    // Answering -1 cancels, and doPlay adds nothing.
    zirkDialogHooks().askDepth = [](ZirkConstruction*) { return -1; };
    sketch.doPlay(which);
    zirkDialogHooks().askDepth = nullptr;
    EXPECT_EQ(sketch.allRefs.count(), 3 + made);
}

TEST(ConstructionPlay, FreeObjectsLandInThePlacementRectangle)
{
    ZirkConstruction c;
    buildLoosePoint(c);

    // A 400 by 300 window is inset by 30 on each side; the narrow 100 by 300 window comes back
    // unchanged.
    EXPECT_EQ(placementRect(QRect(0, 0, 400, 300)), QRect(30, 30, 340, 240));
    EXPECT_EQ(placementRect(QRect(5, 5, 100, 300)), QRect(5, 5, 100, 300));

    ZirkDocument sketch;
    G_ref* o = freePoint(sketch, 200, 100);
    G_ref* r = freePoint(sketch, 230, 140);
    G_ref* target = make(sketch, G_CIRCLE, G_CIRCLE_TWO_POINTS, {o, r});
    ZirkPlayOptions options;
    options.window = QRect(0, 0, 400, 300);
    // Seeds std::rand, plays once at depth 0 and returns the new points in creation order,
    // checking each as it goes.
    auto placedPoints = [&](unsigned seed) {
        std::srand(seed);
        const int before = sketch.allRefs.count();
        EXPECT_EQ(play(&c, G_refs({target}), &sketch, 0, options).built, 3);
        std::vector<G_point> out;
        for (int i = before; i < sketch.allRefs.count(); ++i) {
            G_ref* p = sketch.allRefs.at(i);
            if (p->type != G_POINT)
                continue;
            out.push_back(pointOf(p));
            if (p->kind == G_POINT_FREE) {
                // Free points must land inside the inset rectangle; coordinates are truncated to
                // int for the test.
                EXPECT_TRUE(QRect(30, 30, 340, 240).contains(int(out.back().x), int(out.back().y)));
            } else {
                // The other points lie on the target circle, whose radius from (200, 100) to (230,
                // 140) is 50.
                EXPECT_NEAR((out.back() - G_point(200, 100)).length(), 50, 1e-9);
            }
        }
        return out;
    };
    // Several seeds exercise different random placements against the rectangle check.
    for (unsigned seed = 1; seed < 20; ++seed)
        placedPoints(seed);
    // Two plays from the same seed give identical positions, so placement follows only the
    // std::rand sequence.
    const std::vector<G_point> first = placedPoints(42);
    const std::vector<G_point> again = placedPoints(42);
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, again[i].x);
        EXPECT_EQ(first[i].y, again[i].y);
    }
}

TEST(ConstructionPlay, ValuesKeepTheirFormulaAndLandInThePlacementRectangle)
{
    // Given a segment; its length, and a calculation of twice that length.
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);
    G_ref* b = freePoint(c, 3, 4);
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    c.selection().selectOnly({s});
    c.measureLength();
    // measureLength leaves the new measurement selected, so it is the first selected ref.
    G_ref* length = c.selection().refs().first();
    // The reference character for argument 0 followed by "*2" means twice the first referenced
    // value.
    const QString formula = QString(formulachars::referenceChar(0)) + QStringLiteral("*2");
    c.createCalculation(formula, G_refs{length});
    byCommand(c, {s}, &ZirkConstruction::constructionMakeGiven);

    ZirkDocument sketch;
    G_ref* p = freePoint(sketch, 10, 10);
    // The target runs from (10, 10) to (10, 35), length 25, so the measure should read 25 and the
    // calculation 50.
    G_ref* q = freePoint(sketch, 10, 35);
    G_ref* target = make(sketch, G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, q});
    ZirkPlayOptions options;
    options.window = QRect(100, 200, 300, 150);
    const ZirkPlayResult r = play(&c, G_refs({target}), &sketch, 0, options);
    ASSERT_EQ(r.built, 2);
    // The measure is built before the calculation that depends on it, so they are the last two
    // nodes in that order.
    G_ref* measured = sketch.allRefs.at(sketch.allRefs.count() - 2);
    G_ref* calculated = sketch.allRefs.last();
    ASSERT_EQ(measured->type, G_MEASURE);
    ASSERT_EQ(calculated->type, G_CALCULATE);
    EXPECT_NEAR(measured->object->getValue(), 25, 1e-9);
    EXPECT_NEAR(calculated->object->getValue(), 50, 1e-9);
    // The calculation keeps the formula text unchanged rather than a rewritten one.
    EXPECT_EQ(static_cast<G_calculateObject*>(calculated->object)->formula(), formula);
    for (G_ref* v : {measured, calculated}) {
        const G_point at = static_cast<G_valueObject*>(v->object)->position;
        // The window (100, 200, 300, 150) inset by 30 is (130, 230, 240, 90), which both value
        // positions must fall in.
        EXPECT_TRUE(QRect(130, 230, 240, 90).contains(int(at.x), int(at.y))) << at.x << "," << at.y;
    }
}

TEST(ConstructionPlay, NothingIsBuiltOnUnmappedGivens)
{
    // A recursion object naming fewer objects than there are givens, as a
    // damaged file could hold.
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);
    G_ref* b = freePoint(c, 10, 0);
    G_ref* s = make(c, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    G_ref* m = make(c, G_POINT, G_POINT_MIDPOINT, {s});
    byCommand(c, {a, b}, &ZirkConstruction::constructionMakeGiven);
    // This recursion object names only m, while the construction has two givens.
    c.createRef(G_LOOP, 0, {m});
    ASSERT_EQ(c.loops.count(), 1);

    ZirkDocument sketch;
    G_ref* p = freePoint(sketch, 0, 0);
    G_ref* q = freePoint(sketch, 8, 0);
    const ZirkPlayResult r = play(&c, G_refs({p, q}), &sketch, 3);
    EXPECT_TRUE(r.played);
    // The top level builds s and m; the recursion cannot map its givens, so it is skipped and
    // counted once, leaving p, q and two new nodes.
    EXPECT_EQ(r.built, 2);   // the top level only
    EXPECT_EQ(r.skipped, 1); // the recursion
    EXPECT_EQ(sketch.allRefs.count(), 4);

    // A selection that does not match builds nothing at all.
    WarningCatcher warnings;
    // One point against two givens does not match: nothing is played, an assertion message is
    // caught, and the sketch is unchanged.
    const ZirkPlayResult none = play(&c, G_refs({p}), &sketch, 3);
    EXPECT_FALSE(none.played);
    EXPECT_TRUE(warnings.sawAssert("tmp", "ZirkConstruction"));
    EXPECT_EQ(sketch.allRefs.count(), 4);
}

TEST(ConstructionFileTest, AnswersFromTheHeader)
{
    ZirkConstruction c;
    G_ref* a = freePoint(c, 0, 0);
    G_ref* b = freePoint(c, 10, 0);
    byCommand(c, {a, b}, &ZirkConstruction::constructionMakeGiven);
    const QByteArray construction = documentBytes(c);
    ZirkDocument plain;
    freePoint(plain, 1, 1);
    const QByteArray sketchBytes = documentBytes(plain);

    // Writes a header string followed by raw 32-bit values, to build headers the writer never
    // produces.
    auto withMagic = [](const QString& magic, std::initializer_list<qint32> rest) {
        QByteArray bytes;
        G_fileStream out(&bytes);
        out << magic;
        for (qint32 v : rest)
            out << v;
        return bytes;
    };
    const QString current = QStringLiteral("Zirk Construction Version 0.2");

    ZirkDocument sketch;
    G_ref* p = freePoint(sketch, 0, 0);
    G_ref* q = freePoint(sketch, 1, 0);
    G_ref* s = make(sketch, G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, q});
    struct Case
    {
        const char* what;
        QByteArray bytes;
        G_refs selection;
        int answer;
    };
    const Case cases[] = {
        {"matching construction", construction, {p, q}, 2},
        {"givens do not match", construction, {p, s}, 1},
        {"a sketch", sketchBytes, {p, q}, 0},
        {"four bytes", construction.left(4), {p, q}, 0},
        {"300-character header", withMagic(QString(300, QLatin1Char('Z')), {0}), {}, 0},
        // Magic, the count and half of the first mask.
        {"masks cut short", construction.left(4 + 2 * int(current.size()) + 4 + 2), {p, q}, 0},
        {"version 0.0", withMagic(QStringLiteral("Zirk Construction Version 0.0"), {0}), {}, 0},
        {"no givens, nothing selected", withMagic(current, {0}), {}, 2},
        {"count beyond the file", withMagic(current, {1000000, 1}), {}, 0},
        {"negative count", withMagic(current, {-1}), {}, 0},
    };
    for (const Case& k : cases) {
        QBuffer buffer;
        buffer.setData(k.bytes);
        buffer.open(QIODevice::ReadOnly);
        // fileMatch answers 2 for a matching construction, 1 for a construction whose givens do
        // not fit the selection, and 0 for anything not read as a valid construction header.
        EXPECT_EQ(fileMatch(buffer, k.selection), k.answer) << k.what;
    }
}
