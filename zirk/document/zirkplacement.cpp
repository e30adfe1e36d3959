// Where new value objects appear, and the geometric lookups the view asks
// the document for.
#include "document/zirkdocument.h"

#include "document/zirkdialoghooks.h"
#include "document/zirkpainting.h"
#include "document/zirkpredicates.h"

#include "graph/g_assert.h"
#include "graph/g_hittest.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// The centre is the middle of the object's extents, for example left 10 and right 30 give x 20. A
// line uses its defining point, and an object with invalid extents uses its point nearest the
// origin. Without a ref or an object, the centre stays at the origin.
G_point ZirkDocument::placementNear(G_ref* ref) const
{
    G_point centre(0, 0);
    if (ref && ref->object) {
        const QRect e = ref->object->getExtents();
        if (ref->type == G_LINE || !e.isValid()) {
            // A line is unbounded: take the point it is defined through.
            centre = ref->type == G_LINE ? ref->object->getLine().point
                                         : ref->object->getNearestPoint(G_point(0, 0));
        } else {
            centre = G_point((e.left() + e.right()) / 2.0, (e.top() + e.bottom()) / 2.0);
        }
    }
    // The y offset is drawn first.
    const int dy = std::rand() % 200 - 100;
    // Each offset lies in -100..99, because rand() % 200 gives 0..199.
    const int dx = std::rand() % 200 - 100;
    return centre + G_point(dx, dy);
}

// Maps the world centre to widget pixels, clamps it so that the text and a 4-pixel margin fit
// inside the view, and maps the result back. For example, with a view 200 wide, text 50 wide and x
// at 190, x is clamped to 171.
G_point zirkKeepTextInView(const G_point& centre, const QSize& text, const ZirkTransform& transform,
                           const QSize& view)
{
    if (transform.zoom <= 0 || view.isEmpty())
        return centre;
    // In pixels: the text keeps its size whatever the zoom.
    const double x = (centre.x + transform.offsetX) * transform.zoom;
    const double y = (centre.y + transform.offsetY) * transform.zoom;
    auto clamp = [](double v, double half, double length) {
        // When text and margins are too wide, the centre is pushed in from the left (top) edge.
        // For example, length 100 and half 48 give 48 + min(4, 2) = 50, which centres it. With
        // half 60 the result is 60, so the text starts at 0.
        const double margin = 4;
        // A text wider than the view starts at its left (top) edge.
        if (2 * (half + margin) >= length)
            return half + std::min(margin, std::max(0.0, (length - 2 * half) / 2));
        return std::clamp(v, half + margin, length - half - margin);
    };
    const double cx = clamp(x, text.width() / 2.0, view.width());
    const double cy = clamp(y, text.height() / 2.0, view.height());
    // An untouched centre is returned as it came in, so it takes no round trip through the zoom
    // and gains no rounding error.
    if (cx == x && cy == y)
        return centre;
    return G_point(cx / transform.zoom - transform.offsetX, cy / transform.zoom - transform.offsetY);
}

void ZirkDocument::keepInView(G_ref* value, bool fromViewCorner)
{
    // Only value objects move, and only when the visibleView hook reports a view with a positive
    // zoom. The shift is applied through translate, not by setting the position.
    if (!value || !value->object)
        return;
    auto* text = dynamic_cast<G_valueObject*>(value->object);
    const ZirkDialogHooks& hooks = zirkDialogHooks();
    ZirkTransform transform;
    QSize view;
    if (!text || !hooks.visibleView || !hooks.visibleView(this, &transform, &view) || transform.zoom <= 0)
        return;
    G_point centre = text->position;
    // A calculation measures nothing: its place counts from the corner of
    // what the view shows, in pixels, so that it lands in sight.
    if (fromViewCorner)
        centre = G_point(centre.x / transform.zoom - transform.offsetX,
                         centre.y / transform.zoom - transform.offsetY);
    // The move is the difference between the kept place and the current position.
    const G_point kept = zirkKeepTextInView(centre, text->textRect().size(), transform, view);
    value->object->translate(kept - text->position);
}

void ZirkDocument::selectInRect(const QRect& rect, const ZirkTransform& transform)
{
    G_refs inside;
    {
        // The mapping is scoped so that every object is restored before the selection changes.
        ZirkMappedToView mapped(allRefs, transform);
        inside = G_objectsInRect(allRefs, rect);
    }
    // Objects already selected are skipped, and the rest of the selection is kept.
    for (G_ref* r : inside) {
        if (!r->selected)
            mSelection.add(r);
    }
}

G_refs ZirkDocument::objectsAt(const QPoint& position, const ZirkTransform& transform, bool pointsOnly)
{
    // Only the candidates from refsNear are mapped to the view and hit-tested in widget pixels.
    const G_refs near = refsNear(position, transform, false);
    ZirkMappedToView mapped(near, transform);
    return G_objectsAt(near, G_point(position.x(), position.y()), pointsOnly);
}

QRect ZirkDocument::boundingRect() const
{
    return G_extentsOf(allRefs);
}

G_ref* ZirkDocument::createCalculation(const QString& formula, const G_refs& parents)
{
    // A failed guard is reported and gives null.
    if (!canMeasureCalculate(mSelection)) {
        G_assertFailed("canMeasureCalculate()", "menu", __LINE__);
        return nullptr;
    }
    G_ref* calc = createRef(G_CALCULATE, 0, parents);
    if (!calc)
        return nullptr;
    if (auto* c = dynamic_cast<G_calculateObject*>(calc->object))
        c->setFormula(parents, formula);
    // The offset is y in 100..299 and x in 100..399. Through keepInView with fromViewCorner, it
    // counts in pixels from the view's corner.
    const int y = std::rand() % 200 + 100;
    const int x = std::rand() % 300 + 100;
    calc->object->translate(G_point(x, y));
    keepInView(calc, true);
    // The new calculation replaces the whole selection.
    mSelection.selectOnly(G_refs{calc});
    emit documentChanged();
    return calc;
}
