// Playing constructions: matching a selection to the givens, rebuilding the
// construction in a sketch level by level, the recursion estimate and the
// quick test of a construction file.
#include "document/zirkplay.h"

#include "document/zirkanimator.h"
#include "document/zirkconstruction.h"
#include "document/zirkdialoghooks.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"

#include "geometry/drawstyle.h"
#include "geometry/streamlimits.h"
#include "graph/g_assert.h"
#include "graph/g_kinds.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// --- Matching ----------------------------------------------------------------------

bool matchGivens(const G_refs& selection, const QList<int>& masks, QList<int>* perm)
{
    // Pairs each given with a distinct selected object whose type meets the given's mask. A greedy
    // pass runs first, then one-step swaps repair it, and perm[i] is the selection index for given
    // i. For example, with objects [point, line] and masks [point|line, point], the greedy pass
    // gives given 0 the point and leaves given 1 unassigned. The repair then hands the point to
    // given 1 and moves given 0 to the line.
    const int n = selection.count();
    const int m = int(masks.size());
    if (perm)
        perm->clear();
    if (n != m)
        return false;
    // forward maps a given to an object, and backward maps an object to a given, with -1 meaning
    // free.
    QList<int> forward(m, -1);
    QList<int> backward(n, -1);
    auto fits = [&](int j, int i) { return (selection.at(j)->type & masks.at(i)) != 0; };

    int unassigned = 0;
    for (int i = 0; i < m; ++i) {
        bool anyFits = false;
        for (int j = 0; j < n; ++j) {
            if (!fits(j, i))
                continue;
            anyFits = true;
            if (backward.at(j) == -1) {
                forward[i] = j;
                backward[j] = i;
                break;
            }
        }
        // A given that no object fits at all fails at once.
        if (!anyFits)
            return false;
        if (forward.at(i) == -1)
            ++unassigned;
    }

    // Each repair frees an object for a left-over given b by moving the given
    // c that holds it to another free object; then the scan starts over.
    while (unassigned > 0) {
        bool swapped = false;
        for (int b = 0; b < m && !swapped; ++b) {
            if (forward.at(b) != -1)
                continue;
            for (int j = 0; j < n && !swapped; ++j) {
                if (!fits(j, b))
                    continue;
                const int c = backward.at(j);
                // The greedy pass took every free object that fits a given, so an object fitting
                // an unassigned given is held by another given. Reaching these branches is
                // reported and skipped.
                if (c == -1) {
                    G_assertFailed("revperm[j] != -1", "ZirkConstruction", __LINE__);
                    continue;
                }
                if (c == b) {
                    G_assertFailed("x != i", "ZirkConstruction", __LINE__);
                    continue;
                }
                for (int k = 0; k < n; ++k) {
                    if (k == j || backward.at(k) != -1 || !fits(k, c))
                        continue;
                    forward[b] = j;
                    backward[j] = b;
                    forward[c] = k;
                    backward[k] = c;
                    --unassigned;
                    swapped = true;
                    break;
                }
            }
        }
        // A pass with no possible swap ends the matching as failed.
        if (!swapped)
            return false;
    }
    if (perm)
        *perm = forward;
    return true;
}

// The masks follow the order of construction->givens, so index i of a permutation names given i.
QList<int> givenMasks(ZirkConstruction* construction)
{
    QList<int> masks;
    masks.reserve(construction->givens.count());
    for (G_ref* g : construction->givens)
        masks.append(g->acceptedTypes());
    return masks;
}

bool matches(ZirkConstruction* construction, const G_refs& selection)
{
    return construction && matchGivens(selection, givenMasks(construction), nullptr);
}

int fileMatch(QIODevice& file, const G_refs& selection)
{
    // The result is 0 for an unreadable, damaged or non-construction file, or one of version 0.0.
    // It is 1 for a construction whose givens do not match, and 2 for one that does.
    if (!file.isReadable() || file.size() <= 4)
        return 0;
    file.seek(0);
    const ZirkHeader header = quickFileTest(file);
    if (!header.valid || !header.isConstruction || (header.major == 0 && header.minor == 0))
        return 0;
    QDataStream in(&file);
    in.setVersion(zirkFileStreamVersion);
    QString magic;
    qint32 count = 0;
    in >> magic >> count;
    // Each mask takes four bytes; a count beyond the file is damage.
    if (in.status() != QDataStream::Ok || count < 0 || count > (file.size() - file.pos()) / 4)
        return 0;
    QList<int> masks;
    masks.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        qint32 mask = 0;
        in >> mask;
        masks.append(mask);
    }
    if (in.status() != QDataStream::Ok)
        return 0;
    return matchGivens(selection, masks, nullptr) ? 2 : 1;
}

int fileMatch(const QString& path, const G_refs& selection)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return fileMatch(file, selection);
}

// --- Playing -----------------------------------------------------------------------

QRect placementRect(const QRect& window)
{
    // Windows larger than 100 in both directions lose 30 pixels on each side. For example, 800x600
    // at the origin becomes 740x540 at (30, 30), while smaller windows are used whole.
    QRect r = window;
    if (r.width() > 100 && r.height() > 100) {
        r.setWidth(r.width() - 60);
        r.setHeight(r.height() - 60);
        r.translate(30, 30);
    }
    return r;
}

namespace {

// One draw from the program's generator between two edges of the placement
// rectangle; a rectangle with no extent that way gives its edge.
int randomBetween(int a, int b)
{
    const int low = std::min(a, b);
    const int span = std::abs(a - b);
    const int r = std::rand();
    // The draw is low + r % span, so the far edge itself is never drawn, and the order of the
    // arguments does not matter.
    return span > 0 ? low + r % span : low;
}

// Bit flags for each object's role in a play, combined in PlayPlan::what.
enum : quint8 {
    WhatGiven = 1,
    WhatLoop = 2,
    WhatFinal = 4,
    WhatNeeded = 8,
    WhatShared = 16, // initial, or built from initials only
    WhatAfterFinal = 32,
    WhatPlaced = 64, // free point or text: goes to a random place
};

// Everything a play needs to know of the construction, worked out once:
// objects in play order by dense index, their parents as indices, their
// classes and their saved data.
struct PlayPlan
{
    std::vector<G_ref*> order;
    std::vector<quint8> what;
    std::vector<std::vector<int>> parents;
    std::vector<QByteArray> data;
    std::vector<int> givenIndex; // construction index of given i
    int loopCount = 0;

    explicit PlayPlan(ZirkConstruction* c)
    {
        G_refs sorted;
        // The topological order puts parents before children, so one forward pass over the indices
        // can build each object from built parents.
        sorted.topologicalSort(c->allRefs);
        const int n = sorted.count();
        order.assign(sorted.begin(), sorted.end());
        QHash<const G_ref*, int> index;
        index.reserve(n);
        for (int i = 0; i < n; ++i)
            index.insert(order[i], i);
        what.assign(n, 0);
        parents.resize(n);
        data.resize(n);
        for (int i = 0; i < n; ++i) {
            G_ref* g = order[i];
            quint8 w = 0;
            if (g->given && !g->final)
                w |= WhatGiven;
            if (g->type == G_LOOP) {
                w |= WhatLoop;
                ++loopCount;
            }
            if (g->final && !g->given)
                w |= WhatFinal;
            if (c->isNeeded(g))
                w |= WhatNeeded;
            if ((g->given && g->final) || !c->isPerLevel(g))
                w |= WhatShared;
            if (c->isAfterFinal(g))
                w |= WhatAfterFinal;
            if ((g->type == G_POINT && g->kind == G_POINT_FREE) || (g->type & G_TEXT))
                w |= WhatPlaced;
            what[i] = w;
            parents[i].reserve(g->parents.count());
            for (const G_ref* p : g->parents)
                parents[i].push_back(index.value(p, -1));
            // Saved data is kept only for needed objects that are actually built, meaning neither
            // givens nor recursion objects.
            if (g->object && (w & WhatNeeded) && !(w & (WhatGiven | WhatLoop))) {
                QBuffer buffer(&data[i]);
                buffer.open(QIODevice::WriteOnly);
                QDataStream out(&buffer);
                out.setVersion(zirkFileStreamVersion);
                g->object->save(out);
            }
        }
        for (const G_ref* g : c->givens)
            givenIndex.push_back(index.value(g, -1));
    }
};

class Player
{
public:
    Player(ZirkConstruction* c, ZirkDocument* target, const ZirkPlayOptions& options)
        : plan(c), target(target), options(options), place(placementRect(options.window))
    {
    }

    ZirkPlayResult run(const G_refs& selection, const QList<int>& perm, int depth);

private:
    struct Level
    {
        std::vector<G_ref*> local;
        int depth;
        size_t next = 0;
    };

    G_ref* build(int i, const std::vector<G_ref*>& local);

    PlayPlan plan;
    ZirkDocument* target;
    const ZirkPlayOptions& options;
    QRect place;
    ZirkPlayResult result;
};

ZirkPlayResult Player::run(const G_refs& selection, const QList<int>& perm, int depth)
{
    const size_t n = plan.order.size();
    const int givens = int(plan.givenIndex.size());
    // shared holds, by construction index, the objects built once for all levels. Each level's
    // local starts as a copy of it and maps indices to objects built in the target.
    std::vector<G_ref*> shared(n, nullptr);
    size_t sharedCount = 0;

    // Levels are kept on a stack of our own rather than the call stack: a
    // single recursion object may go thousands of levels deep.
    std::vector<Level> levels;
    // The outer level starts at the requested depth, with each given mapped through perm to its
    // selected object.
    levels.push_back({shared, depth});
    for (int i = 0; i < givens; ++i) {
        if (plan.givenIndex[i] >= 0)
            levels.back().local[plan.givenIndex[i]] = selection.at(perm.at(i));
    }

    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next >= n) {
            levels.pop_back();
            if (!levels.empty()) {
                // What the deeper level shared is known here from now on.
                std::vector<G_ref*>& local = levels.back().local;
                // Shared objects built by the finished deeper level are copied up, so that this
                // level does not build them again. A sharedCount of zero skips the scan.
                for (size_t k = 0; k < n && sharedCount > 0; ++k) {
                    if (shared[k])
                        local[k] = shared[k];
                }
            }
            continue;
        }
        const size_t i = level.next++;
        const quint8 w = plan.what[i];
        // A recursion object at depth 0 ends the recursion. Otherwise its parents, which must be
        // exactly as many as the givens and all built, become the givens of a new level one
        // deeper.
        if (w & WhatLoop) {
            if (level.depth == 0)
                continue;
            const std::vector<int>& ps = plan.parents[i];
            bool complete = int(ps.size()) == givens;
            std::vector<G_ref*> mapped;
            mapped.reserve(ps.size());
            for (int p : ps) {
                G_ref* r = p >= 0 ? level.local[p] : nullptr;
                complete = complete && r;
                mapped.push_back(r);
            }
            if (!complete) {
                // Never rebuild with a given left unmapped.
                ++result.skipped;
                continue;
            }
            // The deeper level starts from what is shared so far.
            Level deeper{shared, level.depth - 1};
            for (int g = 0; g < givens; ++g) {
                if (plan.givenIndex[g] >= 0)
                    deeper.local[plan.givenIndex[g]] = mapped[g];
            }
            levels.push_back(std::move(deeper));
            continue;
        }
        if (w & WhatGiven)
            continue;
        // Finals and what follows them are built only at depth 0, the innermost level.
        if ((w & (WhatFinal | WhatAfterFinal)) && level.depth > 0)
            continue;
        // An object already present is skipped, whether it is a given mapped above or shared from
        // a deeper level. So is one the construction does not need.
        if (level.local[i] || !(w & WhatNeeded))
            continue;
        G_ref* made = build(int(i), level.local);
        if (!made) {
            ++result.skipped;
            continue;
        }
        level.local[i] = made;
        // Recording a shared object lets every later level, and the levels above through the copy
        // on pop, reuse it.
        if (w & WhatShared) {
            if (!shared[i])
                ++sharedCount;
            shared[i] = made;
        }
    }
    result.played = true;
    return result;
}

G_ref* Player::build(int i, const std::vector<G_ref*>& local)
{
    // Returns null when a parent is missing or the type has no object class, and run counts each
    // such case as skipped.
    G_ref* g = plan.order[i];
    G_refs parents;
    for (int p : plan.parents[i]) {
        G_ref* r = p >= 0 ? local[p] : nullptr;
        if (!r)
            return nullptr;
        parents.appendPlain(r);
    }
    int type = g->type;
    // A given curve may have been matched to another kind of curve; its
    // images follow what it became.
    if ((type & G_CURVE) && g->kind <= G_REFLECTED && !parents.isEmpty() && (parents.first()->type & G_CURVE))
        type = parents.first()->type;
    if (!G_ref::hasObjectClass(type))
        return nullptr;

    auto* ref = new G_ref(target);
    ref->create(type, g->kind, parents, target, false);
    // The construction's draw style is retained before the new ref's style is released.
    g->drawstyle->retain();
    ref->drawstyle->release();
    ref->drawstyle = g->drawstyle;
    ref->visible = g->visible;
    ref->labelVisible = g->labelVisible;
    ref->label.setFormulaText(g->label.text());
    ref->label.offset = g->label.offset;
    ref->label.param = g->label.param;

    const quint8 w = plan.what[i];
    const bool point = type == G_POINT && (g->kind == G_POINT_FREE || g->kind == G_POINT_ON_CURVE);
    // Free points and points on curves skip the saved data, because their place is drawn fresh
    // below.
    if (ref->object && !point && !plan.data[i].isEmpty()) {
        // What the object keeps of its own (a calculation's formula, a
        // locus's sample count) travels as in a file.
        QDataStream in(plan.data[i]);
        in.setVersion(zirkFileStreamVersion);
        ref->object->load(in);
    }
    if (w & WhatPlaced) {
        // y is drawn before x, both within the placement rectangle.
        const int y = randomBetween(place.top(), place.bottom());
        const int x = randomBetween(place.left(), place.right());
        if (auto* p = dynamic_cast<G_pointObject*>(ref->object))
            p->point = G_point(x, y);
        else if (auto* v = dynamic_cast<G_valueObject*>(ref->object))
            v->position = G_point(x, y);
    } else if (type == G_POINT && g->kind == G_POINT_ON_CURVE) {
        if (auto* p = dynamic_cast<G_pointObject*>(ref->object))
            p->param = (std::rand() % 1000) * 0.001;
    }
    ref->update();
    ++result.built;
    // The progress callback sees only objects that exist and are visible after the update.
    if (options.progress && ref->exists && ref->visible)
        options.progress(ref);
    return ref;
}

} // namespace

ZirkPlayResult play(ZirkConstruction* construction, const G_refs& selection, ZirkDocument* target, int depth,
                    const ZirkPlayOptions& options)
{
    ZirkPlayResult result;
    if (!construction || !target)
        return result;
    QList<int> perm;
    if (!matchGivens(selection, givenMasks(construction), &perm)) {
        G_assertFailed("tmp", "ZirkConstruction", __LINE__);
        return result;
    }
    construction->clearRoleClasses();
    Player player(construction, target, options);
    // Without recursion objects the depth is 0, and a negative depth counts as 0.
    result = player.run(selection, perm, construction->loops.isEmpty() ? 0 : std::max(depth, 0));
    construction->clearRoleClasses();
    return result;
}

// --- Estimate ------------------------------------------------------------------------

ZirkRecursionCounts recursionCounts(ZirkConstruction* construction)
{
    ZirkRecursionCounts counts;
    counts.L = construction->loops.count();
    // The finals and everything built from them, each once.
    QHash<const G_ref*, bool> below;
    std::vector<G_ref*> pending(construction->finals.begin(), construction->finals.end());
    while (!pending.empty()) {
        G_ref* x = pending.back();
        pending.pop_back();
        if (below.contains(x))
            continue;
        below.insert(x, true);
        for (G_ref* c : x->children)
            pending.push_back(c);
    }
    // Recursion objects are never built: they count in L alone. Counted among
    // the finals' descendants or the objects built once as well, they would be
    // taken off N twice, and recursion objects on initials only would pass a
    // play of billions of objects as one of a few.
    counts.F = 0;
    for (auto it = below.cbegin(); it != below.cend(); ++it) {
        if (it.key()->type != G_LOOP)
            ++counts.F;
    }
    int needed = 0;
    int shared = 0;
    for (const G_ref* r : construction->allRefs) {
        if (construction->isNeeded(r))
            ++needed;
        if (!construction->isPerLevel(r) && r->type != G_LOOP)
            ++shared;
    }
    counts.I = shared;
    counts.N = needed - counts.F - counts.I - counts.L;
    return counts;
}

qint64 recursionCount(const ZirkRecursionCounts& k, int depth)
{
    // -1 means "too many". With L 1 the count is (d + 1)N + F + I, for example N 3, F 2, I 1 and
    // depth 4 give 18. With L 2 or more it is N(L^(d+1) - 1)/(L - 1) + F·L^d + I, for example L 2
    // and depth 2 give 21 + 8 + 1 = 30.
    const double limit = 1000000;
    const double d = depth;
    if (k.L >= 2 && depth >= 31 && k.N + k.F > 0)
        return -1;
    if (k.L == 1) {
        const double c = (d + 1) * k.N + k.F + k.I;
        return c >= limit ? -1 : qint64(std::llround(c));
    }
    if (depth == 0) {
        const qint64 c = std::llround(k.N + k.F + k.I);
        return c >= qint64(limit) ? -1 : c;
    }
    if (k.L < 2) // no recursion object: nothing recurses, whatever the depth
        return recursionCount(k, 0);
    const double lnL = std::log(double(k.L));
    const double grow =
        std::max(std::log(k.N + 1e-7) + (d + 1) * lnL - std::log(k.L - 1.0), std::log(k.F + 1e-7) + d * lnL);
    if (std::log(2.0) + grow > std::log(1e7))
        return -1;
    const double c = k.N * (std::pow(k.L, d + 1) - 1) / (k.L - 1) + k.F * std::pow(k.L, d) + k.I;
    const qint64 rounded = std::llround(c);
    return rounded > qint64(limit) ? -1 : rounded;
}

QString recursionStatus(qint64 count)
{
    // A negative count means too many.
    if (count < 0)
        return QCoreApplication::translate("ZirkRecursionDialog", "Will produce too many objects.");
    return QCoreApplication::translate("ZirkRecursionDialog", "Will produce %1 objects.").arg(count);
}

// --- The Play menu -----------------------------------------------------------------

bool ZirkDocument::canPlay(int which) const
{
    const QList<ZirkConstruction*>& list = ZirkConstruction::openConstructions();
    // The index must name an open construction whose givens match the current selection.
    return which >= 0 && which < list.size() && matches(list.at(which), mSelection.refs());
}

void ZirkDocument::doPlay(int which)
{
    doPlay(which, ZirkPlayOptions());
}

void ZirkDocument::doPlay(int which, const ZirkPlayOptions& options)
{
    if (!canPlay(which)) {
        G_assertFailed("canPlay(which)", "menu", __LINE__);
        return;
    }
    ZirkConstruction* construction = ZirkConstruction::openConstructions().at(which);
    int depth = 0;
    // The depth is asked for only when the construction recurses and a depth hook is set. A
    // negative answer cancels the play.
    if (const auto& ask = zirkDialogHooks().askDepth; !construction->loops.isEmpty() && ask) {
        depth = ask(construction);
        if (depth < 0)
            return;
    }
    // The selection is copied before play, and cleared only after the new objects are built.
    const G_refs selection = mSelection.refs();
    zirkStopAnimations(this);
    emit documentChanged();
    play(construction, selection, this, depth, options);
    mSelection.clear();
    emit documentChanged();
}
