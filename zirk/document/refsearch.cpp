/*
 * Memoised depth-first searches over the object graph. RefSearch::search walks a list, and
 * recursively what next() returns for each object, stopping at the first object whose test()
 * holds. Each subclass only chooses the hit test, the direction (parents or children) and the
 * objects where the walk stops.
 */
#include "document/refsearch.h"
#include "document/zirkroles.h"

#include "graph/g_ref.h"

bool RefSearch::search(const G_refs& list)
{
    if (list.isEmpty())
        return false;
    // A cheap first pass that reads only memo: a remembered hit answers at once, and a list whose
    // objects are all remembered as misses is settled without running any test.
    bool allKnown = true;
    for (const G_ref* x : list) {
        auto it = memo.constFind(x);
        if (it == memo.constEnd())
            allKnown = false;
        else if (it.value())
            return true;
    }
    if (allKnown)
        return false;
    for (G_ref* x : list) {
        auto it = memo.constFind(x);
        if (it != memo.constEnd()) {
            if (it.value())
                return true;
            continue;
        }
        if (test(x)) {
            memo.insert(x, true);
            return true;
        }
        const G_refs further = next(x);
        // An object with nothing further to visit counts as a miss without a recursive call.
        const bool found = !further.isEmpty() && search(further);
        // The answer is stored only after the object's whole subtree has been searched, so memo
        // never holds a half-searched object.
        memo.insert(x, found);
        if (found)
            return true;
    }
    return false;
}

bool DependsOnSearch::test(G_ref* x)
{
    return x == target;
}

G_refs DependsOnSearch::next(G_ref* x)
{
    if ((target && isGiven(target)) || isGiven(x) || x == excluded)
        return {};
    return x->children;
}

bool FinalAboveSearch::test(G_ref* x)
{
    return x->final;
}

G_refs FinalAboveSearch::next(G_ref* x)
{
    return isGiven(x) ? G_refs() : x->parents;
}

bool GivenBelowSearch::test(G_ref* x)
{
    return x->given || x->type == G_LOOP;
}

G_refs GivenBelowSearch::next(G_ref* x)
{
    return isFinal(x) ? G_refs() : x->children;
}

bool SourceAboveSearch::test(G_ref* x)
{
    // Finals and givens are checked before the target and initial exclusions, so a final or given
    // target still counts as a hit.
    if (isFinal(x) || isGiven(x))
        return true;
    if (x == target || isInitial(x))
        return false;
    return isNormal(x) && x->parents.isEmpty();
}

G_refs SourceAboveSearch::next(G_ref* x)
{
    if (isInitial(x) || x == target)
        return {};
    return x->parents;
}

bool FinalAboveStrictSearch::test(G_ref* x)
{
    return isFinal(x);
}

G_refs FinalAboveStrictSearch::next(G_ref* x)
{
    return x->given ? G_refs() : x->parents;
}

bool GivenBelowStrictSearch::test(G_ref* x)
{
    return isGiven(x);
}

G_refs GivenBelowStrictSearch::next(G_ref* x)
{
    return x->final ? G_refs() : x->children;
}

bool OutletBelowSearch::test(G_ref* x)
{
    return isFinal(x) || isInitial(x) || (isNormal(x) && x->children.isEmpty());
}

G_refs OutletBelowSearch::next(G_ref* x)
{
    return isGiven(x) ? G_refs() : x->children;
}
