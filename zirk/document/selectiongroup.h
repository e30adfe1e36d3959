#pragma once

#include "graph/g_document.h"

#include <QSet>
#include <QString>

class ZirkDocument;

// A named set of objects of one document. Members whose deleted flag is set
// stay in the set but count for nothing until undo brings them back.
class SelectionGroup : public G_group
{
public:
    SelectionGroup(ZirkDocument* document, const QString& name);
    // Leaves every member's group list.
    ~SelectionGroup() override;
    SelectionGroup(const SelectionGroup&) = delete;
    SelectionGroup& operator=(const SelectionGroup&) = delete;

    void addMember(G_ref* ref);
    void removeMember(G_ref* ref) override;
    // Whether some member is not deleted.
    bool hasLiveMember() const;

    ZirkDocument* document;
    QString name;
    QSet<G_ref*> members;
};
