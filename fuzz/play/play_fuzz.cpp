// Playing random constructions at random depths. The input is a program of
// user actions (free points, points on curves, selections, the New, Measure,
// Transform and Edit commands, calculations, and the role commands of a
// construction), carried out in step on a construction and on a sketch, so
// that the sketch holds a copy of every object the construction's givens
// are. The construction is saved and opened again, as a user plays a
// construction file, and played on those copies, to the depth the input asks
// for, lowered until the play's own estimate stays under a cap. Checked: it
// opens with the same roles; it plays on copies of its own givens; it makes
// no more objects than the estimate said; the sketch saves, loads and saves
// again byte for byte; undoing the play gives back the file before it, and
// redoing it the file after.
#include "tests/support/documentbytes.h"
#include "tests/support/refs.h"

#include "document/zirkconstruction.h"
#include "document/zirkdialoghooks.h"
#include "document/zirkdocument.h"
#include "document/zirkplay.h"
#include "document/zirkpredicates.h"
#include "graph/g_kinds.h"
#include "graph/g_ref.h"
#include "graph/g_types.h"

#include <QGuiApplication>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&)
{
}

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "play_fuzz";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    qInstallMessageHandler(quiet);
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::function<bool(const ZirkDocument&)> onSelection(bool (*predicate)(const ZirkSelection&))
{
    return [predicate](const ZirkDocument& d) { return predicate(d.selection()); };
}

struct Command
{
    std::function<bool(const ZirkDocument&)> can;
    void (ZirkDocument::*run)();
};

const Command kCommands[] = {
    {onSelection(canNewSegment), &ZirkDocument::newSegment},
    {onSelection(canNewRay), &ZirkDocument::newRay},
    {onSelection(canNewLine), &ZirkDocument::newLine},
    {onSelection(canNewPerpendicular), &ZirkDocument::newPerpendicular},
    {onSelection(canNewMidpoint), &ZirkDocument::newMidpoint},
    {onSelection(canNewBisector), &ZirkDocument::newBisector},
    {onSelection(canNewCircle), &ZirkDocument::newCircle},
    {onSelection(canNewArc), &ZirkDocument::newArc},
    {onSelection(canNewIntersection), &ZirkDocument::newIntersection},
    {onSelection(canNewEndpoints), &ZirkDocument::newEndpoints},
    {onSelection(canNewCenterpoint), &ZirkDocument::newCenterpoint},
    {onSelection(canNewPolygon), &ZirkDocument::newPolygon},
    {onSelection(canNewArcSector), &ZirkDocument::newArcSector},
    {onSelection(canNewArcSegment), &ZirkDocument::newArcSegment},
    {onSelection(canNewCircleInterior), &ZirkDocument::newCircleInterior},
    {onSelection(canNewLocus), &ZirkDocument::newLocus},
    {onSelection(canMeasureDistance), &ZirkDocument::measureDistance},
    {onSelection(canMeasureLength), &ZirkDocument::measureLength},
    {onSelection(canMeasureRadius), &ZirkDocument::measureRadius},
    {onSelection(canMeasureAngle), &ZirkDocument::measureAngle},
    {onSelection(canMeasureRatio), &ZirkDocument::measureRatio},
    {onSelection(canMeasureSlope), &ZirkDocument::measureSlope},
    {onSelection(canMeasureArea), &ZirkDocument::measureArea},
    {onSelection(canTransformChooseVector), &ZirkDocument::transformChooseVector},
    {onSelection(canTransformChooseMirror), &ZirkDocument::transformChooseMirror},
    {onSelection(canTransformChooseRatio), &ZirkDocument::transformChooseRatio},
    {onSelection(canTransformChooseCenter), &ZirkDocument::transformChooseCenter},
    {onSelection(canTransformChooseAngle), &ZirkDocument::transformChooseAngle},
    {onSelection(canTransformClearChosen), &ZirkDocument::transformClearChosen},
    {onSelection(canTransformTranslate), &ZirkDocument::transformTranslate},
    {onSelection(canTransformRotate), &ZirkDocument::transformRotate},
    {onSelection(canTransformScale), &ZirkDocument::transformScale},
    {onSelection(canTransformReflect), &ZirkDocument::transformReflect},
    {onSelection(canEditHide), &ZirkDocument::editHide},
    {&ZirkDocument::canEditShowHidden, &ZirkDocument::editShowHidden},
    {onSelection(canEditToggleLabels), &ZirkDocument::editToggleLabels},
    {onSelection(canEditDelete), &ZirkDocument::editDelete},
};

struct Role
{
    bool (ZirkConstruction::*can)() const;
    void (ZirkConstruction::*run)();
};

const Role kRoles[] = {
    {&ZirkConstruction::canConstructionMakeNormal, &ZirkConstruction::constructionMakeNormal},
    {&ZirkConstruction::canConstructionMakeGiven, &ZirkConstruction::constructionMakeGiven},
    {&ZirkConstruction::canConstructionMakeFinal, &ZirkConstruction::constructionMakeFinal},
    {&ZirkConstruction::canConstructionMakeInitial, &ZirkConstruction::constructionMakeInitial},
    {&ZirkConstruction::canConstructionRecurse, &ZirkConstruction::constructionRecurse},
};

const char* const kFormulas[] = {"2", "1/0", "3*4+1", "(1+2)^2"};

// The sketch and the construction with the objects made in both, paired by
// the order they were made in.
struct Pair
{
    ZirkDocument sketch;
    ZirkConstruction construction;
    std::vector<G_ref*> inSketch;
    std::vector<G_ref*> inConstruction;
    QSet<G_ref*> known;

    // What the last action made in each document, paired; false when the two
    // went different ways (a command whose result depends on the document
    // kind), after which the input is not played.
    bool collect()
    {
        std::vector<G_ref*> a, b;
        for (G_ref* r : sketch.allRefs)
            if (!known.contains(r))
                a.push_back(r);
        for (G_ref* r : construction.allRefs)
            if (!known.contains(r))
                b.push_back(r);
        for (G_ref* r : a)
            known.insert(r);
        for (G_ref* r : b)
            known.insert(r);
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i]->type != b[i]->type || a[i]->kind != b[i]->kind)
                return false;
            inSketch.push_back(a[i]);
            inConstruction.push_back(b[i]);
        }
        // Deleted objects leave the documents; pairs of them go.
        for (size_t i = inSketch.size(); i-- > 0;) {
            const bool s = sketch.allRefs.contains(inSketch[i]);
            const bool c = construction.allRefs.contains(inConstruction[i]);
            if (s != c)
                return false;
            if (!s) {
                inSketch.erase(inSketch.begin() + i);
                inConstruction.erase(inConstruction.begin() + i);
            }
        }
        return true;
    }
    // Objects of the construction's role commands (recursion objects) are
    // the construction's alone, and so is the selection these commands
    // leave: the construction's follows the sketch's again.
    void afterRole()
    {
        for (G_ref* r : construction.allRefs)
            known.insert(r);
        G_refs mirrored;
        for (G_ref* r : sketch.selection().refs()) {
            for (size_t i = 0; i < inSketch.size(); ++i) {
                if (inSketch[i] == r)
                    mirrored.appendPlain(inConstruction[i]);
            }
        }
        construction.selection().selectOnly(mirrored);
    }
};

// Most objects one play may make: a sanitized build makes a few thousand a
// second.
constexpr qint64 kMaxObjects = 1500;
constexpr int kMaxActions = 80;
constexpr size_t kMaxObjectsBuilt = 48;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUp();
    std::srand(1);
    size_t at = 0;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    const int wantedDepth = next() % 16;

    Pair p;
    ZirkDocument& s = p.sketch;
    ZirkConstruction& c = p.construction;
    for (int action = 0; at < size && action < kMaxActions && p.inSketch.size() < kMaxObjectsBuilt;
         ++action) {
        const int op = next();
        const size_t n = p.inSketch.size();
        switch (op % 10) {
        case 0:
        case 1: {
            // Files keep free points as floats: these are exact in one, so
            // that what exists in the sketch still exists when it is read.
            const double x = next() * 2.5, y = next() * 2.0;
            freePoint(s, x, y);
            freePoint(c, x, y);
            break;
        }
        case 2:
        case 3: {
            G_refs a, b;
            const int count = 1 + next() % 4;
            for (int k = 0; k < count && n > 0; ++k) {
                const size_t i = size_t(next()) % n;
                if (a.contains(p.inSketch[i]))
                    continue;
                a.appendPlain(p.inSketch[i]);
                b.appendPlain(p.inConstruction[i]);
            }
            s.selection().selectOnly(a);
            c.selection().selectOnly(b);
            break;
        }
        case 4:
        case 5:
        case 6: {
            const Command& cmd = kCommands[size_t(next()) % (sizeof kCommands / sizeof kCommands[0])];
            if (cmd.can(s) && cmd.can(c)) {
                (s.*cmd.run)();
                (c.*cmd.run)();
            }
            break;
        }
        case 7: {
            const Role& role = kRoles[size_t(next()) % (sizeof kRoles / sizeof kRoles[0])];
            if ((c.*role.can)())
                (c.*role.run)();
            p.afterRole();
            break;
        }
        case 8: { // a point on the curve selected first
            if (s.selection().refs().isEmpty() || !(s.selection().refs().first()->type & G_CURVE))
                break;
            make(s, G_POINT, G_POINT_ON_CURVE, {s.selection().refs().first()});
            make(c, G_POINT, G_POINT_ON_CURVE, {c.selection().refs().first()});
            break;
        }
        default: { // a calculation over the selected values
            const QString formula = QString::fromLatin1(kFormulas[next() % 4]);
            G_refs a, b;
            for (int k = 0; k < s.selection().refs().count(); ++k) {
                if (s.selection().refs().at(k)->type & G_VALUE) {
                    a.appendPlain(s.selection().refs().at(k));
                    b.appendPlain(c.selection().refs().at(k));
                }
            }
            s.createCalculation(formula, a);
            c.createCalculation(formula, b);
            break;
        }
        }
        if (!p.collect())
            return 0;
    }

    // The construction as the user plays it: saved and opened again. Saving
    // puts its objects in file order, the order they are read back in.
    const QByteArray file = documentBytes(c);
    ZirkConstruction opened;
    if (readDocument(file, opened) != QDataStream::Ok || opened.allRefs.count() != c.allRefs.count())
        fail("a construction's own file does not open");
    const ZirkRecursionCounts counts = recursionCounts(&opened);
    const ZirkRecursionCounts made = recursionCounts(&c);
    if (counts.N != made.N || counts.F != made.F || counts.I != made.I || counts.L != made.L)
        fail("a construction opened from its file has other roles");

    // The copies of the givens, in given order.
    G_refs selection;
    for (G_ref* given : opened.givens) {
        const G_ref* original = c.allRefs.at(opened.allRefs.indexOf(given));
        size_t i = 0;
        while (i < p.inConstruction.size() && p.inConstruction[i] != original)
            ++i;
        if (i == p.inConstruction.size())
            return 0;
        selection.appendPlain(p.inSketch[i]);
    }
    s.selection().selectOnly(selection);
    const int which = int(ZirkConstruction::openConstructions().indexOf(&opened));
    if (!s.canPlay(which))
        fail("a construction does not play on copies of its own givens");

    auto within = [&](int depth) {
        const qint64 k = recursionCount(counts, depth);
        return k >= 0 && k <= kMaxObjects;
    };
    int depth = wantedDepth;
    while (depth > 0 && !within(depth))
        --depth;
    if (!within(depth))
        return 0;
    const qint64 estimate = recursionCount(counts, depth);

    const QByteArray before = documentBytes(s);
    const int objectsBefore = s.allRefs.count();
    zirkDialogHooks().askDepth = [depth](ZirkConstruction*) { return depth; };
    s.doPlay(which);
    zirkDialogHooks().askDepth = nullptr;
    const int built = s.allRefs.count() - objectsBefore;
    if (built > estimate) {
        std::fprintf(stderr, "depth %d: %d objects made, %lld estimated\n", depth, built,
                     (long long)estimate);
        fail("the play made more objects than its estimate");
    }

    const QByteArray after = documentBytes(s);
    ZirkDocument loaded;
    if (readDocument(after, loaded) != QDataStream::Ok)
        fail("the played sketch does not load");
    if (documentBytes(loaded) != after)
        fail("the played sketch, loaded and saved again, changed");
    if (built == 0)
        return 0;
    if (!s.canEditUndo())
        fail("the play left no undo step");
    s.editUndo();
    if (documentBytes(s) != before)
        fail("undoing the play does not give back the sketch before it");
    s.editRedo();
    if (documentBytes(s) != after)
        fail("redoing the play does not give back the sketch after it");
    return 0;
}
