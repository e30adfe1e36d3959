/*
 * Turns a mouse press, drag and release on a document view into document edits. A left press
 * selects, drags the selection, moves a label, draws a rubber band or, with Control, reconstrains
 * a point; a right press creates a point. begin picks the state from the button, the modifiers and
 * what lies under the mouse, move applies each mouse step for that state, and end or cancel
 * finishes it by recording one undo step or by restoring the earlier places. The movement plan and
 * dependants are collected on the first drag step and reused by every later one.
 */
#include "document/zirkgesture.h"

#include "document/zirkgrid.h"
#include "document/zirkanimator.h"
#include "document/zirkpainting.h"
#include "document/zirkundo.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

ZirkGesture::ZirkGesture(ZirkDocument* doc) : mDoc(doc)
{
}

ZirkGesture::~ZirkGesture()
{
    // A gesture dropped half-way (its view closed) leaves things as they are
    // now: a reconstrained point keeps its place, unrecorded.
    if (mState == Reconstraining)
        mReconstrain.cancel();
}

// Clears the per-gesture state. Undo snapshots still held in mPlaces or mLabelPlace are destroyed
// here unless end has already released them to the document.
void ZirkGesture::reset()
{
    mState = Idle;
    mDependants.clear();
    mMovement.clear();
    mCollected = false;
    mLabelOwner = nullptr;
    mPlaces.reset();
    mLabelPlace.reset();
}

ZirkGesture::State ZirkGesture::begin(const QPoint& at, Qt::MouseButton button,
                                      Qt::KeyboardModifiers modifiers, const ZirkTransform& transform)
{
    // A gesture already under way is not restarted, and its current state is returned.
    if (mState != Idle || !mDoc)
        return mState;
    reset();
    mMade = nullptr;
    mPress = mLast = mCorner = at;
    // Kept so that cancel can put the modified flag back.
    mWasModified = mDoc->isModified();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    if (button == Qt::LeftButton)
        pressLeft(at, shift, control, transform);
    else if (button == Qt::RightButton)
        pressRight(at, shift, transform);
    return mState;
}

void ZirkGesture::pressLeft(const QPoint& at, bool shift, bool control, const ZirkTransform& transform)
{
    ZirkDocument* doc = mDoc;
    G_refs hits, labels;
    doc->lookAt(at, transform, &hits, &labels);
    // Control alone reconstrains a point under the mouse. With Control alone, a press on anything
    // else does nothing.
    if (control && !shift) {
        if (!hits.isEmpty() && hits.at(0)->type == G_POINT && mReconstrain.begin(doc, hits.at(0))) {
            mState = Reconstraining;
            mDependants = mReconstrain.dependants();
            mCollected = true;
        }
        return;
    }
    // A press on empty space, or with Control and Shift, moves the label that was hit, or
    // otherwise starts a rubber band.
    if (hits.isEmpty() || (control && shift)) {
        if (!labels.isEmpty()) {
            mState = MovingLabel;
            mLabelOwner = labels.at(0);
            mLabelPlace = std::make_unique<ZirkUndoLabelPlace>(mLabelOwner);
            mDependants = G_refs{mLabelOwner};
            mCollected = true;
            G_point centre;
            {
                // The label's centre is read while the view mapping is in scope, and the offset
                // keeps the grabbed spot of the label under the mouse.
                ZirkMappedToView mapped(G_refs{mLabelOwner}, transform);
                centre = mLabelOwner->label.centre();
            }
            mGrabOffset = centre - G_point(at.x(), at.y());
        } else {
            // Without Shift, the band starts from an empty selection.
            if (!shift)
                doc->selection().clear();
            mState = RubberBand;
            doc->commit();
        }
        return;
    }
    // A click toggles the chosen hit in the selection. Without Shift the selection is cleared
    // first.
    if (G_ref* c = ZirkDocument::chooseHit(hits, shift)) {
        if (!shift)
            doc->selection().clear();
        if (c->selected)
            doc->selection().remove(c);
        else
            doc->selection().add(c);
        doc->commit();
    }
    // A Shift-click only changes the selection, while a plain click goes on to drag whatever is
    // selected.
    mState = shift ? Idle : Moving;
}

void ZirkGesture::pressRight(const QPoint& at, bool shift, const ZirkTransform& transform)
{
    ZirkDocument* doc = mDoc;
    // The old selection is kept so it can be put back if no point is made.
    const G_refs before = doc->selection().refs();
    if (!shift)
        doc->selection().clear();
    mMade = doc->createPointAt(at, transform);
    if (!mMade) {
        // Nothing made (more than two objects or a non-curve under the
        // mouse, or no intersection near): the selection stays.
        for (G_ref* r : before)
            doc->selection().add(r);
        return;
    }
    // Only free points snap, landing on the grid step for the current zoom.
    if (mSnap && mMade->kind == G_POINT_FREE) {
        if (auto* p = dynamic_cast<G_pointObject*>(mMade->object)) {
            p->point = ZirkGrid::snap(p->point, ZirkGrid::step(transform.zoom));
            mMade->update();
        }
    }
    doc->commit();
}

bool ZirkGesture::move(const QPoint& at, const ZirkTransform& transform)
{
    // Repeated events at the same place are ignored, so the delta below is never zero.
    if (!mDoc || at == mLast)
        return false;
    ZirkDocument* doc = mDoc;
    const QPoint delta = at - mLast;
    bool changed = false;
    switch (mState) {
    case RubberBand:
        mCorner = at;
        break;
    case MovingLabel:
        if (mLabelOwner && !mLabelOwner->deleted && mLabelOwner->object) {
            {
                ZirkMappedToView mapped(G_refs{mLabelOwner}, transform);
                mLabelOwner->label.setPosition(G_point(at.x(), at.y()) + mGrabOffset);
            }
            doc->setModified(true);
            doc->commit();
            changed = true;
        }
        break;
    case Reconstraining:
        // Mouse pixels are divided by the zoom to give world units: 10 pixels at zoom 2 move the
        // point 5 units.
        mReconstrain.moveBy(G_point(delta.x() / transform.zoom, delta.y() / transform.zoom));
        changed = true;
        break;
    case Moving:
        changed = moveSelection(at, transform);
        break;
    default:
        break;
    }
    mLast = at;
    return changed;
}

bool ZirkGesture::moveSelection(const QPoint& at, const ZirkTransform& transform)
{
    ZirkDocument* doc = mDoc;
    // Collected on the first drag step only. Later steps reuse mMovement, mDependants and the undo
    // snapshot.
    if (!mCollected) {
        mCollected = true;
        if (doc->selection().refs().isEmpty())
            return false;
        // A running point taken by the mouse stops running (every animation
        // ends, as one undo step) and follows the mouse instead.
        if (const ZirkAnimator* a = ZirkAnimator::find(doc)) {
            for (const G_ref* r : doc->selection().refs()) {
                if (a->isAnimated(r)) {
                    zirkStopAnimations(doc);
                    break;
                }
            }
        }
        // solveDrag gives the objects that actually move, each with a mapping applied to the mouse
        // delta. Its keys are the roots whose dependants get updated.
        mMovement = solveDrag(doc->selection().refs());
        G_refs roots;
        for (auto it = mMovement.cbegin(); it != mMovement.cend(); ++it)
            roots.append(it.key());
        // Sorted once per drag: every frame updates the same list.
        mDependants.topologicalSort(roots);
        // The snapshot records the roots' places before the first translation, so end can tell
        // whether anything moved.
        if (!roots.isEmpty())
            mPlaces = std::make_unique<ZirkUndoPlacement>(roots);
        // A point sliding on its curve follows the mouse at the distance it
        // was grabbed at.
        if (mMovement.size() == 1) {
            G_ref* only = mMovement.cbegin().key();
            if (only->type == G_POINT && only->kind == G_POINT_ON_CURVE)
                mGrabOffset =
                    only->object->getPoint() - zirkToWorld(transform, G_point(mPress.x(), mPress.y()));
        }
        // A snapping point's start is taken once, so moveSnapped can measure from the press.
        if (G_ref* p = snappingPoint())
            mSnapStart = p->object->getPoint();
    }
    if (mMovement.isEmpty())
        return false;
    if (G_ref* p = snappingPoint())
        return moveSnapped(p, at, transform);
    if (mMovement.size() == 1) {
        G_ref* only = mMovement.cbegin().key();
        if (only->type == G_POINT && only->kind == G_POINT_ON_CURVE) {
            if (auto* p = dynamic_cast<G_pointObject*>(only->object)) {
                // The point follows the mouse in world coordinates, shifted by the grab offset.
                p->point = zirkToWorld(transform, G_point(at.x(), at.y())) + mGrabOffset;
                p->param = G_INVALID_COORD;
            }
            G_updateDragList(mDependants);
            doc->setModified(true);
            doc->commit();
            return true;
        }
    }
    // Other drags move by the step since the last event, with each object's mapping applied and
    // the result scaled by the zoom.
    const QPoint d = at - mLast;
    const G_point delta(d.x(), d.y());
    for (auto it = mMovement.cbegin(); it != mMovement.cend(); ++it)
        it.key()->object->translate(it.value().apply(delta) / transform.zoom);
    G_updateDragList(mDependants);
    doc->setModified(true);
    doc->commit();
    return true;
}

G_ref* ZirkGesture::snappingPoint() const
{
    // Snapping applies only when exactly one free point moves.
    if (!mSnap || mMovement.size() != 1)
        return nullptr;
    G_ref* only = mMovement.cbegin().key();
    return only->type == G_POINT && only->kind == G_POINT_FREE ? only : nullptr;
}

bool ZirkGesture::moveSnapped(G_ref* point, const QPoint& at, const ZirkTransform& transform)
{
    // From the place at the press, so that the steps the snapping swallows
    // are not lost: the point is where the mouse took it, then snapped.
    const QPoint d = at - mPress;
    const G_point free =
        mSnapStart + mMovement.cbegin().value().apply(G_point(d.x(), d.y())) / transform.zoom;
    const G_point target = ZirkGrid::snap(free, ZirkGrid::step(transform.zoom));
    const G_point now = point->object->getPoint();
    // While the snapped target stays the same, nothing is moved or committed.
    if (target.x == now.x && target.y == now.y)
        return false;
    point->object->translate(target - now);
    G_updateDragList(mDependants);
    mDoc->setModified(true);
    mDoc->commit();
    return true;
}

void ZirkGesture::end(const ZirkTransform& transform)
{
    if (mState == Idle)
        return;
    ZirkDocument* doc = mDoc;
    if (!doc) {
        if (mState == Reconstraining)
            mReconstrain.cancel();
        reset();
        return;
    }
    switch (mState) {
    case Moving: {
        // A drag that moved nothing records no undo step.
        const bool record = mPlaces && mPlaces->changed();
        if (record)
            doc->record(mPlaces.release());
        // The construction list shows the end of a drag too.
        if (record || doc->isConstruction())
            doc->commit();
        break;
    }
    case RubberBand:
        mState = Idle;
        doc->selectInRect(band(), transform);
        doc->commit();
        break;
    case MovingLabel:
        if (mLabelPlace && mLabelPlace->changed()) {
            doc->record(mLabelPlace.release());
            doc->commit();
        }
        break;
    case Reconstraining:
        mState = Idle;
        mReconstrain.drop(transform);
        break;
    default:
        break;
    }
    reset();
}

void ZirkGesture::cancel()
{
    if (mState == Idle)
        return;
    ZirkDocument* doc = mDoc;
    switch (mState) {
    case Moving:
        // Restoring the snapshot puts the moved objects back. It was never recorded, so no undo
        // step is left behind.
        if (mPlaces && mPlaces->changed()) {
            mPlaces->restore();
            if (doc)
                doc->commit();
        }
        break;
    case MovingLabel:
        if (mLabelPlace && mLabelPlace->changed()) {
            mLabelPlace->restore();
            if (doc)
                doc->commit();
        }
        break;
    case Reconstraining:
        mReconstrain.cancel();
        break;
    default:
        break;
    }
    // A gesture cancelled on an unmodified document leaves the document unmodified again.
    if (doc && !mWasModified)
        doc->setModified(false);
    reset();
}

QString ZirkGesture::reconstrainText(const ZirkTransform& transform) const
{
    // Outside reconstraining the text is empty.
    return mState == Reconstraining ? mReconstrain.statusText(transform) : QString();
}
