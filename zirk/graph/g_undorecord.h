#pragma once

#include <QByteArray>

class G_drawstyle;
class G_ref;

// One step of the document's undo or redo stack. A record's undo performs
// the inverse through the ordinary recording operations, so its own inverse
// lands on the other stack.
class G_undoRecord
{
public:
    explicit G_undoRecord(G_ref* ref) : ref(ref) { }
    virtual ~G_undoRecord() = default;
    virtual void undo() = 0;
    virtual bool needsReorder() const { return false; }

    G_ref* ref;
    bool groupEnd = false;
};

// The node was given its object: undo removes it again.
class G_undoCreation : public G_undoRecord
{
public:
    using G_undoRecord::G_undoRecord;
    void undo() override;
};

// The node was removed: undo rebuilds the object from its saved data.
class G_undoRemoval : public G_undoRecord
{
public:
    G_undoRemoval(G_ref* ref, QByteArray data, int givenIndex)
        : G_undoRecord(ref), data(std::move(data)), givenIndex(givenIndex)
    {
    }
    void undo() override;

    QByteArray data; // the object's own data as written by its save
    int givenIndex;  // position among a construction's givens, or -1
};

// The node's style was replaced: undo puts the old one back. The record
// holds one reference to the old style.
class G_undoDrawstyle : public G_undoRecord
{
public:
    G_undoDrawstyle(G_ref* ref, G_drawstyle* oldStyle);
    ~G_undoDrawstyle() override;
    void undo() override;

    G_drawstyle* style;
};
