#pragma once

#include <QList>

#include <unordered_set>
#include <vector>

class G_ref;

// An ordered list of graph nodes. Used for parents, children, the document's
// object list and every temporary list; duplicates are possible.
//
// Removal protocol: while a list holds removals, removeRef only notes the node
// in a hashed set; releaseRemovals then filters the list once. Deleting many
// nodes from a long list therefore costs one pass instead of one search and
// shift per node.
class G_refs
{
public:
    G_refs() = default;
    G_refs(std::initializer_list<G_ref*> refs);
    // Copies the elements only; a copy never holds removals.
    G_refs(const G_refs& other);
    G_refs& operator=(const G_refs& other);
    ~G_refs();

    int count() const { return int(elements.size()); }
    bool isEmpty() const { return elements.isEmpty(); }
    G_ref* at(int i) const { return elements.at(i); }
    G_ref* operator[](int i) const { return elements.at(i); }
    G_ref* first() const { return elements.first(); }
    G_ref* last() const { return elements.last(); }
    bool contains(const G_ref* ref) const;
    int indexOf(const G_ref* ref) const;
    QList<G_ref*>::const_iterator begin() const { return elements.cbegin(); }
    QList<G_ref*>::const_iterator end() const { return elements.cend(); }

    // Appends the node unless it is already in the list.
    void append(G_ref* ref);
    // Appends unconditionally (a child names a parent twice: two entries).
    void appendPlain(G_ref* ref);
    void insert(int index, G_ref* ref);
    void clear();
    // Erases the first occurrence, or notes the node while holding removals.
    void removeRef(G_ref* ref);

    void holdRemovals();
    void releaseRemovals();
    bool holdingRemovals() const { return mHoldingRemovals; }

    // Replaces the contents with everything reachable from roots along
    // children (roots included), parents before children, G_LOOP nodes last.
    // With a target, only children from which the target can be reached are
    // entered; the roots are always taken.
    void topologicalSort(const G_refs& roots, G_ref* target = nullptr);
    // Updates every element in list order.
    void updateAll(bool calculateOnly = false) const;

    // Same length and the same pointers in the same order.
    // Empty lists are compared by size: the list's own comparison hands a
    // null buffer to memcmp when one side was never allocated.
    bool operator==(const G_refs& other) const
    {
        if (elements.size() != other.elements.size())
            return false;
        return elements.isEmpty() || elements == other.elements;
    }
    bool operator!=(const G_refs& other) const { return !(*this == other); }

private:
    struct Frame
    {
        G_ref* node;
        int next;
    };
    static bool reaches(G_ref* start, G_ref* target, quint64 sort, std::vector<Frame>& stack);

    QList<G_ref*> elements;
    bool mHoldingRemovals = false;
    std::unordered_set<G_ref*>* pending = nullptr;
};
