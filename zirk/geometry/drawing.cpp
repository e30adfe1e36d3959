// How each primitive draws itself, the rectangle it reports and whether it
// passes through a rectangle. Kept together because the rules are shared:
// device scaling and highlights (G_paintScope), the 5000-unit limits that keep
// coordinates within the drawing system's 16-bit range, and the roundings.
#include "geometry/paint.h"
#include "geometry/primitives.h"

#include <QImage>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Converts radians to sixteenths of a degree, the unit the toolkit's drawArc, drawPie and
// drawChord take: a quarter turn, pi / 2, becomes 1440.
constexpr double degrees16 = 180.0 / std::numbers::pi * 16.0;
// Above this radius circles and arcs are drawn as chains of segments, and
// filled round shapes not at all.
constexpr double maxDrawnRadius = 2500;

// The circle's square, device-scaled.
QRect squareOf(const G_paintScope& scope, const G_point& centre, double r)
{
    const QPoint topLeft = scope.map(centre - G_point(r, r));
    // One mapped length serves as both width and height, so the square's sides stay equal whatever
    // the two corners would round to.
    const int size = scope.length(2 * r);
    return QRect(topLeft, QSize(size, size));
}

// Start and span of an arc in sixteenths of a degree, counter-clockwise on
// screen as the toolkit measures them.
void arcAngles(const G_arc& arc, int& start, int& span)
{
    const G_point m = arc.mid - arc.centre;
    // phi grows toward +y, while the toolkit counts its angles counter-clockwise on a screen whose
    // y grows downward, so both results are negated.
    const double phi = std::atan2(m.y, m.x);
    const double a = arc.halfAngle();
    // The arc runs a half angle on each side of mid. With mid straight along +x (phi 0) and a half
    // angle of pi / 4, start is 720 and span is -1440: from 45 degrees clockwise to -45 degrees,
    // centred on mid.
    start = G_rnd(-(phi - a) * degrees16);
    span = G_rnd(-2 * a * degrees16);
}

// Whether a corner of r lies inside a filled shape.
bool cornerInside(const G_filled& shape, const QRect& r)
{
    G_point corners[4];
    G_rectCorners(r, corners);
    for (const G_point& c : corners) {
        // A corner is inside when the shape's nearest point to it is the corner itself. The
        // comparison is exact, so a corner only counts if it comes back unchanged.
        if (shape.getNearestPoint(c) == c)
            return true;
    }
    return false;
}

// Whether the circle's outline, not its disc, passes through r.
bool circleInRect(const G_circle& c, const QRect& r)
{
    // Quick rejection against the extents, which add a 6-unit margin around the circle.
    if (!r.intersects(c.getExtents()))
        return false;
    const QRect square = G_rect(G_rnd(c.centre.x - c.radius), G_rnd(c.centre.y - c.radius),
                                G_rnd(c.centre.x + c.radius), G_rnd(c.centre.y + c.radius));
    // With the circle's rounded square inside r, the whole outline is inside.
    if (r.contains(square))
        return true;
    G_segment edges[4];
    G_rectEdges(r, edges);
    double nearest = 1e300;
    for (const G_segment& e : edges)
        nearest = std::min(nearest, (e.getNearestPoint(c.centre) - c.centre).length());
    G_point corners[4];
    G_rectCorners(r, corners);
    double farthest = 0;
    for (const G_point& p : corners)
        farthest = std::max(farthest, (p - c.centre).length());
    // The outline crosses r when some point of r's edges is closer than the radius and some corner
    // is at least the radius away. For r from (0, 0) to (10, 10), a centre of (5, 5) and a radius
    // of 20, nearest is 5 but farthest is about 7.07, so the result is false: the circle surrounds
    // r without touching it.
    return nearest < c.radius && farthest >= c.radius;
}

// A filled point's dot drawn once into a transparent image and then copied.
// The dot's shape only depends on its radius, colour, smoothing and where the
// device puts it within a pixel, so every unselected point of a sketch shares
// a handful of dots; copying one is much cheaper than filling a curve. On the
// raster engine a smoothed fill blends colour x coverage over the pixel
// exactly as copying the premultiplied dot does, so the pixels are the same.
struct DotKey
{
    int radius;
    QRgb colour;
    bool smooth;
    // fx and fy are the sub-pixel phase from G_copyPhase. They are compared exactly, so only dots
    // with identical phases share an image.
    double fx, fy;
    bool operator==(const DotKey& o) const
    {
        return radius == o.radius && colour == o.colour && smooth == o.smooth && fx == o.fx && fy == o.fy;
    }
};

const QImage& dotImage(const DotKey& key)
{
    // Searched linearly; each thread has its own, so painting threads never share entries.
    thread_local std::vector<std::pair<DotKey, QImage>> cache;
    for (const auto& entry : cache) {
        if (entry.first == key)
            return entry.second;
    }
    // At 32 entries the whole cache is dropped rather than evicting one entry.
    if (cache.size() >= 32)
        cache.clear();
    // The ellipse sits at (2, 2) with side 2r, which leaves a 2-pixel border for the smoothed edge
    // and the phase shift. For r 3 the image is 10 pixels wide and the ellipse covers 2 to 7.
    const int side = 2 * key.radius + 4;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, key.smooth);
        // Shifting by the phase reproduces where the device would put the dot within a pixel, so
        // the copy matches a direct fill.
        p.translate(key.fx, key.fy);
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(QColor::fromRgba(key.colour), Qt::SolidPattern));
        p.drawEllipse(QRect(2, 2, 2 * key.radius, 2 * key.radius));
    }
    cache.emplace_back(key, std::move(image));
    return cache.back().second;
}

// Draws an unselected dot through the cache when the painter allows it (see
// G_copyPhase).
bool drawCachedDot(QPainter& painter, const QPoint& centre, int r, const QColor& fill)
{
    // Only an opaque fill and a positive radius are handled; anything else falls back to a normal
    // ellipse fill.
    if (r <= 0 || fill.alpha() != 255)
        return false;
    const std::optional<QPointF> phase = G_copyPhase(painter);
    // No phase means the painter's state does not allow copying, and the caller draws the dot
    // itself.
    if (!phase)
        return false;
    const DotKey key{r, fill.rgba(), painter.testRenderHint(QPainter::Antialiasing), phase->x(), phase->y()};
    const QImage& dot = dotImage(key);
    // The dot's rectangle starts 2 pixels into the image.
    painter.drawImage(QPointF(centre.x() - r - 2, centre.y() - r - 2) - *phase, dot);
    return true;
}

} // namespace

// ---------------------------------------------------------------- point

void G_point::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                   const G_paintSettings& settings) const
{
    if (!isValid())
        return;
    const QPointF device = painter.combinedTransform().map(QPointF(x, y));
    // Points that map beyond 5000 device units are not drawn, which keeps coordinates within the
    // 16-bit range.
    if (std::abs(device.x()) > 5000 || std::abs(device.y()) > 5000)
        return;
    G_paintScope scope(painter, style, selected, settings);
    // A pointStyle of 1, 2 or 3 gives a radius of 2, 3 or 4; any other value gives 0.
    int r = style.pointStyle >= 1 && style.pointStyle <= 3 ? style.pointStyle + 1 : 0;
    QColor fill = style.pen.color();
    painter.setPen(Qt::NoPen);
    // In mode 0 a selected point grows by 2 and gets a contrast-coloured outline 2 * factor wide.
    // In the other modes only the fill colour changes, to the cycling colour.
    if (selected && scope.mode == 0) {
        r += 2;
        painter.setPen(QPen(QBrush(scope.contrastColor()), 2 * scope.factor, Qt::SolidLine));
    } else if (selected) {
        fill = G_cyclingColor();
    }
    const QPoint c = scope.map(*this);
    const int rr = r * scope.factor;
    // Only unselected points at factor 1 go through the dot cache. Selected ones have an outline
    // or a changing colour.
    if (!selected && scope.factor == 1 && drawCachedDot(painter, c, rr, fill))
        return;
    painter.setBrush(QBrush(fill, Qt::SolidPattern));
    painter.drawEllipse(QRect(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr));
}

QRect G_point::getExtents() const
{
    // The box is 12 units on a side starting 6 left of and above the point. If G_rnd(x - 6) is 4,
    // the box spans 4 to 15.
    const int left = G_rnd(x - 6);
    const int top = G_rnd(y - 6);
    return G_rect(left, top, left + 11, top + 11);
}

bool G_point::inRect(const QRect& r) const
{
    return G_rectContains(r, *this);
}

// ---------------------------------------------------------------- segment

void G_segment::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                     const G_paintSettings& settings) const
{
    // Segments that miss the painter's window cost no drawing state at all.
    if (!inRect(painter.window()))
        return;
    G_paintScope scope(painter, style, selected, settings);
    scope.stroke([&] { scope.drawClippedLine(p1, p2); });
}

QRect G_segment::getExtents() const
{
    return G_rect(G_up(std::min(p1.x, p2.x)) - 5, G_up(std::min(p1.y, p2.y)) - 5,
                  G_up(std::max(p1.x, p2.x)) + 4, G_up(std::max(p1.y, p2.y)) + 4);
}

bool G_segment::inRect(const QRect& r) const
{
    return G_segmentInRect(*this, r);
}

// ---------------------------------------------------------------- ray

void G_ray::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                 const G_paintSettings& settings) const
{
    if (!inRect(painter.window()))
        return;
    G_paintScope scope(painter, style, selected, settings);
    // The ray is drawn as a segment reaching 2e8 times direction from its start.
    const G_point end = start + direction * 2e8;
    scope.stroke([&] { scope.drawClippedLine(start, end); });
}

QRect G_ray::getExtents() const
{
    // A fixed square from 0 to 4999, not a bound computed from the ray.
    return G_rect(0, 0, 4999, 4999);
}

bool G_ray::inRect(const QRect& r) const
{
    if (G_rectContains(r, start))
        return true;
    // A start beyond one side of r, with the direction pointing further away on that axis, can
    // never reach r.
    if ((start.x < r.left() && direction.x < 0) || (start.x > r.right() && direction.x > 0)
        || (start.y < r.top() && direction.y < 0) || (start.y > r.bottom() && direction.y > 0))
        return false;
    G_segment edges[4];
    G_rectEdges(r, edges);
    for (const G_segment& e : edges) {
        // Otherwise the ray passes through r only if it meets one of r's edges.
        if (getIntersection(e, 0).isValid())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- line

void G_line::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                  const G_paintSettings& settings) const
{
    if (!inRect(painter.window()))
        return;
    const QPointF w = QRectF(painter.window()).center();
    const G_point centre(w.x(), w.y());
    // The drawn piece is centred on the line's point nearest the window centre, so it covers the
    // window.
    const G_point f = getNearestPoint(centre);
    // A line more than 5000 units from the window centre is skipped, in keeping with the 16-bit
    // limit.
    if ((f - centre).length() > 5000)
        return;
    G_paintScope scope(painter, style, selected, settings);
    // Drawn from f - 5000 * direction to f + 5000 * direction.
    scope.stroke([&] { scope.drawClippedLine(f - direction * 5000, f + direction * 5000); });
}

QRect G_line::getExtents() const
{
    return G_rect(-1000000, -1000000, 999999, 999999);
}

bool G_line::inRect(const QRect& r) const
{
    auto side = [&](double qx, double qy) {
        // The sign of the cross product tells which side of the line (qx, qy) is on. A corner
        // exactly on the line counts with the >= 0 side.
        return (qx - point.x) * direction.y - (qy - point.y) * direction.x >= 0;
    };
    // A line that separates any of r's corners always puts the two ends of at least one diagonal
    // on different sides, so checking both diagonals is enough.
    return side(r.left(), r.top()) != side(r.right(), r.bottom())
        || side(r.right(), r.top()) != side(r.left(), r.bottom());
}

// ---------------------------------------------------------------- circle

void G_circle::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                    const G_paintSettings& settings) const
{
    if (!inRect(painter.window()))
        return;
    G_paintScope scope(painter, style, selected, settings);
    // Up to maxDrawnRadius the toolkit draws the ellipse; beyond it a chain of segments is drawn.
    if (radius <= maxDrawnRadius) {
        const QRect square = squareOf(scope, centre, radius);
        scope.stroke([&] { painter.drawEllipse(square); });
    } else {
        // The step shrinks as the radius grows but never drops below 0.001. A radius of 2600 gives
        // about 0.0019, and anything from 5000 up gives 0.001.
        const double h = std::max(0.001, 5 / radius);
        scope.stroke([&] { scope.drawChain(*this, h); });
    }
}

QRect G_circle::getExtents() const
{
    const int left = G_up(centre.x - radius - 6);
    const int top = G_up(centre.y - radius - 6);
    const int size = G_up(2 * radius + 12);
    return G_rect(left, top, left + size - 1, top + size - 1);
}

bool G_circle::inRect(const QRect& r) const
{
    return circleInRect(*this, r);
}

// ---------------------------------------------------------------- arc

void G_arc::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                 const G_paintSettings& settings) const
{
    if (!inRect(painter.window()))
        return;
    G_paintScope scope(painter, style, selected, settings);
    const double r = radius();
    if (r <= maxDrawnRadius) {
        const QRect square = squareOf(scope, centre, r);
        int start, span;
        arcAngles(*this, start, span);
        scope.stroke([&] { painter.drawArc(square, start, span); });
    } else {
        const double length = 2 * r * halfAngle();
        // The step is taken from the arc's length, 2 * r * halfAngle. A radius of 3000 with a half
        // angle of 0.5 gives a length of 3000, so 2 / 3000 is raised to 0.001.
        const double h = std::max(0.001, 2 / length);
        scope.stroke([&] { scope.drawChain(*this, h); });
    }
}

QRect G_arc::getExtents() const
{
    const G_point a = getPointOnCurve(0);
    const G_point b = getPointOnCurve(1);
    double minx = std::min(a.x, b.x), maxx = std::max(a.x, b.x);
    double miny = std::min(a.y, b.y), maxy = std::max(a.y, b.y);
    const double r = radius();
    const G_point towardMid = (mid - centre).unit();
    const G_point extremes[4] = {centre - G_point(r, 0), centre + G_point(r, 0), centre - G_point(0, r),
                                 centre + G_point(0, r)};
    for (const G_point& e : extremes) {
        // An axis extreme counts only if its direction from the centre has a dot product with the
        // mid direction of at least cosHalf. Otherwise the box keeps just the endpoints.
        if (dot((e - centre).unit(), towardMid) < cosHalf)
            continue;
        minx = std::min(minx, e.x);
        maxx = std::max(maxx, e.x);
        miny = std::min(miny, e.y);
        maxy = std::max(maxy, e.y);
    }
    // Like the circle, the box adds 6 units on each side.
    const int left = G_up(minx - 6);
    const int top = G_up(miny - 6);
    return G_rect(left, top, left + G_up(maxx - minx + 12) - 1, top + G_up(maxy - miny + 12) - 1);
}

bool G_arc::inRect(const QRect& r) const
{
    const QRect extents = getExtents();
    if (!r.intersects(extents))
        return false;
    // Any of mid or the two endpoints inside r settles it without intersection tests.
    if (r.contains(extents) || G_rectContains(r, mid) || G_rectContains(r, getPointOnCurve(0))
        || G_rectContains(r, getPointOnCurve(1)))
        return true;
    G_segment edges[4];
    G_rectEdges(r, edges);
    for (const G_segment& e : edges) {
        if (getIntersection(e, 0).isValid() || getIntersection(e, 1).isValid())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- filled shapes

void G_circleInterior::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                            const G_paintSettings& settings) const
{
    // Filled shapes above maxDrawnRadius are not drawn at all; there is no segment-chain fallback
    // for them.
    if (circle.radius > maxDrawnRadius || !inRect(painter.window()))
        return;
    G_paintScope scope(painter, style, selected, settings);
    const QRect square = squareOf(scope, circle.centre, circle.radius);
    // The extents are handed to fill as the bounds within which the shape lies.
    scope.fill(getExtents(), [&](QPainter& p) { p.drawEllipse(square); });
}

QRect G_circleInterior::getExtents() const
{
    return circle.getExtents();
}

bool G_circleInterior::inRect(const QRect& r) const
{
    return cornerInside(*this, r) || circleInRect(circle, r);
}

void G_arcSector::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                       const G_paintSettings& settings) const
{
    if (arc.radius() > maxDrawnRadius || !inRect(painter.window()))
        return;
    G_paintScope scope(painter, style, selected, settings);
    const QRect square = squareOf(scope, arc.centre, arc.radius());
    int start, span;
    arcAngles(arc, start, span);
    scope.fill(getExtents(), [&](QPainter& p) { p.drawPie(square, start, span); });
}

QRect G_arcSector::getExtents() const
{
    // The pie reaches the centre, so the centre's pixel is added to the arc's box.
    return arc.getExtents().united(QRect(G_rnd(arc.centre.x), G_rnd(arc.centre.y), 1, 1));
}

bool G_arcSector::inRect(const QRect& r) const
{
    // A sector passes through r if a corner of r is inside it, its arc does, or either of its two
    // radii does.
    return cornerInside(*this, r) || arc.inRect(r)
        || G_segmentInRect(G_segment(arc.centre, arc.getPointOnCurve(0)), r)
        || G_segmentInRect(G_segment(arc.centre, arc.getPointOnCurve(1)), r);
}

void G_arcSegment::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                        const G_paintSettings& settings) const
{
    if (arc.radius() > maxDrawnRadius || !inRect(painter.window()))
        return;
    G_paintScope scope(painter, style, selected, settings);
    const QRect square = squareOf(scope, arc.centre, arc.radius());
    int start, span;
    arcAngles(arc, start, span);
    scope.fill(getExtents(), [&](QPainter& p) { p.drawChord(square, start, span); });
}

QRect G_arcSegment::getExtents() const
{
    return arc.getExtents();
}

bool G_arcSegment::inRect(const QRect& r) const
{
    // The chord's straight side is the segment between the arc's endpoints.
    return cornerInside(*this, r) || arc.inRect(r)
        || G_segmentInRect(G_segment(arc.getPointOnCurve(0), arc.getPointOnCurve(1)), r);
}

void G_polygon::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                     const G_paintSettings& settings) const
{
    if (vertices.empty() || !inRect(painter.window()))
        return;
    G_paintScope scope(painter, style, selected, settings);
    QPolygon polygon;
    polygon.reserve(qsizetype(vertices.size()));
    for (const G_point& v : vertices)
        polygon << scope.map(v);
    scope.fill(getExtents(), [&](QPainter& p) { p.drawPolygon(polygon); });
}

QRect G_polygon::getExtents() const
{
    // A default QRect is null, and uniting with a null rect gives the other one, so the first
    // vertex starts the box. Unlike the other shapes, no margin is added.
    QRect r;
    for (const G_point& v : vertices)
        r = r.united(QRect(G_rnd(v.x), G_rnd(v.y), 1, 1));
    return r;
}

bool G_polygon::inRect(const QRect& r) const
{
    if (vertices.empty())
        return false;
    if (cornerInside(*this, r))
        return true;
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The modulo adds the closing edge from the last vertex back to the first. A single vertex
        // gives a segment from itself to itself.
        if (G_segmentInRect(G_segment(vertices[i], vertices[(i + 1) % n]), r))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- locus

void G_locus::draw(QPainter& painter, const G_drawstyle& style, bool selected,
                   const G_paintSettings& settings) const
{
    // Every element is drawn with the same style and selection as the locus.
    for (const auto& e : mElements)
        e->draw(painter, style, selected, settings);
}

QRect G_locus::getExtents() const
{
    QRect r;
    for (const auto& e : mElements)
        r = r.united(e->getExtents());
    return r;
}

bool G_locus::inRect(const QRect& r) const
{
    for (const auto& e : mElements) {
        // The locus passes through r as soon as any one element does. An empty locus never does.
        if (e->inRect(r))
            return true;
    }
    return false;
}
