/*
 * Samples the path a traced point draws while a driving point moves along its curve, spending
 * evaluations where the path bends or breaks off. run lays out an evenly spaced start, then
 * repeatedly takes the record with the lowest flatness score, inserts a midpoint on each side of
 * it and rescores the five records involved. One array serves both as a min-heap on score and as a
 * doubly linked list in parameter order, so every heap swap goes through swapRecords, which keeps
 * the links and the running pass's watched indices aligned. output walks the list afterwards and
 * turns it into segments.
 */
#include "graph/g_locussampler.h"

#include "geometry/arc.h"
#include "geometry/locus.h"
#include "geometry/segment.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The undefined points pick the case. A gap next to B costs 0.002 per unit of its defined side, so
// a 100-unit side scores 0.8. An undefined B is judged by the distance from A to C at half that
// rate. With all three defined the score is 2 minus arc length over polyline length: an arc of
// length 3.1416 against a polyline of 2.828 scores 0.889.
double G_locusScore(const G_point& a, const G_point& b, const G_point& c)
{
    const bool va = a.isValid();
    const bool vb = b.isValid();
    const bool vc = c.isValid();
    const int invalid = !va + !vb + !vc;
    if (invalid >= 2)
        return 1.0;
    if (!va)
        return 1.0 - (c - b).length() * 0.002;
    if (!vc)
        return 1.0 - (b - a).length() * 0.002;
    if (!vb)
        return 1.0 - (c - a).length() * 0.001;

    const G_arc arc = G_arc::fromThreePoints(a, b, c);
    // An arc that cannot be built, or a cosHalf outside the domain of acos, counts as flat.
    if (!arc.isValid() || !(arc.cosHalf >= -1.0 && arc.cosHalf <= 1.0))
        return 1.0;
    const double r = arc.radius();
    if (r == 0.0)
        return 1.0;
    const double arcLength = 2.0 * r * std::acos(arc.cosHalf);
    return 2.0 - arcLength / ((b - a).length() + (c - b).length());
}

int G_locusInitialCount(int samples)
{
    // 200 samples give sqrt(100) = 10, and 5000 give sqrt(2500) = 50. For 5 samples the floor of
    // 10 is cut back to 5.
    int w = int(std::sqrt(samples / 2.0));
    w = std::max(w, 10);
    return std::min(w, samples);
}

void G_adaptiveSampler::run(int samples, G_driveCurve curve, const G_traceFunction& trace)
{
    const int n = std::max(samples, 2);
    mRecords.clear();
    mRecords.reserve(std::size_t(n));
    mWatchedCount = 0;

    const int w = G_locusInitialCount(n);
    for (int i = 0; i < w; ++i) {
        // Positions are evenly spaced over [0, 1]. Lines are squeezed into [0.0005, 0.9995] and
        // rays into [0.001, 1].
        double t = double(i) / (w - 1);
        if (curve == G_driveCurve::Line)
            t = (t - 0.5) * 0.999 + 0.5;
        else if (curve == G_driveCurve::Ray)
            t = t * 0.999 + 0.001;
        // Here the neighbours are plain index steps: the first record gets prev -1 and the last
        // gets next -1. Every score starts at 1, and the two end records keep it.
        mRecords.push_back({t, trace(t), i + 1 < w ? i + 1 : -1, i - 1, 1.0});
    }
    // In parameter order the records are still at their own indices, so the
    // scores can be set before the array becomes a heap.
    for (int i = 1; i + 1 < w; ++i)
        mRecords[std::size_t(i)].score = scoreOf(i);
    // Builds the heap by sifting down each inner node, from the last parent up to the root.
    for (int i = w / 2 - 1; i >= 0; --i)
        siftDown(i);

    // A pass that lowers the worst score means refinement makes matters worse
    // there (the path runs off or jumps): after enough such passes in a row
    // the path is broken at the worst record.
    const double stagnationLimit = (2.0 / 3.0) * std::log(double(n));
    int stagnant = 0;
    // Each pass adds two records, so stopping below n - 1 keeps the size at most n. The loop also
    // ends once even the worst record is flat to within 0.0001.
    while (int(mRecords.size()) < n - 1 && mRecords[0].score <= 0.9999) {
        const double before = mRecords[0].score;
        int worst = 0;
        int before1 = mRecords[0].prev;
        int after1 = mRecords[0].next;
        if (before1 < 0 || after1 < 0)
            break; // the ends always score 1; nothing left to refine
        int x = insertBetween(before1, worst, trace);
        int y = insertBetween(worst, after1, trace);

        // The rescores below move records around the array. Registering these locals lets
        // swapRecords rewrite them, so each rescore hits the record it means.
        mWatched[0] = &worst;
        mWatched[1] = &before1;
        mWatched[2] = &after1;
        mWatched[3] = &x;
        mWatched[4] = &y;
        mWatchedCount = 5;
        rescore(worst);
        rescore(x);
        rescore(y);
        rescore(before1);
        rescore(after1);
        mWatchedCount = 0;

        if (mRecords[0].score < before)
            ++stagnant;
        else
            stagnant = 0;
        if (stagnant > stagnationLimit) {
            int low = 0;
            int lowPrev = mRecords[0].prev;
            int lowNext = mRecords[0].next;
            mWatched[0] = &low;
            mWatched[1] = &lowPrev;
            mWatched[2] = &lowNext;
            mWatchedCount = 3;
            // Blanking the worst record and its neighbours gives each of their triples two
            // undefined points, which score 1. Refinement then leaves the spot alone, and output
            // draws no segment across it.
            for (int* k : {&low, &lowPrev, &lowNext}) {
                if (*k >= 0)
                    mRecords[std::size_t(*k)].point = G_point::invalid();
            }
            for (int* k : {&low, &lowPrev, &lowNext}) {
                if (*k >= 0)
                    rescore(*k);
            }
            mWatchedCount = 0;
            stagnant = 0;
        }
    }
}

int G_adaptiveSampler::insertBetween(int before, int after, const G_traceFunction& trace)
{
    // The new record takes the midpoint parameter, e.g. 0.25 between 0 and 0.5, and is linked in
    // between the two records.
    const double t = (mRecords[std::size_t(before)].param + mRecords[std::size_t(after)].param) / 2;
    const int i = int(mRecords.size());
    // Scores never exceed 1, so a new leaf scoring 1 keeps the heap intact
    // until its real score is known.
    mRecords.push_back({t, trace(t), after, before, 1.0});
    mRecords[std::size_t(before)].next = i;
    mRecords[std::size_t(after)].prev = i;
    return i;
}

double G_adaptiveSampler::scoreOf(int i) const
{
    const G_locusSample& r = mRecords[std::size_t(i)];
    // End records have no triple and always score 1.
    if (r.prev < 0 || r.next < 0)
        return 1.0;
    return G_locusScore(mRecords[std::size_t(r.prev)].point, r.point, mRecords[std::size_t(r.next)].point);
}

void G_adaptiveSampler::rescore(int i)
{
    const double old = mRecords[std::size_t(i)].score;
    const double now = scoreOf(i);
    mRecords[std::size_t(i)].score = now;
    // A lower score may now beat its parent, and a higher one may lose to a child. An unchanged
    // score leaves the heap as it was.
    if (now < old)
        siftUp(i);
    else if (now > old)
        siftDown(i);
}

void G_adaptiveSampler::siftUp(int i)
{
    while (i > 0) {
        const int parent = (i - 1) / 2;
        // The comparison is strict, so a record equal to its parent stays put.
        if (!(mRecords[std::size_t(i)].score < mRecords[std::size_t(parent)].score))
            return;
        swapRecords(i, parent);
        i = parent;
    }
}

void G_adaptiveSampler::siftDown(int i)
{
    const int size = int(mRecords.size());
    for (;;) {
        int least = i;
        const int l = 2 * i + 1;
        const int r = l + 1;
        // Each step swaps with the lower of the two children and stops once neither child is
        // lower.
        if (l < size && mRecords[std::size_t(l)].score < mRecords[std::size_t(least)].score)
            least = l;
        if (r < size && mRecords[std::size_t(r)].score < mRecords[std::size_t(least)].score)
            least = r;
        if (least == i)
            return;
        swapRecords(i, least);
        i = least;
    }
}

void G_adaptiveSampler::swapRecords(int i, int j)
{
    std::swap(mRecords[std::size_t(i)], mRecords[std::size_t(j)]);
    // After the raw swap, each moved record still carries links that name the old positions. If
    // the two records were neighbours, the link between them must swap as well. For example, A at
    // 3 has next 7 pointing at B; after the swap A sits at 7 with next 7, which is relabelled to
    // 3. The outside neighbours' back links are then pointed at the new indices.
    auto relabel = [i, j](int& k) {
        if (k == i)
            k = j;
        else if (k == j)
            k = i;
    };
    for (int k : {i, j}) {
        relabel(mRecords[std::size_t(k)].prev);
        relabel(mRecords[std::size_t(k)].next);
    }
    for (int k : {i, j}) {
        const G_locusSample& r = mRecords[std::size_t(k)];
        if (r.prev >= 0)
            mRecords[std::size_t(r.prev)].next = k;
        if (r.next >= 0)
            mRecords[std::size_t(r.next)].prev = k;
    }
    // Locals of run registered in mWatched follow their records in the same way.
    for (int w = 0; w < mWatchedCount; ++w)
        relabel(*mWatched[w]);
}

// Heap order scatters the list, so the head is found by scanning for the record without a prev.
// The result is -1 only when the array is empty.
int G_adaptiveSampler::first() const
{
    for (std::size_t i = 0; i < mRecords.size(); ++i) {
        if (mRecords[i].prev < 0)
            return int(i);
    }
    return -1;
}

void G_adaptiveSampler::output(G_locus& locus) const
{
    // Follows next links from the head. Each consecutive pair whose points are both defined adds
    // one segment, so an undefined record splits the path into pieces.
    int i = first();
    while (i >= 0) {
        const G_locusSample& r = mRecords[std::size_t(i)];
        if (r.next < 0)
            break;
        const G_locusSample& s = mRecords[std::size_t(r.next)];
        if (r.point.isValid() && s.point.isValid())
            locus.append(std::make_unique<G_segment>(r.point, s.point));
        i = r.next;
    }
}
