// Construction roles: the role lists, the role operations with their undo
// steps, the role commands and their availability, recursion objects, and
// the role classes a play works from.
#include "document/refsearch.h"
#include "document/zirkconstruction.h"
#include "document/zirkplay.h"
#include "document/zirkpredicates.h"
#include "document/zirkroles.h"

#include "graph/g_assert.h"
#include "graph/g_kinds.h"
#include "graph/g_ref.h"

#include <QList>

#include <vector>

namespace {

// Every live ZirkConstruction: the constructor appends, the destructor removes, and
// openConstructions returns the list.
QList<ZirkConstruction*>& openList()
{
    static QList<ZirkConstruction*> list;
    return list;
}

// Bits of a node's cached class. ClassKnown marks every node the parent-first pass visited, so a
// cached entry is never zero; the child-first pass adds ClassNeeded.
enum : quint8 {
    ClassKnown = 1,
    ClassNeeded = 2,
    ClassPerLevel = 4,
    ClassAfterFinal = 8,
};

} // namespace

ZirkConstruction::ZirkConstruction(QObject* parent) : ZirkDocument(parent)
{
    openList().append(this);
    // Any change of the graph may change the classes.
    connect(this, &ZirkDocument::documentChanged, this, [this] { mClasses.clear(); });
}

ZirkConstruction::~ZirkConstruction()
{
    openList().removeOne(this);
}

const QList<ZirkConstruction*>& ZirkConstruction::openConstructions()
{
    return openList();
}

// The node joins finals or initials by its bits; givens are not appended here, and normal nodes
// belong to no list. Loops are kept apart because their presence blocks role changes.
void ZirkConstruction::addRef(G_ref* ref)
{
    ZirkDocument::addRef(ref);
    if (isFinal(ref))
        finals.append(ref);
    else if (isInitial(ref))
        initials.append(ref);
    if (ref->type == G_LOOP)
        loops.append(ref);
    mClasses.clear();
}

// Must run before given or final change, since the list to leave is read from those bits.
void ZirkConstruction::leaveRoleList(G_ref* ref)
{
    if (isGiven(ref))
        givens.removeRef(ref);
    else if (isFinal(ref))
        finals.removeRef(ref);
    else if (isInitial(ref))
        initials.removeRef(ref);
}

// --- Role operations -----------------------------------------------------------

void ZirkConstruction::makeNormal(G_ref* ref)
{
    // The undo step keeps the old bits and the old index in givens, taken before ref leaves that
    // list.
    if (isNormal(ref))
        return;
    record(new ZirkUndoRole(this, ref, ref->given, ref->final, givens.indexOf(ref)));
    leaveRoleList(ref);
    ref->given = false;
    ref->final = false;
    mClasses.clear();
    setModified(true);
}

// An index outside 0..count appends: with three givens, 5 or -1 makes ref the fourth, while 1
// makes it the second.
void ZirkConstruction::makeGiven(G_ref* ref, int index)
{
    if (isGiven(ref))
        return;
    record(new ZirkUndoRole(this, ref, ref->given, ref->final, -1));
    leaveRoleList(ref);
    ref->given = true;
    ref->final = false;
    if (index < 0 || index > givens.count())
        givens.appendPlain(ref);
    else
        givens.insert(index, ref);
    mClasses.clear();
    setModified(true);
}

void ZirkConstruction::makeFinal(G_ref* ref)
{
    if (isFinal(ref))
        return;
    record(new ZirkUndoRole(this, ref, ref->given, ref->final, givens.indexOf(ref)));
    leaveRoleList(ref);
    ref->given = false;
    ref->final = true;
    finals.appendPlain(ref);
    mClasses.clear();
    setModified(true);
}

void ZirkConstruction::makeInitial(G_ref* ref)
{
    if (isInitial(ref))
        return;
    record(new ZirkUndoRole(this, ref, ref->given, ref->final, givens.indexOf(ref)));
    leaveRoleList(ref);
    ref->given = true;
    ref->final = true;
    initials.appendPlain(ref);
    mClasses.clear();
    setModified(true);
}

// Reapplies the recorded role through the same operations, so role lists, the cache and the
// modified flag follow, and a given returns to its recorded index.
void ZirkUndoRole::undo()
{
    if (given && final)
        construction->makeInitial(ref);
    else if (given)
        construction->makeGiven(ref, index);
    else if (final)
        construction->makeFinal(ref);
    else
        construction->makeNormal(ref);
}

// --- Availability ----------------------------------------------------------------

bool ZirkConstruction::passesRoleChangeCheck(const G_ref* x) const
{
    // Loops never change role, and while any loop exists a given keeps its role.
    return x->type != G_LOOP && !(isGiven(x) && !loops.isEmpty());
}

// Givens pass at once, and with loops present nothing else does. x fails as the second parent of a
// trace locus child, or when a DependsOnSearch from some trace locus's second parent to x, started
// at that locus's first parent, fails.
bool ZirkConstruction::passesLocusCheck(G_ref* x) const
{
    if (x->type == G_LOOP)
        return false;
    if (isGiven(x))
        return true;
    if (!loops.isEmpty())
        return false;
    for (const G_ref* child : x->children) {
        if (child->type == G_LOCUS && child->kind == G_LOCUS_TRACE && child->parents.count() > 1
            && child->parents.at(1) == x)
            return false;
    }
    for (const G_ref* locus : allRefs) {
        if (locus->type != G_LOCUS || locus->kind != G_LOCUS_TRACE || locus->parents.count() < 2)
            continue;
        DependsOnSearch reaches(locus->parents.at(1), x);
        if (!reaches.search(G_refs{locus->parents.at(0)}))
            return false;
    }
    return true;
}

// At least one selected node must not be normal yet, so an empty selection gives false.
bool ZirkConstruction::canConstructionMakeNormal() const
{
    bool someNotNormal = false;
    for (const G_ref* x : selection().refs()) {
        if (!passesRoleChangeCheck(x))
            return false;
        someNotNormal = someNotNormal || !isNormal(x);
    }
    return someNotNormal;
}

// Nodes already given are skipped; each other one must pass both checks and have no final above
// it.
bool ZirkConstruction::canConstructionMakeGiven() const
{
    bool someNotGiven = false;
    for (G_ref* x : selection().refs()) {
        if (isGiven(x))
            continue;
        someNotGiven = true;
        if (!passesRoleChangeCheck(x) || !passesLocusCheck(x))
            return false;
        FinalAboveSearch finalAbove;
        if (finalAbove.search(G_refs{x}))
            return false;
    }
    return someNotGiven;
}

// A parentless node skips the SourceAboveSearch over its parents.
bool ZirkConstruction::canConstructionMakeFinal() const
{
    bool someNotFinal = false;
    for (G_ref* x : selection().refs()) {
        if (isFinal(x))
            continue;
        someNotFinal = true;
        if (!passesRoleChangeCheck(x))
            return false;
        GivenBelowSearch givenBelow;
        if (givenBelow.search(G_refs{x}))
            return false;
        if (!x->parents.isEmpty()) {
            SourceAboveSearch source;
            if (!source.search(x->parents))
                return false;
        }
    }
    return someNotFinal;
}

// Besides the strict searches, a SourceAboveSearch seeded with x must still succeed over each
// other final's parents.
bool ZirkConstruction::canConstructionMakeInitial() const
{
    bool someNotInitial = false;
    for (G_ref* x : selection().refs()) {
        if (isInitial(x))
            continue;
        someNotInitial = true;
        if (!passesRoleChangeCheck(x))
            return false;
        FinalAboveStrictSearch finalAbove;
        if (finalAbove.search(G_refs{x}))
            return false;
        GivenBelowStrictSearch givenBelow;
        if (givenBelow.search(G_refs{x}))
            return false;
        for (const G_ref* f : finals) {
            if (f == x || f->parents.isEmpty())
                continue;
            SourceAboveSearch source(x);
            if (!source.search(f->parents))
                return false;
        }
    }
    return someNotInitial;
}

// Givens are checked here too; then the non-empty selection must match the givens. matches takes a
// non-const construction, hence the cast.
bool ZirkConstruction::canConstructionRecurse() const
{
    for (G_ref* x : selection().refs()) {
        FinalAboveStrictSearch finalAbove;
        if (finalAbove.search(G_refs{x}))
            return false;
        if (!isGiven(x)) {
            OutletBelowSearch outlet;
            if (!outlet.search(G_refs{x}))
                return false;
        }
    }
    return selection().refs().count() >= 1
        && matches(const_cast<ZirkConstruction*>(this), selection().refs());
}

// --- Commands ----------------------------------------------------------------------

void ZirkConstruction::constructionMakeNormal()
{
    ZIRK_REQUIRE_MEMBER(canConstructionMakeNormal);
    const G_refs selected = selection().refs();
    // Each node that changes role records its own undo step; one documentChanged follows the whole
    // loop.
    for (G_ref* r : selected)
        makeNormal(r);
    emit documentChanged();
}

void ZirkConstruction::constructionMakeGiven()
{
    ZIRK_REQUIRE_MEMBER(canConstructionMakeGiven);
    const G_refs selected = selection().refs();
    for (G_ref* r : selected)
        makeGiven(r, -1);
    emit documentChanged();
}

void ZirkConstruction::constructionMakeFinal()
{
    ZIRK_REQUIRE_MEMBER(canConstructionMakeFinal);
    const G_refs selected = selection().refs();
    for (G_ref* r : selected)
        makeFinal(r);
    emit documentChanged();
}

void ZirkConstruction::constructionMakeInitial()
{
    ZIRK_REQUIRE_MEMBER(canConstructionMakeInitial);
    const G_refs selected = selection().refs();
    for (G_ref* r : selected)
        makeInitial(r);
    emit documentChanged();
}

void ZirkConstruction::constructionRecurse()
{
    ZIRK_REQUIRE_MEMBER(canConstructionRecurse);
    QList<int> perm;
    // perm maps given slots to selected indices: perm {2, 0, 1} makes selected nodes 2, 0 and 1
    // the loop's parents, in that order. A failed match after the availability check is treated as
    // an assertion failure, and nothing is made.
    if (!matchGivens(selection().refs(), givenMasks(this), &perm)) {
        G_assertFailed("tmp", "ZirkConstruction", __LINE__);
        return;
    }
    G_refs parents;
    for (int i = 0; i < perm.size(); ++i)
        parents.appendPlain(selection().refs().at(perm.at(i)));
    G_ref* loop = createRef(G_LOOP, 0, parents);
    if (!loop)
        return;
    loop->label.setFormulaText(QString());
    selection().selectOnly(G_refs{loop});
    emit documentChanged();
}

// --- Role classes ------------------------------------------------------------------

quint8 ZirkConstruction::roleClasses(const G_ref* ref)
{
    // The whole graph is classified at once and kept until a role change, addRef or
    // documentChanged clears the cache. Traced on given A, normal B below A, final C below B: all
    // three are per level (A as given, B and C by inheritance); only C is after final; C is needed
    // as final, B through C, and A, a given, is not.
    if (mClasses.isEmpty()) {
        // Parents first for the classes that look up, children first for the
        // one that looks down; one pass each over the whole graph.
        G_refs order;
        order.topologicalSort(allRefs);
        const int n = order.count();
        mClasses.reserve(n);
        for (int i = 0; i < n; ++i) {
            const G_ref* x = order.at(i);
            bool perLevel = isFinal(x) || isGiven(x) || (isNormal(x) && x->parents.isEmpty());
            bool afterFinal = isFinal(x);
            for (const G_ref* p : x->parents) {
                const quint8 pc = mClasses.value(p, 0);
                // Per level passes to children except initials; after final passes to children
                // except those with the given bit set.
                if (!isInitial(x) && (pc & ClassPerLevel))
                    perLevel = true;
                if (!x->given && (pc & ClassAfterFinal))
                    afterFinal = true;
            }
            mClasses.insert(
                x, quint8(ClassKnown | (perLevel ? ClassPerLevel : 0) | (afterFinal ? ClassAfterFinal : 0)));
        }
        for (int i = n - 1; i >= 0; --i) {
            const G_ref* x = order.at(i);
            // A set final bit or a normal leaf means needed; other non-givens are needed through a
            // needed child, and a given never is.
            bool needed = x->final || (isNormal(x) && x->children.isEmpty());
            if (!needed && !isGiven(x)) {
                for (const G_ref* c : x->children) {
                    if (mClasses.value(c, 0) & ClassNeeded) {
                        needed = true;
                        break;
                    }
                }
            }
            if (needed)
                mClasses[x] |= ClassNeeded;
        }
    }
    // Nodes outside allRefs read as 0, so all three predicates give false for them.
    return mClasses.value(ref, 0);
}

bool ZirkConstruction::isNeeded(const G_ref* ref)
{
    return roleClasses(ref) & ClassNeeded;
}

bool ZirkConstruction::isPerLevel(const G_ref* ref)
{
    return roleClasses(ref) & ClassPerLevel;
}

bool ZirkConstruction::isAfterFinal(const G_ref* ref)
{
    return roleClasses(ref) & ClassAfterFinal;
}
