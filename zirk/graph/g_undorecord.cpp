/*
 * Undo actions for the creation, removal and style records, each calling back into the node; the
 * style record holds one style reference until its undo hands it over.
 */
#include "graph/g_undorecord.h"

#include "geometry/drawstyle.h"
#include "graph/g_ref.h"

void G_undoCreation::undo()
{
    ref->remove();
}

void G_undoRemoval::undo()
{
    ref->restore(data, givenIndex);
}

G_undoDrawstyle::G_undoDrawstyle(G_ref* ref, G_drawstyle* oldStyle) : G_undoRecord(ref), style(oldStyle)
{
    style->retain();
}

G_undoDrawstyle::~G_undoDrawstyle()
{
    if (style)
        style->release();
}

void G_undoDrawstyle::undo()
{
    // setDrawstyle takes over our reference.
    G_drawstyle* old = style;
    style = nullptr;
    ref->setDrawstyle(old);
}
