#include "document/zirkremovals.h"

#include "graph/g_ref.h"
#include "graph/g_refs.h"

#include <QSet>

#include <algorithm>

namespace {

// Fenwick tree helpers over a vector of counts.
void fenwickAdd(std::vector<int>& tree, int index, int delta)
{
    for (int i = index + 1; i <= int(tree.size()); i += i & -i)
        tree[size_t(i - 1)] += delta;
}

int fenwickPrefix(const std::vector<int>& tree, int index) // sum of [0, index)
{
    int sum = 0;
    for (int i = index; i > 0; i -= i & -i)
        sum += tree[size_t(i - 1)];
    return sum;
}

// Position of the (k+1)-th slot with count 1.
int fenwickFind(const std::vector<int>& tree, int k)
{
    int pos = 0;
    int step = 1;
    while (step * 2 <= int(tree.size()))
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = pos + step;
        if (next <= int(tree.size()) && tree[size_t(next - 1)] <= k) {
            pos = next;
            k -= tree[size_t(next - 1)];
        }
    }
    return pos;
}

} // namespace

void ZirkRemovals::clear()
{
    mRemovedAt.clear();
    mHeldIndex.clear();
    mHeldRemoved.clear();
    mRestored.clear();
}

void ZirkRemovals::noteRemoval(const G_refs& list, G_ref* ref)
{
    int index;
    if (list.holdingRemovals()) {
        if (mHeldIndex.isEmpty()) {
            mHeldIndex.reserve(list.count());
            for (int i = 0; i < list.count(); ++i)
                mHeldIndex.insert(list.at(i), i);
            mHeldRemoved.assign(size_t(list.count()), 0);
        }
        const int original = mHeldIndex.value(ref, -1);
        if (original < 0) {
            index = list.indexOf(ref);
        } else {
            index = original - fenwickPrefix(mHeldRemoved, original);
            fenwickAdd(mHeldRemoved, original, 1);
        }
    } else {
        index = list.indexOf(ref);
    }
    if (index >= 0)
        mRemovedAt.insert(ref, index);
}

void ZirkRemovals::forgetHeld()
{
    mHeldIndex.clear();
    mHeldRemoved.clear();
}

void ZirkRemovals::noteRestored(G_ref* ref)
{
    auto it = mRemovedAt.find(ref);
    if (it != mRemovedAt.end()) {
        mRestored.append({ref, it.value()});
        mRemovedAt.erase(it);
    }
}

void ZirkRemovals::putRestoredInPlace(G_refs& list)
{
    // Each restored node goes back to the index it had when it was removed.
    // The indices were taken as if the removals had happened one at a time;
    // undoing them one at a time in reverse order gives the old list back.
    // Placing them all at once: the last restored node takes the slot at its
    // index among the free slots of the final list, then the one before it,
    // and the untouched nodes fill the rest in their order.
    QList<QPair<G_ref*, int>> restored;
    QSet<G_ref*> seen;
    for (int i = int(mRestored.size()) - 1; i >= 0; --i) {
        G_ref* ref = mRestored.at(i).first;
        if (ref->deleted || seen.contains(ref))
            continue;
        seen.insert(ref);
        restored.prepend(mRestored.at(i));
    }
    mRestored.clear();
    if (restored.isEmpty())
        return;
    std::vector<G_ref*> rest;
    rest.reserve(size_t(list.count()));
    for (G_ref* r : list) {
        if (!seen.contains(r))
            rest.push_back(r);
    }
    const int total = int(rest.size() + size_t(restored.size()));
    std::vector<int> free(size_t(total), 0);
    for (int i = 0; i < total; ++i)
        fenwickAdd(free, i, 1);
    std::vector<G_ref*> out(size_t(total), nullptr);
    int freeCount = total;
    for (int j = int(restored.size()) - 1; j >= 0; --j) {
        const int k = std::clamp(restored.at(j).second, 0, freeCount - 1);
        const int slot = fenwickFind(free, k);
        out[size_t(slot)] = restored.at(j).first;
        fenwickAdd(free, slot, -1);
        --freeCount;
    }
    size_t next = 0;
    for (G_ref*& slot : out) {
        if (!slot)
            slot = rest[next++];
    }
    list.clear();
    for (G_ref* r : out)
        list.appendPlain(r);
}
