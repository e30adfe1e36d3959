#pragma once

#include "geometry/point.h"
#include "graph/g_refs.h"

#include <QList>
#include <QRectF>

#include <memory>

class G_curve;
class G_ref;

// The way an animated point runs along its curve, without a clock: where it
// is after travelling a distance. Segments and arcs are run back and forth,
// circles round; rays and lines back and forth along their stretch inside a
// given area (the visible part of the drawing). One cycle brings the point
// back to where it started. Distances are in document units along the
// path, so the point moves at an even speed whatever the curve's parameter
// does (a ray's or line's parameter is squeezed).
class ZirkAnimationPath
{
public:
    ZirkAnimationPath() = default;
    // The path of a point at param on curve; area (document coordinates)
    // bounds rays and lines and is not used otherwise. Invalid when the curve
    // is invalid, has no length, or a ray or line misses the area.
    ZirkAnimationPath(const G_curve& curve, double param, const QRectF& area);

    bool isValid() const { return mLength > 0; }
    // Closed curves (circles) go round; the others back and forth.
    bool isClosed() const { return mClosed; }
    // The length of the path one way, in document units.
    double length() const { return mLength; }
    // The distance of one whole cycle: the length round, twice it back and
    // forth.
    double cycleLength() const { return mClosed ? mLength : 2 * mLength; }
    // The curve parameter after travelling distance from the start (any
    // distance, negative ones run backwards). The start's own parameter for
    // an invalid path.
    double paramAfter(double distance) const;
    // The parameter at a fraction of one cycle (0 is the start, 1 the start
    // again).
    double paramAtPhase(double phase) const { return paramAfter(phase * cycleLength()); }
    // After frames frames of distancePerFrame each (what a clock drives).
    double paramAfterFrames(long long frames, double distancePerFrame) const
    {
        return paramAfter(double(frames) * distancePerFrame);
    }

private:
    // Where along the path (0..length) the curve parameter puts the point.
    double positionOf(double param) const;
    double paramAt(double position) const;

    int mType = 0;
    bool mClosed = false;
    double mLength = 0;
    double mStart = 0; // position of the start along the path
    double mStartParam = 0;
    // Straights: the stretch, and the curve to read parameters from.
    G_point mA, mB;
    std::shared_ptr<const G_curve> mCurve;
};

// Several points on curves animated together over a document's graph: each
// frame puts every point at its place in the cycle and updates what depends
// on them (the same update a drag makes); restore puts everything back. The
// document's undo and modified state are not touched: exports run a cycle
// and leave the sketch as it was.
class ZirkAnimation
{
public:
    // points: nodes of points on curves (other nodes are refused, see
    // refused()). area bounds rays and lines, in document coordinates.
    ZirkAnimation(const QList<G_ref*>& points, const QRectF& area);
    ~ZirkAnimation();
    ZirkAnimation(const ZirkAnimation&) = delete;
    ZirkAnimation& operator=(const ZirkAnimation&) = delete;

    // Whether a node can be animated: an existing point on a curve.
    static bool animatable(const G_ref* ref);
    // The given nodes that cannot be animated (not points on curves, or
    // their path has no length).
    const QList<G_ref*>& refused() const { return mRefused; }
    bool isEmpty() const { return mRunners.isEmpty(); }
    // Every animated point at phase (fraction of one cycle) of its own path,
    // and everything depending on them updated.
    void showPhase(double phase);
    // The points where they were at the start, and the dependants updated.
    void restore();
    // The animated points and every object that moves with them, parents
    // before children.
    const G_refs& moving() const { return mUpdate; }

private:
    struct Runner
    {
        G_ref* ref;
        ZirkAnimationPath path;
        double startParam;
    };
    QList<Runner> mRunners;
    QList<G_ref*> mRefused;
    G_refs mUpdate;
    bool mMoved = false;
};
