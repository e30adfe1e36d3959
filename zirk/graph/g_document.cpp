/*
 * Default given-list members for a document with no givens: nothing found, nothing stored.
 */
#include "graph/g_document.h"

int G_document::givenIndex(const G_ref*) const
{
    return -1;
}

G_ref* G_document::givenAt(int) const
{
    return nullptr;
}

void G_document::insertGiven(G_ref*, int)
{
}
