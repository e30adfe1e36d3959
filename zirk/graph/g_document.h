#pragma once

#include <QString>

class G_drawstyle;
class G_ref;
class G_undoRecord;

// What a node needs of the document that owns it. The document layer
// implements it; the graph never sees more of the document than this.
class G_document
{
public:
    virtual ~G_document() = default;

    // Called when a node gets its object (created, loaded or restored).
    virtual void addRef(G_ref* ref) = 0;
    // Called when a node is removed; the document drops it from all its lists.
    virtual void delRef(G_ref* ref) = 0;
    // The style new objects get; the caller takes its own reference.
    virtual G_drawstyle* currentDrawstyle() const = 0;
    // The next automatic label text for ref, in plain notation.
    virtual QString defaultLabel(G_ref* ref) = 0;
    virtual bool isConstruction() const = 0;
    // Stores an undo record; the document takes ownership.
    virtual void record(G_undoRecord* record) = 0;
    // Re-sorts the object list so that parents precede children.
    virtual void sortRefs() = 0;

    // The given list of a construction. A plain sketch has no givens.
    virtual int givenIndex(const G_ref* ref) const;
    virtual G_ref* givenAt(int index) const;
    // Puts ref back into the given list at index (undo of a removal).
    virtual void insertGiven(G_ref* ref, int index);
};

// A set of nodes that a node knows it belongs to (the document's selection
// groups); a node leaves all its groups when it is destroyed.
class G_group
{
public:
    virtual ~G_group() = default;
    virtual void removeMember(G_ref* ref) = 0;
};
