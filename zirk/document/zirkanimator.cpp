/*
 * Runs points along their curves in real time for one document. of and find keep a single animator
 * as a direct QObject child of the document. animate adds a runner and rebuilds the shared update
 * list. step advances every runner by clock time and announces the frame through commit with
 * mInFrame set. stop ends all runners at once, and either turns the net move into one undo record
 * or undoes it.
 */
#include "document/zirkanimator.h"

#include "document/zirkdocument.h"
#include "document/zirkundo.h"
#include "graph/g_dragsolver.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// At 60 frames a second where the machine allows.
constexpr int frameMilliseconds = 16;
// longestStep caps, in seconds, how far one frame may advance; fastest bounds the speed factor at
// 64 above and 1/64 below.
constexpr double longestStep = 0.25;
constexpr double fastest = 64;

double steadySeconds()
{
    // Started on first use and shared by every animator, so readings are seconds since the first
    // call in the process.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(timer.nsecsElapsed()) * 1e-9;
}

} // namespace

ZirkAnimator::ZirkAnimator(ZirkDocument* doc) : QObject(doc), mDoc(doc)
{
    setObjectName(QStringLiteral("ZirkAnimator"));
    mTimer.setTimerType(Qt::PreciseTimer);
    mTimer.setInterval(frameMilliseconds);
    connect(&mTimer, &QTimer::timeout, this, &ZirkAnimator::step);
}

ZirkAnimator* ZirkAnimator::of(ZirkDocument* doc)
{
    if (!doc)
        return nullptr;
    if (ZirkAnimator* a = find(doc))
        return a;
    return new ZirkAnimator(doc);
}

ZirkAnimator* ZirkAnimator::find(const ZirkDocument* doc)
{
    return doc ? doc->findChild<ZirkAnimator*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ZirkAnimator::setClock(Clock clock)
{
    mClock = std::move(clock);
    // Resets the reference time so that the next step does not count a gap measured on the old
    // clock.
    mLast = now();
}

double ZirkAnimator::now() const
{
    return mClock ? mClock() : steadySeconds();
}

bool ZirkAnimator::isAnimated(const G_ref* ref) const
{
    return std::any_of(mRunners.cbegin(), mRunners.cend(), [ref](const Runner& r) { return r.ref == ref; });
}

bool ZirkAnimator::animate(G_ref* point, const QRectF& area, double unitsPerSecond)
{
    if (!ZirkAnimation::animatable(point) || isAnimated(point) || !(unitsPerSecond > 0)
        || !std::isfinite(unitsPerSecond))
        return false;
    auto* p = static_cast<G_pointObject*>(point->object);
    if (!(p->param < G_INVALID_COORD))
        point->update();
    const ZirkAnimationPath path(*point->parents.at(0)->object->getCurveRef(), p->param, area);
    if (!path.isValid())
        return false;
    const bool wasRunning = isRunning();
    mRunners.append({point, path, p->param, p->point, unitsPerSecond, 0});
    G_refs roots;
    // The roots are rebuilt from every runner, not just the new one, because a single sorted list
    // drives all frames.
    for (const Runner& r : mRunners)
        roots.appendPlain(r.ref);
    // Sorted once: every frame updates the same list.
    mUpdate.clear();
    mUpdate.topologicalSort(roots);
    // Only the first runner starts the timer and signals running; later runners join frames that
    // are already ticking.
    if (!wasRunning) {
        mLast = now();
        if (!mManual)
            mTimer.start();
        emit runningChanged(true);
    }
    return true;
}

void ZirkAnimator::faster()
{
    mFactor = std::min(fastest, mFactor * 2);
}

void ZirkAnimator::slower()
{
    mFactor = std::max(1 / fastest, mFactor / 2);
}

void ZirkAnimator::step()
{
    const double t = now();
    // Clamped to 0..longestStep: a clock going backwards moves nothing, and a two-second stall
    // moves a quarter second. mLast advances even on a skipped frame, so skipped time is not
    // caught up later.
    const double elapsed = std::clamp(t - mLast, 0.0, longestStep);
    mLast = t;
    if (mRunners.isEmpty() || mInFrame)
        return;
    // Every graph change stops the animation first; should a point vanish
    // all the same, nothing runs over what is gone.
    for (const Runner& r : mRunners) {
        if (r.ref->deleted || !r.ref->object) {
            stop();
            return;
        }
    }
    for (Runner& r : mRunners) {
        // Example: 100 units/s at factor 2 with 0.016 s elapsed adds 3.2 units. fmod keeps
        // travelled within one cycle so that it cannot grow without bound.
        r.travelled = std::fmod(r.travelled + elapsed * r.unitsPerSecond * mFactor, r.path.cycleLength());
        static_cast<G_pointObject*>(r.ref->object)->param = r.path.paramAfter(r.travelled);
    }
    G_updateDragList(mUpdate);
    // Announced like a drag step, but nothing is recorded and the modified
    // flag stays as it is.
    mInFrame = true;
    // While commit runs, a step reached from inside it returns early through the mInFrame check.
    mDoc->commit();
    mInFrame = false;
}

void ZirkAnimator::stop(bool keepPlaces)
{
    mTimer.stop();
    if (mRunners.isEmpty())
        return;
    // The runners are taken out first, so isRunning() is already false during the commit below.
    const QList<Runner> runners = std::exchange(mRunners, {});
    mUpdate.clear();
    G_refs refs;
    for (const Runner& r : runners)
        refs.appendPlain(r.ref);
    // The record holds where the points started: undo puts them back there.
    auto* record = new ZirkUndoPlacement(refs);
    // Each place in the record gets its runner's start point and parameter.
    for (ZirkUndoPlacement::Place& place : record->places) {
        for (const Runner& r : runners) {
            if (r.ref == place.ref) {
                place.point = r.startPoint;
                place.param = r.startParam;
            }
        }
    }
    if (!keepPlaces) {
        // Without keepPlaces the record only serves to put the start places back, and is then
        // thrown away.
        record->restore();
        delete record;
    } else if (record->changed()) {
        mDoc->record(record);
        mDoc->setModified(true);
    } else {
        delete record;
    }
    mDoc->commit();
    emit runningChanged(false);
}

void zirkStopAnimations(ZirkDocument* doc, bool keepPlaces)
{
    // Uses find rather than of, so stopping never creates an animator.
    if (ZirkAnimator* a = ZirkAnimator::find(doc); a && a->isRunning())
        a->stop(keepPlaces);
}

bool zirkCanAnimatePoint(const ZirkDocument* doc)
{
    return doc
        && std::any_of(doc->selection().refs().begin(), doc->selection().refs().end(),
                       &ZirkAnimation::animatable);
}
