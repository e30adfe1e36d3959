#pragma once

#include "geometry/point.h"

#include <QHash>

class G_ref;
class G_refs;

// An affine map x' = m0·x + m1·y + m2, y' = m3·x + m4·y + m5. The drag
// solver uses the linear part to turn the mouse displacement into the
// displacement of an object; a translation part marks an object that is held
// in place.
struct G_matrix
{
    double m[6] = {1, 0, 0, 0, 1, 0};

    static G_matrix identity() { return G_matrix(); }
    static G_matrix scale(double k);
    // Turns like the primitives' rotate: positive angles clockwise on screen.
    static G_matrix rotation(double angle);
    static G_matrix translation(double tx, double ty);
    // Reflection in the line through the origin with unit direction d.
    static G_matrix reflection(const G_point& d);

    // This map after `first`: (a * b)(v) = a(b(v)).
    G_matrix operator*(const G_matrix& first) const;
    G_point apply(const G_point& v) const;
    bool hasZeroTranslation() const;
    // Sum of the absolute differences of the six entries (infinite when an
    // entry is not a number).
    double distance(const G_matrix& other) const;
};

// Which objects move, and how, when the selection is dragged.
using G_dragMap = QHash<G_ref*, G_matrix>;

// Decides, once at the start of a drag, which free objects move so that the
// selection follows the mouse: every object in the result is translated by
// its matrix applied to the mouse displacement, then the dependants are
// updated. Plain dependencies move rigidly; for transformed images a search
// prefers moving the source through the inverse transformation while the
// centre or mirror stays, and otherwise moves the whole construction along.
// The search stops after timeLimitMs milliseconds and then takes the rigid
// answer for every image.
G_dragMap solveDrag(const G_refs& selection, int timeLimitMs = 1000);

// Updates the nodes of a drag's update list (sorted once, parents first) in
// order: G_refs::updateAll, which asks memory for the nodes a few steps
// ahead while the current one is computed, as each frame walks all of it.
void G_updateDragList(const G_refs& list);
