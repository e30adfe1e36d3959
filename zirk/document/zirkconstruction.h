#pragma once

#include "document/zirkdocument.h"

// A recorded construction: a document whose objects carry roles, with the
// ordered list of its givens. Roles, recursion and playing build on this.
class ZirkConstruction : public ZirkDocument
{
    Q_OBJECT

public:
    explicit ZirkConstruction(QObject* parent = nullptr) : ZirkDocument(parent) {}

    bool isConstruction() const override { return true; }
    // A removed given leaves the given list too; undo puts it back.
    void delRef(G_ref* ref) override;

    int givenIndex(const G_ref* ref) const override { return givens.indexOf(ref); }
    G_ref* givenAt(int index) const override;
    void insertGiven(G_ref* ref, int index) override { givens.insert(index, ref); }

    // The type mask a player matches a selected object against for a given.
    static int givenTypeMask(G_ref* given);

    G_refs givens;
};
