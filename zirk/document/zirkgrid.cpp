/*
 * Picks a 1-2-5 grid step for a zoom, lists the line indices that fall in a visible range, formats
 * axis numbers, snaps points to grid crossings and paints the grid and axes. layout combines step
 * with lines over an area converted to document units, and zirkPaintGrid draws from that layout's
 * rounded pixel positions, thinning the numbers with labelEvery. Line indices rather than
 * coordinates pass between the functions, so every coordinate comes from at() and matches wherever
 * it is used.
 */
#include "document/zirkgrid.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

double powerOfTen(int exponent)
{
    // Exact for the exponents a grid ever needs.
    return std::pow(10.0, exponent);
}

// Comparisons at the very edge of a range (zoom 0.2 puts 100 units at
// 20 pixels, give or take a rounding) go the generous way.
constexpr double slack = 1e-9;

} // namespace

double ZirkGridStep::at(qint64 index) const
{
    // Multiplying first and dividing by a whole power of ten keeps decimal values exact: index 3,
    // mantissa 1, exponent -1 gives 3 / 10 = 0.3, where 3 * 0.1 would give 0.30000000000000004.
    const double whole = double(index) * mantissa;
    return exponent >= 0 ? whole * powerOfTen(exponent) : whole / powerOfTen(-exponent);
}

namespace ZirkGrid {

ZirkGridStep step(double zoom)
{
    if (!std::isfinite(zoom) || zoom <= 0)
        zoom = 1;
    // Example: zoom 0.2 wants 100 units, log10 is 2, so exponent 2, and mantissa 1 gives 100 * 0.2
    // = 20 pixels, accepted only thanks to slack. The clamp keeps the exponent a usable int for
    // powerOfTen.
    const double want = minPixels / zoom;
    const int exponent = int(std::clamp(std::floor(std::log10(want)), -300.0, 300.0));
    for (int mantissa : {1, 2, 5}) {
        const ZirkGridStep s{mantissa, exponent};
        if (s.size() * zoom >= minPixels * (1 - slack))
            return s;
    }
    // Reached when even 5 times the power is too small, e.g. zoom 3 wants 6.67, exponent 0 gives
    // 3, 6 and 15 pixels; the next step, 10, gives 30.
    return ZirkGridStep{1, exponent + 1};
}

int labelEvery(const ZirkGridStep& step, double zoom)
{
    // Example: step 10 at zoom 3 is 30 pixels; 1 * 30 is under 50, 2 * 30 = 60 passes, so every
    // second line is numbered.
    const double pixels = step.size() * zoom;
    if (!std::isfinite(pixels) || pixels <= 0)
        return 1;
    for (int decade = 1; decade <= 1000000; decade *= 10) {
        for (int n : {1, 2, 5}) {
            if (n * decade * pixels >= minLabelPixels * (1 - slack))
                return n * decade;
        }
    }
    return 1000000;
}

QList<qint64> lines(const ZirkGridStep& step, double low, double high, int limit)
{
    QList<qint64> out;
    const double size = step.size();
    // Slack lets a line lying on low or high, give or take a rounding, still count; more than
    // limit lines, or non-finite bounds, give an empty list.
    const double first = std::ceil(low / size - slack);
    const double last = std::floor(high / size + slack);
    if (!std::isfinite(first) || !std::isfinite(last) || last < first || last - first >= limit)
        return out;
    out.reserve(qsizetype(last - first + 1));
    for (qint64 i = qint64(first); i <= qint64(last); ++i)
        out.append(i);
    return out;
}

QString xText(const ZirkGridStep& step, qint64 index)
{
    // The origin shows a plain 0, without the decimals the step would add.
    if (index == 0)
        return QStringLiteral("0");
    return QString::number(step.at(index), 'f', step.decimals());
}

QString yText(const ZirkGridStep& step, qint64 index)
{
    // Negating the index makes lines below the origin on screen show negative numbers.
    return xText(step, -index);
}

G_point snap(const G_point& point, const ZirkGridStep& step)
{
    const double size = step.size();
    const double x = point.x / size, y = point.y / size;
    // Beyond 2^53 steps the nearest crossing is no longer a whole number.
    constexpr double far = 9e15;
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > far || std::fabs(y) > far)
        return point;
    // Rounding to an index and going through at() puts the point exactly on the value the grid
    // lines are drawn from.
    return G_point(step.at(std::llround(x)), step.at(std::llround(y)));
}

Layout layout(const ZirkTransform& t, const QRectF& area)
{
    Layout l;
    l.transform = t;
    l.step = step(t.zoom);
    // Widget edges become document units by inverting x = (world + offset) * zoom.
    l.columns = lines(l.step, area.left() / t.zoom - t.offsetX, area.right() / t.zoom - t.offsetX);
    l.rows = lines(l.step, area.top() / t.zoom - t.offsetY, area.bottom() / t.zoom - t.offsetY);
    return l;
}

} // namespace ZirkGrid

void zirkPaintGrid(QPainter& painter, const ZirkTransform& t, const QRectF& area, const ZirkGridShown& shown)
{
    // Also guards the zoom, which layout requires to be positive and finite.
    if (!shown.any() || area.isEmpty() || !std::isfinite(t.zoom) || t.zoom <= 0)
        return;
    const double zoom = t.zoom;
    const ZirkGrid::Layout grid = ZirkGrid::layout(t, area);
    const ZirkGridStep& step = grid.step;
    const QList<qint64>& columns = grid.columns;
    const QList<qint64>& rows = grid.rows;

    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (shown.grid) {
        // Width 0 and cosmetic: one pixel wide whatever transform the painter carries.
        QPen light(ZirkGrid::lineColour(), 0);
        light.setCosmetic(true);
        painter.setPen(light);
        for (qint64 i : columns) {
            const double x = grid.x(i);
            painter.drawLine(QLineF(x, area.top(), x, area.bottom()));
        }
        for (qint64 i : rows) {
            const double y = grid.y(i);
            painter.drawLine(QLineF(area.left(), y, area.right(), y));
        }
    }
    if (shown.axes) {
        const QColor ink = ZirkGrid::axisColour();
        QPen axis(ink, 0);
        axis.setCosmetic(true);
        painter.setPen(axis);
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(false);
        font.setItalic(false);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const double textHeight = metrics.height();
        const int every = ZirkGrid::labelEvery(step, zoom);
        constexpr double tick = 3, gap = 4, room = 200;
        const double ox = grid.x(0), oy = grid.y(0);
        // An axis is drawn only when the origin's rounded pixel lies within the area.
        const bool xAxis = oy >= area.top() && oy <= area.bottom();
        const bool yAxis = ox >= area.left() && ox <= area.right();
        // Numbers sit below the x axis and left of the y axis, unless that
        // side lies outside the picture (an axis at the view's edge, as at
        // the start): then they go to the other side, where they can be read.
        double widest = 0;
        // Only numbered rows are measured, to learn whether left-side numbers would run past the
        // area's left edge.
        for (qint64 i : rows) {
            if (i != 0 && i % every == 0)
                widest = std::max(widest, metrics.horizontalAdvance(ZirkGrid::yText(step, i)));
        }
        const bool yTextsRight = ox - gap - widest < area.left();
        const bool xTextsAbove = oy + tick + 1 + textHeight > area.bottom();
        const double xTextTop = xTextsAbove ? oy - tick - 1 - textHeight : oy + tick + 1;
        const Qt::Alignment xTextAlign = xTextsAbove ? Qt::AlignBottom : Qt::AlignTop;
        // The 200-pixel-wide box is aligned towards the axis, so the text sits gap pixels from it
        // on either side.
        auto yTextRect = [&](double y) {
            return yTextsRight ? QRectF(ox + gap, y, room, textHeight)
                               : QRectF(ox - gap - room, y, room, textHeight);
        };
        const Qt::Alignment yTextAlign = yTextsRight ? Qt::AlignLeft : Qt::AlignRight;
        if (xAxis) {
            painter.drawLine(QLineF(area.left(), oy, area.right(), oy));
            for (qint64 i : columns) {
                const double x = grid.x(i);
                painter.drawLine(QLineF(x, oy - tick, x, oy + tick));
                if (i != 0 && i % every == 0)
                    painter.drawText(QRectF(x - room / 2, xTextTop, room, textHeight),
                                     Qt::AlignHCenter | xTextAlign, ZirkGrid::xText(step, i));
            }
        }
        if (yAxis) {
            painter.drawLine(QLineF(ox, area.top(), ox, area.bottom()));
            for (qint64 i : rows) {
                const double y = grid.y(i);
                painter.drawLine(QLineF(ox - tick, y, ox + tick, y));
                if (i != 0 && i % every == 0)
                    painter.drawText(yTextRect(y - textHeight / 2), yTextAlign | Qt::AlignVCenter,
                                     ZirkGrid::yText(step, i));
            }
        }
        // The columns and rows skip index 0, so the origin's 0 is drawn once, in the corner the x
        // and y numbers both use.
        if (xAxis && yAxis)
            painter.drawText(yTextRect(xTextTop), yTextAlign | xTextAlign, QStringLiteral("0"));
    }
    // Undoes the pen, brush and font changes, so the drawing that follows starts from the caller's
    // state.
    painter.restore();
}
