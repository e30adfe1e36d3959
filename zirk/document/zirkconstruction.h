#pragma once

#include "document/zirkdocument.h"
#include "graph/g_undorecord.h"

#include <QHash>
#include <QList>

// A recorded construction: a document whose objects carry roles (given,
// final, initial or normal, from the two role bits of each node), with the
// ordered list of its givens and its recursion objects. Playing it on a
// sketch is in zirkplay.h.
class ZirkConstruction : public ZirkDocument
{
    Q_OBJECT

public:
    // Enters the program-wide list of open constructions.
    explicit ZirkConstruction(QObject* parent = nullptr);
    // Leaves that list.
    ~ZirkConstruction() override;

    bool isConstruction() const override { return true; }
    // As the document, then a final, initial or recursion object joins its
    // list. Givens are listed by the role operations and by loading.
    void addRef(G_ref* ref) override;
    // A removed object leaves the list of its role too; undo puts a given
    // back at its place.
    void delRef(G_ref* ref) override;

    int givenIndex(const G_ref* ref) const override { return givens.indexOf(ref); }
    G_ref* givenAt(int index) const override;
    void insertGiven(G_ref* ref, int index) override { givens.insert(index, ref); }

    // The type mask a player matches a selected object against for a given.
    static int givenTypeMask(G_ref* given);

    // --- Roles ------------------------------------------------------------
    // Each records its undo step first; an object that already has the role
    // is left alone and nothing is recorded.
    void makeNormal(G_ref* ref);
    // index -1 appends; otherwise the given is inserted there.
    void makeGiven(G_ref* ref, int index = -1);
    void makeFinal(G_ref* ref);
    void makeInitial(G_ref* ref);

    bool canConstructionMakeNormal() const;
    bool canConstructionMakeGiven() const;
    bool canConstructionMakeFinal() const;
    bool canConstructionMakeInitial() const;
    bool canConstructionRecurse() const;

    // --- What a play makes of each object -----------------------------------
    // needed: rebuilt at all; perLevel: rebuilt at every level of recursion
    // (the others are built once and shared); afterFinal: a final or built
    // from one. Computed for every object at once and remembered until the
    // construction changes or clearRoleClasses() is called.
    bool isNeeded(const G_ref* ref);
    bool isPerLevel(const G_ref* ref);
    bool isAfterFinal(const G_ref* ref);
    void clearRoleClasses() { mClasses.clear(); }

    // Every live construction, oldest first; the index names a construction
    // for the Play menu and canPlay(which).
    static const QList<ZirkConstruction*>& openConstructions();

    G_refs givens;
    G_refs finals;
    G_refs initials;
    G_refs loops; // recursion objects

public slots:
    void constructionMakeNormal();
    void constructionMakeGiven();
    void constructionMakeFinal();
    void constructionMakeInitial();
    // A recursion object on the selection, its parents in given order.
    void constructionRecurse();

private:
    // Takes ref out of the list its current role keeps it in.
    void leaveRoleList(G_ref* ref);
    bool passesRoleChangeCheck(const G_ref* ref) const;
    bool passesLocusCheck(G_ref* ref) const;
    quint8 roleClasses(const G_ref* ref);

    QHash<const G_ref*, quint8> mClasses;
};

// The undo step of a role change: the object's old role bits and, for an old
// given, its place among the givens. Undoing goes through the role operation
// of the old role, which records the way back.
class ZirkUndoRole : public G_undoRecord
{
public:
    ZirkUndoRole(ZirkConstruction* construction, G_ref* ref, bool given, bool final, int index)
        : G_undoRecord(ref), construction(construction), given(given), final(final), index(index)
    {
    }
    void undo() override;

    ZirkConstruction* construction;
    bool given;
    bool final;
    int index;
};
