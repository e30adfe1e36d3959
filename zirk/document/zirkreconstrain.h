#pragma once

#include "document/zirkdocument.h"
#include "geometry/point.h"
#include "graph/g_refs.h"

#include <QPointer>
#include <QString>

class ZirkUndoReconstrain;

// Pulling a point off its definition and dropping it on another object (a
// Control-drag in a view). begin detaches the point and makes it free;
// moveBy drags it; drop gives it its new definition from what lies under
// it: merged into a point, the intersection of two curves, a point on one
// curve, or free. One undo step covers the whole drag; a drag that ends
// where it began, or on the definition it started from, records nothing.
class ZirkReconstrainDrag
{
public:
    ZirkReconstrainDrag() = default;
    ~ZirkReconstrainDrag();
    ZirkReconstrainDrag(const ZirkReconstrainDrag&) = delete;
    ZirkReconstrainDrag& operator=(const ZirkReconstrainDrag&) = delete;

    // Detaches point when the document allows it (canReconstrain): it
    // becomes a free point where it stands, the only selected object. False
    // (nothing done) otherwise.
    bool begin(ZirkDocument* doc, G_ref* point);
    bool active() const { return mPoint != nullptr; }
    G_ref* point() const { return mPoint; }

    // Moves the point by a vector in world units and updates what depends
    // on it.
    void moveBy(const G_point& worldDelta);

    // What a drop at the point's current place would do.
    struct Target
    {
        enum Kind { Free, Merge, Intersection1, Intersection2, OnCurve };
        Kind kind = Free;
        G_refs parents; // the target point, the two curves or the one curve
    };
    Target target(const ZirkTransform& transform) const;
    // "Reconstrain %1 %2 to ..." for the current target.
    QString statusText(const ZirkTransform& transform) const;

    // Gives the point its new definition, records the undo step and emits
    // documentChanged(). The drag is over afterwards.
    void drop(const ZirkTransform& transform);
    // Ends the drag as if nothing happened: the point gets back its
    // definition and place, nothing is recorded.
    void cancel();

    // The objects depending on the point, parents first (the point too).
    const G_refs& dependants() const { return mDependants; }

private:
    void finish();

    QPointer<ZirkDocument> mDoc;
    G_ref* mPoint = nullptr;
    ZirkUndoReconstrain* mRecord = nullptr; // the definition at the press
    G_refs mDependants;
    bool mMoved = false;
};
