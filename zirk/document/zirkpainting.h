#pragma once

#include "document/zirkdocument.h"
#include "geometry/paint.h"
#include "geometry/point.h"
#include "graph/g_refs.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class G_curve;
class G_geometry;
class G_segment;
class QPaintDevice;
class QPainter;

// Maps every existing, visible object of a list into the widget coordinates
// of a view transform while it lives (the primitives draw and hit-test in
// widget pixels), and on destruction puts every mapped object back exactly
// as it was: the geometry is restored from a copy, not mapped back, so that
// no redraw, blink or lookup ever moves anything by a rounding error.
// Nothing is touched for the identity transform. Objects must not be created
// or removed while a mapping is alive.
class ZirkMappedToView
{
public:
    ZirkMappedToView(const G_refs& refs, const ZirkTransform& transform);
    ~ZirkMappedToView();
    ZirkMappedToView(const ZirkMappedToView&) = delete;
    ZirkMappedToView& operator=(const ZirkMappedToView&) = delete;

private:
    struct Saved
    {
        G_ref* ref;
        G_point point;                        // a point's geometry or a value object's text position
        std::unique_ptr<G_geometry> geometry; // every other shape
    };
    std::vector<Saved> mSaved;
};

// A full repaint of a view on several cores: the picture is cut into
// horizontal bands, each painted on the application's thread pool into an
// image of the whole picture's size, with only the objects whose drawn area
// meets the band, and the bands' rows are copied into the target. Every
// object is drawn unclipped, in paint's order, on a device of the target's
// size, format and transform, so each pixel comes out as a plain
// background fill, setUp and ZirkDocument::paint on the target make it.
// Where that cannot be promised (marks of chosen objects, a blinking
// selection, a see-through background, a target that is neither a pixmap
// nor an image), it paints plainly on the calling thread.
class ZirkBandPainter
{
public:
    // setUp prepares each painter before the document is drawn (render
    // hints, translation, what lies under the sketch); it may run on any
    // thread, one call at a time.
    void paint(QPaintDevice& target, ZirkDocument& doc, const ZirkTransform& transform,
               const G_paintSettings& settings, const std::function<void(QPainter&)>& setUp, int bands);
    // As many bands as the thread pool runs at once.
    static int poolBands();

private:
    std::vector<QImage> mImages;
};

// The transform as a plain mapping, and its inverse.
G_point zirkToWidget(const ZirkTransform& t, const G_point& world);
G_point zirkToWorld(const ZirkTransform& t, const G_point& widget);
// The inverse transform: offset -offset * zoom, zoom 1 / zoom.
ZirkTransform zirkInverse(const ZirkTransform& t);
// Which intersection of two curves lies within 5 pixels of a widget position
// under t: 0 for the first, else 1 for the second, -1 for neither.
int zirkIntersectionNear(const G_curve& a, const G_curve& b, const G_point& widget, const ZirkTransform& t);

// The strokes of the marks that show the chosen transformation objects, in
// widget coordinates. Pure geometry, so that it can be checked without a
// painter.
namespace ZirkMarks {

// Two strokes of `length` leaving tip at +0.7 and -0.7 radians from the
// direction from tip towards `back`. A zero direction counts as (1, 0).
QList<QLineF> arrowHead(const G_point& tip, const G_point& back, double length);

// The angle mark over the points A, V (vertex), C: the arc through A', M and
// C' at radius min(|A - V|, |C - V|) and the arrow head at C'.
struct AngleMark
{
    G_point centre;
    double radius = 0;
    G_point start;  // A'
    G_point middle; // M
    G_point end;    // C'
    QList<QLineF> arrow;
};
AngleMark angle(const G_point& a, const G_point& v, const G_point& c);

// The ratio mark of two segments: five connectors from S1 to S2 at
// parameters 0, 0.25, 0.5, 0.75, 1, each with a 20-pixel arrow head at its
// S2 end (the heads follow their connector in the list).
QList<QLineF> ratio(const G_segment& s1, const G_segment& s2);

} // namespace ZirkMarks
