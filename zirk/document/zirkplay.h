#pragma once

#include "graph/g_refs.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class G_ref;
class QIODevice;
class ZirkConstruction;
class ZirkDocument;

// Matches n selected objects to m givens: perm[i] is the index of the selected
// object standing in for given i, whose type bit must be in masks[i]. A
// greedy pass takes, for each given in order, the first free selected object
// that fits; repair passes then free objects for the givens left over by
// swapping. False when n != m or no assignment is found (perm is then
// meaningless).
bool matchGivens(const G_refs& selection, const QList<int>& masks, QList<int>* perm);

// The masks the givens of a construction accept, in given order.
QList<int> givenMasks(ZirkConstruction* construction);

// Whether the selection can stand for the construction's givens.
bool matches(ZirkConstruction* construction, const G_refs& selection);

// Whether a construction file could be played on the selection, from its
// header alone: 0 not a playable construction file, 1 a construction whose
// givens do not match, 2 a match. The device is read from its start.
int fileMatch(QIODevice& file, const G_refs& selection);
int fileMatch(const QString& path, const G_refs& selection);

// Where a play puts new free objects, from the window the view paints in:
// a 30-pixel margin all round when the window is larger than 100 pixels
// each way.
QRect placementRect(const QRect& window);

struct ZirkPlayOptions
{
    // The view's painter window, in document units.
    QRect window{0, 0, 640, 480};
    // Shown each new object that exists and is visible, as it is made, so
    // that a long play can draw its progress.
    std::function<void(G_ref*)> progress;
};

struct ZirkPlayResult
{
    bool played = false; // false: the selection does not match the givens
    int built = 0;       // objects made in the target
    int skipped = 0;     // objects left out: a parent could not be made
};

// Rebuilds the construction in target with the selected objects standing in
// for its givens, and replays it on each recursion object's parents down to
// depth (0 without recursion objects). Nothing is built when the selection
// does not match. Free objects go at random (std::rand) into the placement
// rectangle. The caller groups the undo steps (documentChanged before and
// after).
ZirkPlayResult play(ZirkConstruction* construction, const G_refs& selection, ZirkDocument* target, int depth,
                    const ZirkPlayOptions& options = {});

// The numbers the recursion estimate works from: N objects rebuilt at every
// level, F built at the innermost levels (finals and what is built from
// them), I built once, L recursion objects.
struct ZirkRecursionCounts
{
    double N = 0;
    double F = 0;
    double I = 0;
    int L = 0;
};
ZirkRecursionCounts recursionCounts(ZirkConstruction* construction);

// How many objects a play to depth makes, or -1 for "too many" (a million
// or more, or beyond what can be counted).
qint64 recursionCount(const ZirkRecursionCounts& counts, int depth);

// The status text of the recursion dialog for a count.
QString recursionStatus(qint64 count);
