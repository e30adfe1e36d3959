/*
 * Keeps the selected list and each node's selected flag in step: add, remove, clear and selectOnly
 * change both together, while the count, all and any queries test each node's type bits against a
 * mask. adopt and forget handle nodes joining or leaving the document, and reset drops every list
 * without touching any flag.
 */
#include "document/zirkselection.h"

#include "graph/g_ref.h"

int ZirkSelection::countOf(int mask) const
{
    int n = 0;
    for (const G_ref* r : mRefs) {
        if (r->type & mask)
            ++n;
    }
    return n;
}

bool ZirkSelection::allOf(int mask) const
{
    for (const G_ref* r : mRefs) {
        if (!(r->type & mask))
            return false;
    }
    return true;
}

bool ZirkSelection::anyOf(int mask) const
{
    for (const G_ref* r : mRefs) {
        if (r->type & mask)
            return true;
    }
    return false;
}

void ZirkSelection::add(G_ref* ref)
{
    if (ref->selected)
        return;
    ref->selected = true;
    mRefs.appendPlain(ref);
}

void ZirkSelection::remove(G_ref* ref)
{
    mRefs.removeRef(ref);
    ref->selected = false;
}

void ZirkSelection::clear()
{
    for (G_ref* ref : mRefs)
        ref->selected = false;
    mRefs.clear();
}

void ZirkSelection::selectOnly(const G_refs& refs)
{
    clear();
    for (G_ref* ref : refs)
        add(ref);
}

bool ZirkSelection::hasChosen() const
{
    for (const G_refs& chosen : mChosen) {
        if (!chosen.isEmpty())
            return true;
    }
    return false;
}

void ZirkSelection::clearChosen()
{
    for (G_refs& chosen : mChosen)
        chosen.clear();
}

void ZirkSelection::adopt(G_ref* ref)
{
    if (ref->selected)
        mRefs.append(ref);
}

void ZirkSelection::forget(G_ref* ref)
{
    // Also removes a node that is still listed although its flag is already cleared.
    if (ref->selected || mRefs.contains(ref))
        mRefs.removeRef(ref);
    ref->selected = false;
    for (G_refs& chosen : mChosen) {
        if (chosen.contains(ref))
            chosen.clear();
    }
}

void ZirkSelection::reset()
{
    // Flags stay as they are, unlike clear.
    mRefs.clear();
    clearChosen();
}
