#pragma once

#include "geometry/point.h"

#include <functional>
#include <vector>

class G_locus;

// One position of the driving point while the path of a traced point is
// sampled. The records form a list in parameter order through next/prev and
// at the same time a min-heap on score (children of i at 2i + 1 and 2i + 2).
struct G_locusSample
{
    double param;  // the driving point's curve parameter
    G_point point; // the traced point there, or the invalid point
    int next;      // next record in parameter order, -1 for the last
    int prev;      // previous record, -1 for the first
    double score;  // flatness at this record; 1 needs no refinement
};

// Flatness of the polyline A, B, C at B. A straight run scores 1, a bend less
// (2 - arc length / polyline length for the arc through the three points);
// next to an undefined position the score drops with the width of the gap.
// Two or more undefined points score 1.
double G_locusScore(const G_point& a, const G_point& b, const G_point& c);

// Number of evenly spaced positions the adaptive sampler starts with for a
// budget of `samples`: the integer part of sqrt(samples / 2), at least 10 and
// at most `samples`.
int G_locusInitialCount(int samples);

// The kind of curve the driving point runs on. The parameters of rays and
// lines are kept off their infinitely distant ends.
enum class G_driveCurve { Bounded, Ray, Line };

// Where the traced point is with the driving point at param; the invalid
// point where it does not exist.
using G_traceFunction = std::function<G_point(double param)>;

// Samples the path of a traced point, spending more positions where the path
// bends or breaks off, and turns it into segments.
class G_adaptiveSampler
{
public:
    // Evaluates at most `samples` positions (at least 2 are used).
    void run(int samples, G_driveCurve curve, const G_traceFunction& trace);
    // Appends, in parameter order, the segment between every two consecutive
    // records whose points are both defined; undefined gaps are never bridged.
    void output(G_locus& locus) const;

    // The records in use, in heap order.
    const std::vector<G_locusSample>& records() const { return mRecords; }
    // The record with the lowest parameter (-1 when there is none).
    int first() const;

private:
    double scoreOf(int i) const;
    // Sets record i's score and restores the heap.
    void rescore(int i);
    void siftUp(int i);
    void siftDown(int i);
    // Swaps two records in the array, rewriting their neighbours' links and
    // the watched indices, so the parameter order stays intact.
    void swapRecords(int i, int j);
    int insertBetween(int before, int after, const G_traceFunction& trace);

    std::vector<G_locusSample> mRecords;
    // Indices of records the running pass still needs; swaps keep them
    // pointing at the same records.
    int* mWatched[5] = {};
    int mWatchedCount = 0;
};
