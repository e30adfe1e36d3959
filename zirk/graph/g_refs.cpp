#include "graph/g_refs.h"

#include "graph/g_assert.h"
#include "graph/g_ref.h"

#include <algorithm>
#include <vector>

G_refs::G_refs(std::initializer_list<G_ref*> refs) : elements(refs)
{
}

G_refs::G_refs(const G_refs& other) : elements(other.elements)
{
}

G_refs& G_refs::operator=(const G_refs& other)
{
    if (this != &other)
        elements = other.elements;
    return *this;
}

G_refs::~G_refs()
{
    G_ASSERT(!mHoldingRemovals, "G_refs");
    delete pending;
}

bool G_refs::contains(const G_ref* ref) const
{
    return elements.contains(const_cast<G_ref*>(ref));
}

int G_refs::indexOf(const G_ref* ref) const
{
    return int(elements.indexOf(const_cast<G_ref*>(ref)));
}

void G_refs::append(G_ref* ref)
{
    G_ASSERT(!mHoldingRemovals, "G_refs");
    if (!elements.contains(ref))
        elements.append(ref);
}

void G_refs::appendPlain(G_ref* ref)
{
    elements.append(ref);
}

void G_refs::insert(int index, G_ref* ref)
{
    elements.insert(std::clamp(index, 0, count()), ref);
}

void G_refs::clear()
{
    elements.clear();
}

void G_refs::removeRef(G_ref* ref)
{
    if (mHoldingRemovals) {
        pending->insert(ref);
        return;
    }
    elements.removeOne(ref);
}

void G_refs::holdRemovals()
{
    G_ASSERT(!mHoldingRemovals, "G_refs");
    if (mHoldingRemovals)
        return;
    mHoldingRemovals = true;
    pending = new std::unordered_set<G_ref*>(100);
}

void G_refs::releaseRemovals()
{
    G_ASSERT(mHoldingRemovals, "G_refs");
    if (!mHoldingRemovals)
        return;
    if (!pending->empty()) {
        const std::unordered_set<G_ref*>& gone = *pending;
        elements.removeIf([&gone](G_ref* r) { return gone.count(r) != 0; });
    }
    mHoldingRemovals = false;
    delete pending;
    pending = nullptr;
}

namespace {

// Numbers the sorts; a node's stamps are compared with the running sort's.
quint64 sortNumber = 0;

} // namespace

// Whether target can be reached from start along children links. Answers are
// remembered on the nodes for the rest of the sort, so every node is examined
// at most once; the search stops at the first path that reaches the target.
bool G_refs::reaches(G_ref* start, G_ref* target, quint64 sort, std::vector<Frame>& stack)
{
    if (start == target)
        return true;
    if (start->reachStamp == sort)
        return start->reachAnswer;
    stack.clear();
    stack.push_back({start, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.node->children.count()) {
            G_ref* child = top.node->children.at(top.next++);
            bool found;
            if (child == target) {
                found = true;
            } else if (child->reachStamp == sort) {
                found = child->reachAnswer;
            } else {
                stack.push_back({child, 0});
                continue;
            }
            if (found) {
                // Every node on the current path leads to the target.
                for (const Frame& f : stack) {
                    f.node->reachStamp = sort;
                    f.node->reachAnswer = true;
                }
                return true;
            }
        } else {
            top.node->reachStamp = sort;
            top.node->reachAnswer = false;
            stack.pop_back();
        }
    }
    return false;
}

void G_refs::topologicalSort(const G_refs& roots, G_ref* target)
{
    // roots may be this very list.
    const QList<G_ref*> rootList = roots.elements;
    const quint64 sort = ++sortNumber;

    // A drag that sorts every frame would otherwise allocate and free these
    // (megabytes in a large sketch) each time; they keep their room instead.
    thread_local std::vector<G_ref*> output;
    thread_local std::vector<Frame> stack;
    thread_local std::vector<Frame> searchStack;
    output.clear();
    stack.clear();
    searchStack.clear();
    std::vector<G_ref*> loops;
    // With a target, a root that cannot reach it is still taken; entering it
    // as a child too keeps it after any other root it descends from.
    std::unordered_set<G_ref*> rootSet;
    if (target)
        rootSet.insert(rootList.begin(), rootList.end());

    for (G_ref* root : rootList) {
        if (root->type == G_LOOP && std::find(loops.begin(), loops.end(), root) == loops.end())
            loops.push_back(root);
    }

    for (G_ref* root : rootList) {
        if (root->visitStamp == sort)
            continue;
        root->visitStamp = sort;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next >= top.node->children.count()) {
                G_ref* done = top.node;
                stack.pop_back();
                if (done->type != G_LOOP)
                    output.push_back(done);
                else if (std::find(loops.begin(), loops.end(), done) == loops.end())
                    loops.push_back(done);
                continue;
            }
            G_ref* child = top.node->children.at(top.next++);
            if (child->visitStamp == sort)
                continue;
            // A child refused for want of a path stays unvisited.
            if (target && !rootSet.count(child) && !reaches(child, target, sort, searchStack))
                continue;
            child->visitStamp = sort;
            stack.push_back({child, 0});
        }
    }

    elements.clear();
    elements.reserve(qsizetype(output.size() + loops.size()));
    for (auto it = output.rbegin(); it != output.rend(); ++it)
        elements.append(*it);
    for (G_ref* loop : loops)
        elements.append(loop);
}

namespace {

// What an update of a node reads lies in a few places on the heap: the node's
// first cache line, its parent list, its object and each parent's first line
// and object. A long list walks these out of order for the memory, so each
// is asked for some steps ahead, every stage reading only what the stage
// before has fetched.
constexpr qsizetype nodeAhead = 32;
constexpr qsizetype listAhead = 20;
constexpr qsizetype parentAhead = 12;
constexpr qsizetype parentObjectAhead = 5;
// Updates read at most the first parents of an image or a shape eagerly.
constexpr qsizetype prefetchedParents = 3;

inline void prefetch(const void* p)
{
    __builtin_prefetch(p);
}

// An object's data may cross into the next line.
inline void prefetchObject(const G_object* o)
{
    if (!o)
        return;
    prefetch(o);
    prefetch(reinterpret_cast<const char*>(o) + 63);
}

} // namespace

void G_refs::updateAll(bool calculateOnly) const
{
    G_ref* const* list = elements.constData();
    const qsizetype n = elements.size();
    qsizetype i = 0;
    for (; i + nodeAhead < n; ++i) {
        prefetch(list[i + nodeAhead]);
        const G_ref* soon = list[i + listAhead];
        prefetchObject(soon->object);
        prefetch(soon->parents.elements.constData());
        const G_refs& parents = list[i + parentAhead]->parents;
        const qsizetype np = std::min(parents.elements.size(), prefetchedParents);
        for (qsizetype k = 0; k < np; ++k)
            prefetch(parents.elements.at(k));
        const G_refs& nearParents = list[i + parentObjectAhead]->parents;
        const qsizetype nq = std::min(nearParents.elements.size(), prefetchedParents);
        for (qsizetype k = 0; k < nq; ++k)
            prefetchObject(nearParents.elements.at(k)->object);
        list[i]->update(calculateOnly);
    }
    for (; i < n; ++i)
        list[i]->update(calculateOnly);
}
