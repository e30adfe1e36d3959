#pragma once

#include "document/zirkdocument.h"
#include "document/zirkreconstrain.h"
#include "geometry/point.h"
#include "graph/g_dragsolver.h"
#include "graph/g_refs.h"

#include <QPoint>
#include <QPointer>
#include <QRect>

#include <memory>

class ZirkUndoLabelPlace;
class ZirkUndoPlacement;

// One press-move-release of the mouse on a document, in the widget pixels
// of a view whose transform each call hands in: clicking to select, a
// right-click that makes a point, dragging the selection, a label or a value
// text, the rubber band, and the Control-drag that reconstrains or merges a
// point. The document changes itself and announces every step through
// commit(); a finished drag of objects or of a label is one undo step, and
// cancel() puts everything back without recording anything.
class ZirkGesture
{
public:
    // The numbers are the view's interaction states.
    enum State { Idle = 0, Moving = 1, RubberBand = 2, MovingLabel = 3, Reconstraining = 4 };

    explicit ZirkGesture(ZirkDocument* doc);
    ~ZirkGesture();
    ZirkGesture(const ZirkGesture&) = delete;
    ZirkGesture& operator=(const ZirkGesture&) = delete;

    // A press of button at a widget position. The left button selects (and
    // starts moving the selection), grabs a label, starts a rubber band, or
    // with Control alone starts reconstraining the point there; the right
    // button makes a point (the gesture stays idle). Returns the new state.
    State begin(const QPoint& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                const ZirkTransform& transform);
    // The mouse moved with the button held. True when the document changed.
    bool move(const QPoint& at, const ZirkTransform& transform);
    // The button was released: the drag is finished and committed.
    void end(const ZirkTransform& transform);
    // Escape: every object and label back where it was at the press,
    // nothing recorded, the modified flag as it was.
    void cancel();

    State state() const { return mState; }
    ZirkDocument* document() const { return mDoc; }
    // The point made by the last right press (null when none was made).
    G_ref* madePoint() const { return mMade; }
    // The rubber band between the press and the mouse, normalised.
    QRect band() const { return QRect(mPress, mCorner).normalized(); }
    // What a drag frame changes: the moved objects and everything depending
    // on them, parents first. Empty until the first move of a drag.
    const G_refs& moving() const { return mDependants; }
    bool dependantsCollected() const { return mCollected; }
    // "Reconstrain ..." while reconstraining, else empty.
    QString reconstrainText(const ZirkTransform& transform) const;

    // Snapping to the grid the view shows at its zoom: a free point made by
    // the right button and a free point dragged on its own land on the
    // nearest grid crossing. Points on curves, labels and value texts move
    // freely.
    void setSnapToGrid(bool on) { mSnap = on; }
    bool snapToGrid() const { return mSnap; }

private:
    void pressLeft(const QPoint& at, bool shift, bool control, const ZirkTransform& transform);
    void pressRight(const QPoint& at, bool shift, const ZirkTransform& transform);
    bool moveSelection(const QPoint& at, const ZirkTransform& transform);
    // The lone free point of a snapping drag, else null.
    G_ref* snappingPoint() const;
    bool moveSnapped(G_ref* point, const QPoint& at, const ZirkTransform& transform);
    void reset();

    QPointer<ZirkDocument> mDoc;
    State mState = Idle;
    QPoint mPress;
    QPoint mLast;
    QPoint mCorner;
    G_ref* mMade = nullptr;
    G_ref* mLabelOwner = nullptr;
    G_refs mDependants;
    bool mCollected = false;
    G_dragMap mMovement;
    G_point mGrabOffset;
    bool mWasModified = false;
    ZirkReconstrainDrag mReconstrain;
    std::unique_ptr<ZirkUndoPlacement> mPlaces;
    std::unique_ptr<ZirkUndoLabelPlace> mLabelPlace;
    bool mSnap = false;
    G_point mSnapStart; // where the snapping point was at the press
};
