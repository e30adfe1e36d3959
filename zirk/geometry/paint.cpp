/*
 * Provides drawing helpers for the primitives. They round doubles to Qt's ints within fixed
 * bounds, test shapes against rectangles, clip straights to a rectangle and check what kind of
 * device a painter draws on. G_paintScope wraps one draw call: on printers, pictures and
 * view-transformed painters it shrinks the painter by 8 while map multiplies coordinates by 8,
 * which gives eighth-unit precision with integer points. It widens the pen to match, and its
 * destructor restores the scale, so a scope must end before the painter is used otherwise.
 */
#include "geometry/paint.h"

#include "geometry/geometry.h"
#include "geometry/segment.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double intLimit = 1e9;

// Keeps values within ±1e9 so that the int conversion stays in range; NaN fails the first test and
// becomes -1e9.
double clampToInt(double x)
{
    if (!(x > -intLimit)) // NaN too
        return -intLimit;
    return x < intLimit ? x : intLimit;
}

} // namespace

int G_rnd(double x)
{
    return int(std::round(clampToInt(x)));
}

// Adds 0.5 and truncates toward zero: 2.5 gives 3, but -2.7 gives int(-2.2) = -2.
int G_up(double x)
{
    return int(clampToInt(x) + 0.5);
}

QPoint G_rndPoint(const G_point& p)
{
    return QPoint(G_rnd(p.x), G_rnd(p.y));
}

// The point is rounded first, so (9.6, 0) counts as x = 10 and lies on a rectangle's right edge at
// 10.
bool G_rectContains(const QRect& r, const G_point& p)
{
    return r.contains(G_rndPoint(p));
}

// right() and bottom() are QRect's inclusive last pixel. The corners go top-left, top-right,
// bottom-right, bottom-left, and the edges join each corner to the next with wrap-around.
void G_rectCorners(const QRect& r, G_point corners[4])
{
    corners[0] = G_point(r.left(), r.top());
    corners[1] = G_point(r.right(), r.top());
    corners[2] = G_point(r.right(), r.bottom());
    corners[3] = G_point(r.left(), r.bottom());
}

void G_rectEdges(const QRect& r, G_segment edges[4])
{
    G_point c[4];
    G_rectCorners(r, c);
    for (int i = 0; i < 4; ++i)
        edges[i] = G_segment(c[i], c[(i + 1) % 4]);
}

// An end strictly inside is accepted at once, and both ends beyond one side are rejected at once.
// Otherwise a crossing with any of the four edges decides, so touching the border counts.
bool G_segmentInRect(const G_segment& s, const QRect& r)
{
    const double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    auto strictlyInside = [&](const G_point& p) {
        return p.x > left && p.x < right && p.y > top && p.y < bottom;
    };
    if (strictlyInside(s.p1) || strictlyInside(s.p2))
        return true;
    if ((s.p1.x < left && s.p2.x < left) || (s.p1.x > right && s.p2.x > right)
        || (s.p1.y < top && s.p2.y < top) || (s.p1.y > bottom && s.p2.y > bottom))
        return false;
    G_segment edges[4];
    G_rectEdges(r, edges);
    for (const G_segment& e : edges) {
        if (s.getIntersection(e, 0).isValid())
            return true;
    }
    return false;
}

// Clips parameters in the Liang–Barsky way. p is how fast the coordinate moves out through a side
// and q is the room left, so p = 0 means parallel, which is outside when q < 0. For example, base
// (0,5) and dir (1,0) with rect 0..10 raise t0 to 0 and lower t1 to 10, giving (0,5)–(10,5).
bool G_clipStraight(const G_point& base, const G_point& dir, double t0, double t1, const QRectF& r,
                    G_point* a, G_point* b)
{
    const double p[4] = {-dir.x, dir.x, -dir.y, dir.y};
    const double q[4] = {base.x - r.left(), r.right() - base.x, base.y - r.top(), r.bottom() - base.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    // A bare touch, where t0 equals t1, counts as outside.
    if (!(t0 < t1))
        return false;
    *a = base + dir * t0;
    *b = base + dir * t1;
    return true;
}

bool G_externalDevice(const QPainter& painter)
{
    const QPaintDevice* d = painter.device();
    if (!d)
        return false;
    const int type = d->devType();
    return type == QInternal::Printer || type == QInternal::Picture;
}

bool G_scaledDevice(const QPainter& painter)
{
    return G_externalDevice(painter) || painter.viewTransformEnabled();
}

// The fraction of the painter's translation, for example dx -1.75 gives 0.25. It is given only for
// a raster engine with plain source-over at full opacity and a translate-only transform.
std::optional<QPointF> G_copyPhase(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0)
        return std::nullopt;
    const QTransform t = painter.combinedTransform();
    if (t.type() > QTransform::TxTranslate)
        return std::nullopt;
    return QPointF(t.dx() - std::floor(t.dx()), t.dy() - std::floor(t.dy()));
}

G_paintScope::G_paintScope(QPainter& p, const G_drawstyle& s, bool isSelected,
                           const G_paintSettings& paintSettings)
    : painter(p), style(s), settings(paintSettings), selected(isSelected), highlight(false)
{
    external = G_externalDevice(p);
    mScaled = external || p.viewTransformEnabled();
    // factor and the 1/8 scale cancel, so map's integers land on eighths of a unit.
    if (mScaled) {
        factor = 8;
        p.scale(1.0 / 8, 1.0 / 8);
    }
    if (selected) {
        mode = settings.selectDisplay == G_paintSettings::BlinkingSelect ? 1 : 0;
        // The highlight appears only on unscaled painting; the blinking mode selects the cycling
        // colour in strokeColor.
        highlight = !mScaled;
    }
}

G_paintScope::~G_paintScope()
{
    // Undoes the constructor's scale, which depends on the same mScaled.
    if (mScaled)
        painter.scale(8, 8);
}

QPoint G_paintScope::map(const G_point& p) const
{
    return QPoint(G_rnd(p.x * factor), G_rnd(p.y * factor));
}

QPen G_paintScope::stylePen() const
{
    QPen pen = style.pen;
    if (mScaled) {
        // A zero-width pen becomes 2 on printers and pictures and 4 under a view transform. Other
        // widths grow 8 or 4 times, so width 1 on a printer stays one document unit.
        const int w = pen.width();
        if (external)
            pen.setWidth(w == 0 ? 2 : 8 * w);
        else
            pen.setWidth(w == 0 ? 4 : 4 * w);
    }
    return pen;
}

QColor G_paintScope::strokeColor() const
{
    if (highlight && mode == 1)
        return G_cyclingColor();
    return style.pen.color();
}

void G_paintScope::drawClippedLine(const G_point& a, const G_point& b)
{
    G_point ends[2] = {a, b};
    const bool far0 = std::abs(a.x) >= 5000 || std::abs(a.y) >= 5000;
    const bool far1 = std::abs(b.x) >= 5000 || std::abs(b.y) >= 5000;
    // An end beyond 5000 on either axis is pulled along the segment to 5000 from the point nearest
    // the origin. For example, (0,0)–(10000,0) becomes (0,0)–(5000,0), which keeps the mapped ints
    // small.
    if (far0 || far1) {
        const G_point n = G_segment(a, b).getNearestPoint(G_point(0, 0));
        for (int i = 0; i < 2; ++i) {
            if (!(i == 0 ? far0 : far1))
                continue;
            const G_point d = ends[i] - n;
            const double len = d.length();
            if (len > 0)
                ends[i] = n + d * (5000 / len);
        }
    }
    G_strokeLine(painter, map(ends[0]), map(ends[1]));
}

void G_paintScope::drawChain(const G_curve& curve, double h)
{
    QPolygon chain;
    // Samples at k·h while k·h < 1 + h/2, so h = 0.25 gives 0, 0.25, …, 1; the half step absorbs
    // rounding, and h must be greater than zero.
    for (int k = 0; k * h < 1 + h / 2; ++k)
        chain << map(curve.getPointOnCurve(k * h));
    painter.drawPolyline(chain);
}
