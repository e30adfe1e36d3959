#pragma once

#include "document/zirkanimation.h"
#include "geometry/point.h"
#include "graph/g_refs.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QTimer>

#include <functional>

class G_ref;
class ZirkDocument;

// Points of a document running along their curves, driven by a clock: a
// drag that nobody holds. Every frame puts each point where its distance
// travelled says, updates what depends on the points (the list is sorted
// once, as in a drag) and announces the change through the document's
// commit, while inFrame() tells views that only moving() changed. Frames
// leave the modified flag and the undo stack alone; stop() leaves the points
// where they are, as one undo step. Owned by its document (a child object).
class ZirkAnimator : public QObject
{
    Q_OBJECT

public:
    // The document's animator, made on first use.
    static ZirkAnimator* of(ZirkDocument* doc);
    // The document's animator when it has one, else null.
    static ZirkAnimator* find(const ZirkDocument* doc);

    // Seconds on a steady clock; tests hand in their own.
    using Clock = std::function<double()>;
    void setClock(Clock clock);

    // Starts point running at unitsPerSecond (document units, before the
    // speed factor); area bounds rays and lines. False, with nothing
    // changed, for a point that cannot run (not on a curve, a path without
    // length) or that runs already.
    bool animate(G_ref* point, const QRectF& area, double unitsPerSecond);
    bool isRunning() const { return !mRunners.isEmpty(); }
    bool isAnimated(const G_ref* ref) const;
    // Every animation ends: the points stay where they are and the move from
    // where each started is one undo step (none when nothing moved). Without
    // keepPlaces they go back to where they started and nothing is recorded
    // (a redo must find its stack as it was). The frame timer stops.
    void stop(bool keepPlaces = true);

    // The speed factor of every animation: 1, doubled or halved per step
    // between 1/64 and 64.
    double speedFactor() const { return mFactor; }
    void faster();
    void slower();

    // One frame at the clock's time: each point advanced by the time since
    // the previous frame (at most a quarter second, so that a stalled
    // machine slows the animation down instead of jumping). The timer calls
    // it about 60 times a second; tests call it themselves.
    void step();
    // True while a frame announces itself.
    bool inFrame() const { return mInFrame; }
    // The animated points and everything that moves with them, parents first.
    const G_refs& moving() const { return mUpdate; }
    // Whether the frame timer runs (false when tests step by hand).
    bool timerActive() const { return mTimer.isActive(); }
    // Frames go by hand only (tests): animate() starts no timer.
    void setManual(bool manual) { mManual = manual; }

signals:
    // Started or stopped.
    void runningChanged(bool running);

private:
    explicit ZirkAnimator(ZirkDocument* doc);
    double now() const;

    struct Runner
    {
        G_ref* ref;
        ZirkAnimationPath path;
        double startParam;
        G_point startPoint;
        double unitsPerSecond;
        double travelled;
    };
    ZirkDocument* mDoc;
    QList<Runner> mRunners;
    G_refs mUpdate;
    QTimer mTimer;
    Clock mClock;
    double mLast = 0;
    double mFactor = 1;
    bool mInFrame = false;
    bool mManual = false;
};

// View > Animate Point can start something: a selected point lies on a
// curve.
bool zirkCanAnimatePoint(const ZirkDocument* doc);

// Every animation of the document ends before its graph changes (see
// ZirkAnimator::stop). Nothing happens without an animation.
void zirkStopAnimations(ZirkDocument* doc, bool keepPlaces = true);
