#pragma once

#include <QHash>
#include <QList>
#include <QPair>

#include <vector>

class G_ref;
class G_refs;

// Where removed nodes stood, so that undo puts them back in place. The index
// each node had at its removal is counted as if removals happened one at a
// time in their order, also while a list holds its removals for one pass.
class ZirkRemovals
{
public:
    // Forgets everything (the document is emptied).
    void clear();

    // Notes where ref stands in list, which is about to drop it.
    void noteRemoval(const G_refs& list, G_ref* ref);
    // Whether ref was removed while list held the removals now pending.
    bool isHeld(G_ref* ref) const { return mHeldIndex.contains(ref); }
    // The pending removals were carried out: positions start afresh.
    void forgetHeld();

    // A replay begins: no node has been restored by it yet.
    void startReplay() { mRestored.clear(); }
    // ref came back (appended to the list); remembers its recorded index.
    void noteRestored(G_ref* ref);
    // Moves every node restored since startReplay() back to its recorded
    // index in list, the other nodes keeping their order.
    void putRestoredInPlace(G_refs& list);

private:
    QHash<G_ref*, int> mRemovedAt;
    // Positions in the list while it holds its removals, with the removals of
    // that pass so far.
    QHash<G_ref*, int> mHeldIndex;
    std::vector<int> mHeldRemoved; // Fenwick tree over mHeldIndex
    // Nodes restored during the current replay, in restore order, with their
    // recorded index.
    QList<QPair<G_ref*, int>> mRestored;
};
