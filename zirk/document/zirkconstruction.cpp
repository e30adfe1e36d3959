/*
 * Keeps role lists in step with the graph: a removed object leaves its role list and the recursion
 * list, and the cached play classes are dropped. givenAt answers null outside the list.
 */
#include "document/zirkconstruction.h"

#include "graph/g_ref.h"

void ZirkConstruction::delRef(G_ref* ref)
{
    ZirkDocument::delRef(ref);
    leaveRoleList(ref);
    if (ref->type == G_LOOP)
        loops.removeRef(ref);
    mClasses.clear();
}

G_ref* ZirkConstruction::givenAt(int index) const
{
    return index >= 0 && index < givens.count() ? givens.at(index) : nullptr;
}

int ZirkConstruction::givenTypeMask(G_ref* given)
{
    if (given->type & G_VALUE)
        return G_VALUE;
    if (given->type & G_FILLED)
        return G_FILLED;
    if (given->type & G_CURVE)
        return given->acceptedTypes();
    return given->type;
}
