#pragma once

#include "geometry/point.h"
#include "graph/g_refs.h"
#include "graph/g_undorecord.h"

#include <QString>

#include <vector>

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
    ZirkUndoLabelText(G_ref* ref, QString oldText) : G_undoRecord(ref), text(std::move(oldText)) { }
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

// Objects were dragged: undo puts every one back where it stood (a free
// point's place, a point on a curve's parameter, a value text's position)
// and updates what depends on them.
class ZirkUndoPlacement : public G_undoRecord
{
public:
    // Takes the current places of refs (points and value objects; others are
    // left out). refs must not be empty.
    explicit ZirkUndoPlacement(const G_refs& refs);
    void undo() override;
    // Puts every object back as recorded, without recording anything.
    void restore() const;
    // Some object stands elsewhere than recorded.
    bool changed() const;

    struct Place
    {
        G_ref* ref;
        G_point point; // a point's place or a value text's position
        double param;  // a point's curve parameter
    };
    std::vector<Place> places;
};

// A label was dragged: undo puts it back beside its object.
class ZirkUndoLabelPlace : public G_undoRecord
{
public:
    explicit ZirkUndoLabelPlace(G_ref* ref);
    void undo() override;
    void restore() const;
    bool changed() const;

    G_point offset;
    double param;
};
