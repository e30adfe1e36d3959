/*
 * Keeps a named member set in step with each member's own group list. Adding and removing update
 * both sides, and the destructor unhooks the group from every member still in the set.
 */
#include "document/selectiongroup.h"

#include "graph/g_ref.h"

SelectionGroup::SelectionGroup(ZirkDocument* document, const QString& name) : document(document), name(name)
{
    members.reserve(100);
}

SelectionGroup::~SelectionGroup()
{
    for (G_ref* ref : std::as_const(members))
        ref->removeGroup(this);
}

void SelectionGroup::addMember(G_ref* ref)
{
    members.insert(ref);
    ref->addGroup(this);
}

void SelectionGroup::removeMember(G_ref* ref)
{
    members.remove(ref);
    ref->removeGroup(this);
}

bool SelectionGroup::hasLiveMember() const
{
    for (const G_ref* ref : members) {
        if (!ref->deleted)
            return true;
    }
    return false;
}
