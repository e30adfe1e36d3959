#pragma once

#include "graph/g_refs.h"

#include <array>

class G_ref;

// What the user has selected, in the order it was selected, and the objects
// chosen for the transformations. A node's selected flag says whether it is
// in the selected list; only this class sets or clears it for that, so the
// two never disagree. It knows nothing of painting or undo.
class ZirkSelection
{
public:
    // --- The selected objects ------------------------------------------------
    const G_refs& refs() const { return mRefs; }
    bool isEmpty() const { return mRefs.isEmpty(); }
    int count() const { return mRefs.count(); }
    // How many selected objects have a type in mask.
    int countOf(int mask) const;
    // Whether every selected object has a type in mask (true when empty).
    bool allOf(int mask) const;
    // Whether some selected object has a type in mask.
    bool anyOf(int mask) const;

    // Appends ref and sets its flag, unless it is selected already.
    void add(G_ref* ref);
    // Takes ref out and clears its flag.
    void remove(G_ref* ref);
    // Clears every flag and empties the list.
    void clear();
    // Replaces the selection by refs, in their order.
    void selectOnly(const G_refs& refs);

    // --- The objects chosen for the transformations --------------------------
    const G_refs& chosenVector() const { return mChosen[Vector]; }
    const G_refs& chosenRatio() const { return mChosen[Ratio]; }
    const G_refs& chosenCenter() const { return mChosen[Center]; }
    const G_refs& chosenAngle() const { return mChosen[Angle]; }
    const G_refs& chosenMirror() const { return mChosen[Mirror]; }
    void chooseVector(const G_refs& refs) { mChosen[Vector] = refs; }
    void chooseRatio(const G_refs& refs) { mChosen[Ratio] = refs; }
    void chooseCenter(const G_refs& refs) { mChosen[Center] = refs; }
    void chooseAngle(const G_refs& refs) { mChosen[Angle] = refs; }
    void chooseMirror(const G_refs& refs) { mChosen[Mirror] = refs; }
    // Whether some chosen list is not empty.
    bool hasChosen() const;
    void clearChosen();

    // --- Nodes entering and leaving the document ------------------------------
    // A node registered with its flag set (undo brings it back selected)
    // rejoins the list at the end.
    void adopt(G_ref* ref);
    // A node leaving the document leaves the selection with its flag
    // cleared, and every chosen list holding it is emptied: half a vector or
    // angle means nothing.
    void forget(G_ref* ref);
    // Empties every list without touching the nodes (they are about to go).
    void reset();

private:
    enum Chosen { Vector, Ratio, Center, Angle, Mirror, ChosenLists };

    G_refs mRefs;
    std::array<G_refs, ChosenLists> mChosen;
};
