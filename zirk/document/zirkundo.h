#pragma once

#include "geometry/point.h"
#include "graph/g_refs.h"
#include "graph/g_undorecord.h"

#include <QString>

// The object was hidden or shown: undo flips it back.
class ZirkUndoVisibility : public G_undoRecord
{
public:
    using G_undoRecord::G_undoRecord;
    void undo() override;
};

// The label text (formula notation) was replaced: undo puts the old one back.
class ZirkUndoLabelText : public G_undoRecord
{
public:
    ZirkUndoLabelText(G_ref* ref, QString oldText) : G_undoRecord(ref), text(std::move(oldText)) {}
    void undo() override;

    QString text;
};

// A point was redefined: undo gives it back its kind, parents and place.
class ZirkUndoReconstrain : public G_undoRecord
{
public:
    // Takes the point's current definition.
    explicit ZirkUndoReconstrain(G_ref* ref);
    void undo() override;
    bool needsReorder() const override { return true; }

    int kind;
    G_refs parents;
    G_point position; // a free point's place
    double param;     // a point on a curve's parameter
};
