#pragma once

#include "graph/g_document.h"
#include "graph/g_refs.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class G_drawstyle;
class G_undoRecord;

// The model of one sketch. It owns every node of its graph, the undo and
// redo stacks and the style new objects get.
class ZirkDocument : public QObject, public G_document
{
    Q_OBJECT

public:
    explicit ZirkDocument(QObject* parent = nullptr);
    ~ZirkDocument() override;

    virtual bool isConstruction() const override { return false; }
    // Appends ref to allRefs (and to selectedRefs when selected); modified.
    virtual void addRef(G_ref* ref) override;
    // Drops ref from allRefs and selectedRefs; modified.
    virtual void delRef(G_ref* ref) override;

    G_drawstyle* currentDrawstyle() const override { return mDrawstyle; }
    // The label text a new object gets, in plain notation: an image is named
    // after its source with a prime, a locus after its traced object, others
    // by a counter per type ("A".."Z", "AA".., "s_(1)", "P1", "M1", ...).
    QString defaultLabel(G_ref* ref) override;
    // Pushes onto the undo stack, or onto the redo stack while undoing; a new
    // change outside undo and redo clears the redo stack.
    void record(G_undoRecord* record) override;
    // Puts allRefs in parents-first order.
    void sortRefs() override;

    bool isModified() const { return modified; }
    void setModified(bool on);

    const QList<G_undoRecord*>& undoStack() const { return mUndo; }
    const QList<G_undoRecord*>& redoStack() const { return mRedo; }

    bool undoing = false;
    bool redoing = false;
    G_refs allRefs;
    G_refs selectedRefs;

signals:
    void documentModified();

private:
    QList<G_undoRecord*> mUndo; // newest first
    QList<G_undoRecord*> mRedo; // newest first
    QHash<int, int> mLabelCounters;
    G_drawstyle* mDrawstyle;
    bool modified = false;
    // Every node that was ever registered here, deleted ones included: they
    // live on for undo and are destroyed with the document.
    QSet<G_ref*> mOwned;
};
