/*
 * Turns a point on a curve into a path it can run at even speed, and drives several such points
 * together. ZirkAnimationPath measures the curve's length once, and maps a travelled distance to a
 * curve parameter; rays and lines are measured only over their stretch inside the area.
 * ZirkAnimation builds one path per animatable point and sorts the points and their dependants
 * once. Each showPhase then writes new parameters and reruns that list's updates, and restore
 * writes the start parameters back.
 */
#include "document/zirkanimation.h"

#include "geometry/paint.h"
#include "geometry/primitives.h"
#include "graph/g_kinds.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ZirkAnimationPath::ZirkAnimationPath(const G_curve& curve, double param, const QRectF& area)
{
    if (!curve.isValid())
        return;
    mType = curve.getType();
    mStartParam = param;
    switch (mType) {
    case G_SEGMENT: {
        const auto& s = static_cast<const G_segment&>(curve);
        mLength = s.length();
        break;
    }
    case G_ARC: {
        const auto& a = static_cast<const G_arc&>(curve);
        mLength = 2 * a.radius() * a.halfAngle();
        break;
    }
    case G_CIRCLE: {
        const auto& c = static_cast<const G_circle&>(curve);
        mLength = 2 * std::numbers::pi * c.radius;
        mClosed = true;
        break;
    }
    case G_RAY: {
        const auto& r = static_cast<const G_ray&>(curve);
        const G_point dir = r.direction.unit();
        // A ray is clipped from its start onward and a line both ways; a miss returns with mLength
        // still 0, which leaves the path invalid.
        if (!G_clipStraight(r.start, dir, 0, 1e300, area, &mA, &mB))
            return;
        // The path keeps its own copy of the curve, because paramAt needs it after the
        // constructor's reference is gone.
        mCurve = std::shared_ptr<const G_curve>(static_cast<G_curve*>(curve.copy().release()));
        mLength = (mB - mA).length();
        break;
    }
    case G_LINE: {
        const auto& l = static_cast<const G_line&>(curve);
        const G_point dir = l.direction.unit();
        if (!G_clipStraight(l.point, dir, -1e300, 1e300, area, &mA, &mB))
            return;
        mCurve = std::shared_ptr<const G_curve>(static_cast<G_curve*>(curve.copy().release()));
        mLength = (mB - mA).length();
        break;
    }
    default:
        return;
    }
    // Rejects zero, negative, NaN and infinite lengths. The negated comparison is what catches
    // NaN, which fails every comparison.
    if (!(mLength > 0) || !std::isfinite(mLength)) {
        mLength = 0;
        return;
    }
    if (mCurve) {
        // Where the point is, projected onto the stretch (a point outside the
        // area starts at the nearer end).
        const G_point p = curve.getPointOnCurve(param);
        const G_point d = (mB - mA) / mLength;
        mStart = p.isValid() ? std::clamp(dot(p - mA, d), 0.0, mLength) : 0.0;
    } else {
        mStart = positionOf(param);
    }
}

double ZirkAnimationPath::positionOf(double param) const
{
    if (mClosed) {
        // On a circle the parameter wraps into 0..1 first: 1.25 gives a quarter of the length and
        // -0.25 gives three quarters.
        double f = param - std::floor(param);
        return f * mLength;
    }
    return std::clamp(param, 0.0, 1.0) * mLength;
}

double ZirkAnimationPath::paramAt(double position) const
{
    // On straights the position becomes a fraction of the stretch mA..mB, which is then read back
    // as the curve's parameter; on other curves parameter and position are proportional.
    if (mCurve)
        return mCurve->getCurveParam(mA + (mB - mA) * (position / mLength));
    return position / mLength;
}

double ZirkAnimationPath::paramAfter(double distance) const
{
    if (!isValid() || !std::isfinite(distance))
        return mStartParam;
    const double cycle = cycleLength();
    // Example on an open path of length 10 starting at 3: a distance of 12 gives s = 15 mod 20 =
    // 15. That is past the end, so it folds to 20 - 15 = 5, on the way back. fmod keeps the sign
    // of its first argument, hence the correction for negative distances.
    double s = std::fmod(mStart + distance, cycle);
    if (s < 0)
        s += cycle;
    if (!mClosed && s > mLength)
        s = cycle - s;
    // On a closed path the position equal to the length is the same place as 0, so rounding to
    // exactly the length wraps.
    if (mClosed && s >= mLength)
        s = 0;
    return paramAt(s);
}

bool ZirkAnimation::animatable(const G_ref* ref)
{
    return ref && !ref->deleted && ref->object && ref->type == G_POINT && ref->kind == G_POINT_ON_CURVE
        && ref->parents.count() > 0 && ref->parents.at(0)->object
        && ref->parents.at(0)->object->getCurveRef();
}

ZirkAnimation::ZirkAnimation(const QList<G_ref*>& points, const QRectF& area)
{
    G_refs roots;
    for (G_ref* r : points) {
        // Duplicate nodes in points are skipped, so each node gets at most one runner.
        if (roots.contains(r) || mRefused.contains(r))
            continue;
        if (!animatable(r)) {
            mRefused.append(r);
            continue;
        }
        auto* p = static_cast<G_pointObject*>(r->object);
        // When the parameter is not below G_INVALID_COORD (NaN included), the node is updated
        // before the path reads it.
        if (!(p->param < G_INVALID_COORD))
            r->update();
        ZirkAnimationPath path(*r->parents.at(0)->object->getCurveRef(), p->param, area);
        if (!path.isValid()) {
            mRefused.append(r);
            continue;
        }
        mRunners.append({r, path, p->param});
        roots.append(r);
    }
    if (!roots.isEmpty())
        mUpdate.topologicalSort(roots);
}

ZirkAnimation::~ZirkAnimation()
{
    // Moved points go back on destruction, so the sketch is left as it was found.
    restore();
}

void ZirkAnimation::showPhase(double phase)
{
    if (mRunners.isEmpty())
        return;
    for (const Runner& r : mRunners)
        static_cast<G_pointObject*>(r.ref->object)->param = r.path.paramAtPhase(phase);
    mUpdate.updateAll();
    // Set so that restore does work only after some phase has been shown.
    mMoved = true;
}

void ZirkAnimation::restore()
{
    if (!mMoved)
        return;
    for (const Runner& r : mRunners)
        static_cast<G_pointObject*>(r.ref->object)->param = r.startParam;
    mUpdate.updateAll();
    mMoved = false;
}
