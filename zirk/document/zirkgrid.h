#pragma once

#include "document/zirkdocument.h"
#include "geometry/point.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <cmath>

class QPainter;

// What a view shows behind the drawing: the coordinate axes through the
// document origin and the grid. Neither belongs to the sketch; views,
// pictures and print draw them when shown.
struct ZirkGridShown
{
    bool axes = false;
    bool grid = false;
    bool any() const { return axes || grid; }
};

// The distance between grid lines in document units: mantissa 1, 2 or 5
// times ten to the power exponent.
struct ZirkGridStep
{
    int mantissa = 1;
    int exponent = 0;

    double size() const { return at(1); }
    // The document coordinate of line number index (index * size), as the
    // nearest double to the decimal value, so that 3 * 0.1 is 0.3.
    double at(qint64 index) const;
    // Decimals that show every multiple of the step exactly.
    int decimals() const { return exponent < 0 ? -exponent : 0; }
};

namespace ZirkGrid {

// Lines at least this many pixels apart, and at most 2.5 times as far.
constexpr double minPixels = 20;
// Numbers on the axes at least this many pixels apart.
constexpr double minLabelPixels = 50;

// The smallest 1-2-5 step that puts lines at least minPixels apart at zoom
// (pixels per document unit). A zoom that is not a positive finite number
// counts as 1.
ZirkGridStep step(double zoom);
// Every how many lines an axis carries a number: 1, 2, 5, 10, 20, ... so
// that numbers stand at least minLabelPixels apart.
int labelEvery(const ZirkGridStep& step, double zoom);
// The indices of the lines within [low, high] (document units), in order;
// empty when there would be more than limit of them.
QList<qint64> lines(const ZirkGridStep& step, double low, double high, int limit = 10000);
// The number an axis shows at line index: x as it is; y upward, as the
// measurements count it (the document's y grows downward on screen).
QString xText(const ZirkGridStep& step, qint64 index);
QString yText(const ZirkGridStep& step, qint64 index);
// The grid crossing nearest to a document point. Points that are not
// finite or too far out for the step to resolve stay where they are.
G_point snap(const G_point& point, const ZirkGridStep& step);

// The grid as it crosses an area of the widget (pixels) through a view's
// transform: its step, the indices of the lines across and down, and where
// a line lies in whole pixels (thin lines stay sharp, and a point snapped to
// a crossing sits on it). Line 0 is the axis.
struct Layout
{
    ZirkTransform transform;
    ZirkGridStep step;
    QList<qint64> columns;
    QList<qint64> rows;

    double x(qint64 index) const { return std::round((step.at(index) + transform.offsetX) * transform.zoom); }
    double y(qint64 index) const { return std::round((step.at(index) + transform.offsetY) * transform.zoom); }
};
// The transform's zoom must be positive and finite.
Layout layout(const ZirkTransform& transform, const QRectF& area);

// The colours every picture of the grid and the axes uses.
inline QColor lineColour()
{
    return QColor(218, 222, 228);
}
inline QColor axisColour()
{
    return QColor(90, 90, 90);
}

} // namespace ZirkGrid

// Draws the grid (light, thin lines) and the axes (with ticks and numbers)
// over area, a rectangle in the widget pixels of transform; draws nothing
// when nothing is shown. Call it before the drawing, so that every object
// lies over it.
void zirkPaintGrid(QPainter& painter, const ZirkTransform& transform, const QRectF& area,
                   const ZirkGridShown& shown);
