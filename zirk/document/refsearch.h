#pragma once

#include "graph/g_refs.h"

#include <QHash>

class G_ref;

// A reachability search over the object graph: does some object of a list,
// or an object reached from it by repeated next(), pass test()? Answers are
// memoised per object, so every object is tested and expanded at most once
// however many paths lead to it. One search object serves one question.
class RefSearch
{
public:
    RefSearch(G_ref* target = nullptr, G_ref* excluded = nullptr) : target(target), excluded(excluded) { }
    virtual ~RefSearch() = default;

    bool search(const G_refs& list);

    virtual bool test(G_ref* x) = 0;
    virtual G_refs next(G_ref* x) = 0;

protected:
    G_ref* target;
    G_ref* excluded;

private:
    QHash<const G_ref*, bool> memo;
};

// Reaches target going down through children; givens, and the excluded
// object, are walls (and with a given target nothing is passed at all).
class DependsOnSearch : public RefSearch
{
public:
    using RefSearch::RefSearch;
    bool test(G_ref* x) override;
    G_refs next(G_ref* x) override;
};

// Finds an object with the final bit up through parents, stopping at givens.
class FinalAboveSearch : public RefSearch
{
public:
    bool test(G_ref* x) override;
    G_refs next(G_ref* x) override;
};

// Finds a given bit or a recursion object down through children, stopping at
// finals.
class GivenBelowSearch : public RefSearch
{
public:
    bool test(G_ref* x) override;
    G_refs next(G_ref* x) override;
};

// Finds what an object rests on going up without passing initials or target:
// a final, a given, or a parentless normal object.
class SourceAboveSearch : public RefSearch
{
public:
    explicit SourceAboveSearch(G_ref* target = nullptr) : RefSearch(target) { }
    bool test(G_ref* x) override;
    G_refs next(G_ref* x) override;
};

// Finds a pure final up through parents, stopping at the given bit.
class FinalAboveStrictSearch : public RefSearch
{
public:
    bool test(G_ref* x) override;
    G_refs next(G_ref* x) override;
};

// Finds a pure given down through children, stopping at the final bit.
class GivenBelowStrictSearch : public RefSearch
{
public:
    bool test(G_ref* x) override;
    G_refs next(G_ref* x) override;
};

// Finds an outlet going down: a final or initial, or a childless normal object.
class OutletBelowSearch : public RefSearch
{
public:
    bool test(G_ref* x) override;
    G_refs next(G_ref* x) override;
};
