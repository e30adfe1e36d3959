#pragma once

#include "geometry/drawstyle.h"
#include "geometry/directpaint.h"
#include "geometry/point.h"

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>

class G_curve;
class G_segment;

// Integer roundings of drawing and extents. rnd rounds to the nearest integer
// with halves away from zero; up is x + 0.5 truncated toward zero (one less
// than rnd for some negative x). Both clamp to +-1e9 so that far-off and
// invalid shapes never overflow an int.
int G_rnd(double x);
int G_up(double x);
QPoint G_rndPoint(const G_point& p);
// The toolkit's inclusive rectangle test on p rounded with rnd.
bool G_rectContains(const QRect& r, const G_point& p);
// The rectangle from left, top to right, bottom, both inclusive.
inline QRect G_rect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
// Whether a segment passes through r: an end strictly inside, not both ends
// beyond one side, or crossing one of r's edges.
bool G_segmentInRect(const G_segment& s, const QRect& r);
// The part of base + t * dir with t in [t0, t1] that lies inside r, in *a and
// *b; false when none does (Liang-Barsky). Rays and lines pass huge bounds.
bool G_clipStraight(const G_point& base, const G_point& dir, double t0, double t1, const QRectF& r,
                    G_point* a, G_point* b);
// r's edges as segments: top, right, bottom, left.
void G_rectEdges(const QRect& r, G_segment edges[4]);
// r's corners: top left, top right, bottom right, bottom left.
void G_rectCorners(const QRect& r, G_point corners[4]);

// What the user chose for the look of every drawing, handed down to each
// shape as it draws: how a selection is shown, and the background the
// contrast colour of a highlight must stand out against.
struct G_paintSettings
{
    enum SelectDisplay {
        BorderSelect,  // a selected shape is outlined in the contrast colour
        BlinkingSelect // a selected shape's colour cycles on every repaint
    };
    SelectDisplay selectDisplay = BorderSelect;
    QColor background = Qt::white;
};

// Everything a shape needs while it draws itself on one painter. Printers,
// pictures and painters with a window or viewport (printing, image export)
// get coordinates multiplied by 8 with the painter scaled by 1/8 meanwhile,
// so that positions keep eighths of a unit; no highlight except for points is
// drawn there. The scope undoes the scaling when it ends.
class G_paintScope
{
public:
    G_paintScope(QPainter& painter, const G_drawstyle& style, bool selected, const G_paintSettings& settings);
    ~G_paintScope();
    G_paintScope(const G_paintScope&) = delete;
    G_paintScope& operator=(const G_paintScope&) = delete;

    QPainter& painter;
    const G_drawstyle& style;
    const G_paintSettings& settings;
    bool selected;
    // Selected and shown with a highlight on this device.
    bool highlight;
    // The selection display of highlight: 0 border, 1 blinking.
    int mode = 0;
    // 8 on scaled devices, else 1.
    int factor = 1;
    bool external = false;

    // Device-scaled and rounded.
    QPoint map(const G_point& p) const;
    int length(double d) const { return G_rnd(d * factor); }
    // The style's pen with its width adapted to the device.
    QPen stylePen() const;
    // Stroke colour of the normal stroke (cycling while highlighted in mode 1).
    QColor strokeColor() const;
    // Red, black or white, whichever stands out from the background and the
    // style's colour (see G_contrastColor).
    QColor contrastColor() const { return G_contrastColor(style.pen.color(), settings.background); }

    // Strokes an outline: the contrast border first when highlighted in
    // mode 0, then the normal stroke. No brush.
    template<class Draw> void stroke(Draw&& draw)
    {
        painter.setBrush(Qt::NoBrush);
        if (highlight && mode == 0) {
            const int w = style.pen.width();
            painter.setPen(QPen(QBrush(contrastColor()), w == 0 ? 4 : w + 3, Qt::SolidLine));
            draw();
        }
        QPen pen = stylePen();
        pen.setColor(strokeColor());
        painter.setPen(pen);
        draw();
    }
    // Fills an area with the style's brush and no pen; when highlighted it is
    // painted a second time with a backward-diagonal hatch in the contrast
    // (mode 0) or cycling (mode 1) colour. draw fills the area on the painter
    // it is given, all of it within extents (see G_fillShape).
    template<class Draw> void fill(const QRect& extents, Draw&& draw)
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.brush);
        G_fillShape(painter, extents, draw);
        if (highlight) {
            const QColor c = mode == 0 ? contrastColor() : G_cyclingColor();
            painter.setBrush(QBrush(c, Qt::BDiagPattern));
            G_fillShape(painter, extents, draw);
        }
    }

    // A segment with each far end (a coordinate of magnitude 5000 or more)
    // pulled in to distance 5000 from the segment's point nearest the origin.
    void drawClippedLine(const G_point& a, const G_point& b);
    // The chain of segments through the curve's points at 0, h, 2h, ... while
    // the parameter stays below 1 + h/2.
    void drawChain(const G_curve& curve, double h);

private:
    bool mScaled = false;
};

// Whether shapes drawn on this painter are scaled (see G_paintScope).
bool G_scaledDevice(const QPainter& painter);
bool G_externalDevice(const QPainter& painter);

// Copying a premultiplied image that was drawn once gives exactly the pixels
// drawing in place gives on the raster engine with plain source-over, full
// opacity and a pure translation. The copy then depends only on where the
// translation falls within a device pixel: that fraction (each coordinate in
// [0, 1)), or nothing when the painter does not allow copying. An image drawn
// with the painter translated by the fraction goes at its whole-pixel place
// less the fraction.
std::optional<QPointF> G_copyPhase(const QPainter& painter);
