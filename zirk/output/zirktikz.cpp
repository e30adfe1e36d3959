/*
 * Turns a document into TikZ source for LaTeX, drawn as the picture would look at a given
 * transform and size. zirkTikz makes a TikzWriter over the picture size, fills a background that
 * is not white, writes the grid and axes, then walks doc.allRefs four times: labels, filled
 * shapes, the other shapes and value texts, and points last. The writer appends path commands to
 * one string and colour definitions to another, defining each colour the first time it is used.
 * zirkTikz then wraps both in a tikzpicture clipped to the picture, and, unless body is set, in a
 * complete document. Shapes whose coordinates pass safeReach are cut to the picture plus margin
 * before they are written.
 */
#include "output/zirktikz.h"

#include "document/zirkpainting.h"
#include "formula/formulatex.h"
#include "geometry/paint.h"
#include "geometry/primitives.h"
#include "graph/g_object.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;
// One picture pixel (1/96 inch) in centimetres.
constexpr double cmPerPixel = 2.54 / 96.0;
// Coordinates beyond this many pixels from the picture would overflow TeX's
// largest dimension (about 575 cm); shapes reaching that far are cut to the
// picture before they are written.
constexpr double safeReach = 12000;
// How far beyond the picture strokes are kept, so that no line end or cap
// shows at its edge.
constexpr double margin = 8;

// Only objects that exist, are visible, are not deleted and have an object are written; every pass
// in zirkTikz filters on this.
bool shown(const G_ref* r)
{
    return r->exists && r->visible && !r->deleted && r->object;
}

// Sutherland-Hodgman: the polygon cut to r.
std::vector<G_point> clipPolygon(std::vector<G_point> poly, const QRectF& r)
{
    // One pass against a single edge. For each side a to b of the polygon, where the last point
    // wraps to the first, a is kept when it is inside, and the crossing is added when a and b lie
    // on different sides. The result replaces poly, so the next pass works on it.
    auto cut = [&](auto inside, auto cross) {
        std::vector<G_point> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const G_point& a = poly[i];
            const G_point& b = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                out.push_back(a);
            if (ia != ib)
                out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    // The point where a-b meets the vertical line at x, by linear interpolation. It is only called
    // when a and b lie on opposite sides, so b.x differs from a.x.
    auto atX = [](double x) {
        return [x](const G_point& a, const G_point& b) {
            const double t = (x - a.x) / (b.x - a.x);
            return G_point(x, a.y + t * (b.y - a.y));
        };
    };
    auto atY = [](double y) {
        return [y](const G_point& a, const G_point& b) {
            const double t = (y - a.y) / (b.y - a.y);
            return G_point(a.x + t * (b.x - a.x), y);
        };
    };
    // Left, right, top, then bottom. A polygon wholly outside r comes out empty, and callers drop
    // anything with fewer than three points.
    const double l = r.left(), rt = r.right(), t = r.top(), bt = r.bottom();
    cut([l](const G_point& p) { return p.x >= l; }, atX(l));
    cut([rt](const G_point& p) { return p.x <= rt; }, atX(rt));
    cut([t](const G_point& p) { return p.y >= t; }, atY(t));
    cut([bt](const G_point& p) { return p.y <= bt; }, atY(bt));
    return poly;
}

// Zero when c lies in r; otherwise the distance to the nearest point of r. For example, c = (-3,
// -4) against a rectangle starting at (0, 0) gives hypot(3, 4) = 5. A circle whose radius is
// smaller than this cannot reach r.
double distanceToRect(const G_point& c, const QRectF& r)
{
    const double dx = std::max({r.left() - c.x, 0.0, c.x - r.right()});
    const double dy = std::max({r.top() - c.y, 0.0, c.y - r.bottom()});
    return std::hypot(dx, dy);
}

// A circle whose radius exceeds this distance encloses all of r, so its outline misses r entirely.
double farthestCorner(const G_point& c, const QRectF& r)
{
    const double dx = std::max(std::abs(c.x - r.left()), std::abs(c.x - r.right()));
    const double dy = std::max(std::abs(c.y - r.top()), std::abs(c.y - r.bottom()));
    return std::hypot(dx, dy);
}

// The screen angles (y downward) from c under which r is seen, as a range
// start, start + span. The whole turn when c lies in r.
void angularRange(const G_point& c, const QRectF& r, double* start, double* span)
{
    if (r.contains(QPointF(c.x, c.y))) {
        *start = 0;
        *span = 2 * pi;
        return;
    }
    // Corner angles are taken relative to the direction of r's centre and reduced into [-pi, pi],
    // so a rectangle straddling the ±pi direction does not give a span of nearly a whole turn. lo
    // and hi start at 0, so mid always lies in the range. For example, c = (0, 0) and r from (1,
    // -1) to (2, 1) gives mid 0 and corner angles from -45 to 45 degrees, so start is -pi/4 and
    // span is pi/2.
    const double mid = std::atan2(r.center().y() - c.y, r.center().x() - c.x);
    double lo = 0, hi = 0;
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
    for (const QPointF& k : corners) {
        double a = std::atan2(k.y() - c.y, k.x() - c.x) - mid;
        a = std::remainder(a, 2 * pi);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    *start = mid + lo;
    *span = hi - lo;
}

// Intersection of the angle ranges [a, a + as] and [b, b + bs] (both spans
// at most a whole turn), the first piece only: what a huge arc shows of the
// picture.
bool intersectRange(double a, double as, double b, double bs, double* start, double* span)
{
    // Bring b's start into [a, a + 2 pi).
    double d = std::fmod(b - a, 2 * pi);
    // fmod keeps the sign of b - a; adding a turn brings d into [0, 2 pi).
    if (d < 0)
        d += 2 * pi;
    // Either b starts inside a ...
    if (d <= as) {
        *start = a + d;
        *span = std::min(as - d, bs);
        // A span of zero, where the ranges only touch at an end, counts as no overlap.
        return *span > 0;
    }
    // ... or b wraps round into a's start.
    const double over = d + bs - 2 * pi;
    // For example, a = 0 with as = pi/2, and b = -pi/4 with bs = pi/2: d becomes 7pi/4, over is
    // pi/4, and the result is start 0 with span pi/4.
    if (over > 0) {
        *start = a;
        *span = std::min(over, as);
        return *span > 0;
    }
    return false;
}

// Takes shapes in picture pixels (y downward) and writes TikZ commands in centimetres (y upward)
// to mOut. mArea is the picture and mReach is the picture widened by margin on each side. Strokes
// are clipped to mReach, while points and texts are tested against mArea.
class TikzWriter
{
public:
    TikzWriter(const QSize& size) : mSize(size)
    {
        mArea = QRectF(0, 0, size.width(), size.height());
        mReach = mArea.adjusted(-margin, -margin, margin, margin);
        mOut.reserve(1 << 16);
    }

    void drawObject(G_ref* r);
    void drawLabel(G_ref* r);
    void drawValue(G_ref* r);
    void fillBackground(const QColor& c)
    {
        // The rectangle runs from the bottom left corner (0,0) to the top right corner, since y(0)
        // is the top of the picture in TikZ coordinates.
        mOut += "\\fill[" + colour(c) + "] (0,0) rectangle (" + x(mSize.width()) + ',' + y(0) + ");\n";
    }

    // The axes and grid as the picture shows them: grid lines one pixel
    // wide, the axes with ticks every line and numbers where the picture
    // has them.
    void drawGrid(const ZirkTransform& t, const ZirkGridShown& backdrop)
    {
        // Nothing is written when no part is shown, or when the zoom is zero, negative or not
        // finite.
        if (!backdrop.any() || !std::isfinite(t.zoom) || t.zoom <= 0)
            return;
        const double zoom = t.zoom;
        const ZirkGrid::Layout grid = ZirkGrid::layout(t, mArea);
        const ZirkGridStep& step = grid.step;
        const QList<qint64>& columns = grid.columns;
        const QList<qint64>& rows = grid.rows;
        const double w = mSize.width(), h = mSize.height();
        auto line = [this](const std::string& options, double x1, double y1, double x2, double y2) {
            mOut += "\\draw[" + options + "] " + pt(G_point(x1, y1)) + " -- " + pt(G_point(x2, y2)) + ";\n";
        };
        if (backdrop.grid) {
            // 0.75bp is one pixel: a big point is 1/72 inch and a pixel is 1/96 inch.
            const std::string o = "draw=" + colour(ZirkGrid::lineColour()) + ",line width=0.75bp";
            for (qint64 i : columns)
                line(o, grid.x(i), 0, grid.x(i), h);
            for (qint64 i : rows)
                line(o, 0, grid.y(i), w, grid.y(i));
        }
        if (!backdrop.axes)
            return;
        const std::string ink = colour(ZirkGrid::axisColour());
        const std::string o = "draw=" + ink + ",line width=0.75bp";
        // Numbers are 8.25 pt with a baseline skip of 1.2 times that, the same ratio drawLabel
        // uses.
        const std::string text = "text=" + ink + ",inner sep=0pt,font=\\fontsize{8.25}{9.9}\\selectfont";
        auto number = [&](const std::string& anchor, double x, double y, const QString& value) {
            mOut += "\\node[" + text + ",anchor=" + anchor + "] at " + pt(G_point(x, y)) + " {$"
                + value.toStdString() + "$};\n";
        };
        const int every = ZirkGrid::labelEvery(step, zoom);
        constexpr double tick = 3, gap = 4;
        const double ox = grid.x(0), oy = grid.y(0);
        // An axis is drawn only when the origin's row or column falls within the picture, edges
        // included.
        const bool xAxis = oy >= 0 && oy <= h, yAxis = ox >= 0 && ox <= w;
        if (xAxis) {
            line(o, 0, oy, w, oy);
            for (qint64 i : columns) {
                const double x = grid.x(i);
                line(o, x, oy - tick, x, oy + tick);
                // Index 0 is the origin. Its number is written only once, below, where both axes
                // meet.
                if (i != 0 && i % every == 0)
                    number("north", x, oy + tick + 1, ZirkGrid::xText(step, i));
            }
        }
        if (yAxis) {
            line(o, ox, 0, ox, h);
            for (qint64 i : rows) {
                const double y = grid.y(i);
                line(o, ox - tick, y, ox + tick, y);
                if (i != 0 && i % every == 0)
                    number("east", ox - gap, y, ZirkGrid::yText(step, i));
            }
        }
        // The single "0" sits below and to the left of the origin, and is written only when both
        // axes show.
        if (xAxis && yAxis)
            number("north east", ox - gap, oy + tick + 1, QStringLiteral("0"));
    }

    std::string colourDefinitions() const { return mColourDefs; }
    const std::string& body() const { return mOut; }

private:
    // Picture pixels to centimetres, y upward.
    static std::string num(double v)
    {
        char buf[64];
        // Rounds to thousandths of a centimetre. A result of -0 compares equal to 0, and assigning
        // 0 drops the sign.
        double r = std::round(v * 1000) / 1000;
        if (r == 0)
            r = 0; // no "-0"
        // Always three decimals, trimmed below: 2.5 is written "2.500" and then "2.5", and 10
        // becomes "10.000", then "10.", then "10".
        auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 3);
        char* end = res.ptr;
        // Trailing zeros say nothing.
        while (end > buf && end[-1] == '0')
            --end;
        if (end > buf && end[-1] == '.')
            --end;
        return std::string(buf, end);
    }
    std::string x(double px) const { return num(px * cmPerPixel); }
    // Flips the axis. With a height of 300, py 0 gives 300 * 2.54 / 96 = 7.9375, written "7.938",
    // and py 300 gives "0".
    std::string y(double py) const { return num((mSize.height() - py) * cmPerPixel); }
    std::string pt(const G_point& p) const { return '(' + x(p.x) + ',' + y(p.y) + ')'; }
    std::string length(double px) const { return num(px * cmPerPixel); }

    // The name of a colour (defined once), with its opacity where it has one.
    std::string colourName(const QColor& c)
    {
        // Only the RGB part is the key, so colours that differ only in alpha share one definition;
        // the opacity goes into the draw or fill options instead. Names are numbered in order of
        // first use: zirk0, zirk1, and so on.
        const QRgb key = c.rgb() & 0xffffff;
        auto it = mColours.find(key);
        if (it != mColours.end())
            return it.value();
        const std::string name = "zirk" + std::to_string(mColours.size());
        mColours.insert(key, name);
        mColourDefs += "\\definecolor{" + name + "}{RGB}{" + std::to_string(c.red()) + ','
            + std::to_string(c.green()) + ',' + std::to_string(c.blue()) + "}\n";
        return name;
    }
    std::string colour(const QColor& c) { return colourName(c); }

    std::string strokeOptions(const G_drawstyle& style)
    {
        const QPen& pen = style.pen;
        // A width of 0 is the thinnest line the device draws: one pixel.
        const double w = pen.widthF() > 0 ? pen.widthF() : 1.0;
        std::string o = "draw=" + colour(pen.color()) + ",line width=" + num(w * 0.75) + "bp";
        switch (pen.style()) {
        case Qt::DashLine:
            // Dashes are four widths long, dots one width, and every gap two widths.
            o += ",dash pattern=on " + num(4 * w * 0.75) + "bp off " + num(2 * w * 0.75) + "bp";
            break;
        case Qt::DotLine:
            o += ",dash pattern=on " + num(w * 0.75) + "bp off " + num(2 * w * 0.75) + "bp";
            break;
        case Qt::DashDotLine:
            o += ",dash pattern=on " + num(4 * w * 0.75) + "bp off " + num(2 * w * 0.75) + "bp on "
                + num(w * 0.75) + "bp off " + num(2 * w * 0.75) + "bp";
            break;
        case Qt::DashDotDotLine:
            o += ",dash pattern=on " + num(4 * w * 0.75) + "bp off " + num(2 * w * 0.75) + "bp on "
                + num(w * 0.75) + "bp off " + num(2 * w * 0.75) + "bp on " + num(w * 0.75) + "bp off "
                + num(2 * w * 0.75) + "bp";
            break;
        default:
            break;
        }
        if (pen.capStyle() == Qt::RoundCap)
            o += ",line cap=round";
        else if (pen.capStyle() == Qt::SquareCap && pen.widthF() > 1)
            o += ",line cap=rect";
        if (pen.joinStyle() == Qt::RoundJoin)
            o += ",line join=round";
        else if (pen.joinStyle() == Qt::BevelJoin)
            o += ",line join=bevel";
        // The pen's alpha becomes the stroke opacity; the colour definition itself carries none.
        if (pen.color().alpha() < 255)
            o += ",draw opacity=" + num(pen.color().alphaF());
        return o;
    }

    // How a brush fills: its colour, a pattern of lines, or for the dotted
    // patterns their share of ink as a tint. Empty for no brush.
    std::string fillOptions(const G_drawstyle& style)
    {
        const QBrush& b = style.brush;
        const std::string c = colour(b.color());
        std::string opacity;
        if (b.color().alpha() < 255)
            opacity = ",fill opacity=" + num(b.color().alphaF());
        // The share of ink is multiplied by the brush's own alpha. For example, Dense3Pattern at
        // alpha 0.5 gives fill opacity 0.315.
        auto tint = [&](double share) {
            return "fill=" + c + ",fill opacity=" + num(share * b.color().alphaF());
        };
        // These names come from the TikZ patterns library, which the output loads or asks for.
        auto pattern = [&](const char* name) {
            return std::string("pattern=") + name + ",pattern color=" + c + opacity;
        };
        switch (b.style()) {
        case Qt::NoBrush:
            return std::string();
        case Qt::SolidPattern:
            return "fill=" + c + opacity;
        case Qt::Dense1Pattern:
            return tint(0.94);
        case Qt::Dense2Pattern:
            return tint(0.88);
        case Qt::Dense3Pattern:
            return tint(0.63);
        case Qt::Dense4Pattern:
            return tint(0.5);
        case Qt::Dense5Pattern:
            return tint(0.37);
        case Qt::Dense6Pattern:
            return tint(0.12);
        case Qt::Dense7Pattern:
            return tint(0.06);
        case Qt::HorPattern:
            return pattern("horizontal lines");
        case Qt::VerPattern:
            return pattern("vertical lines");
        case Qt::CrossPattern:
            return pattern("grid");
        case Qt::BDiagPattern:
            return pattern("north east lines");
        case Qt::FDiagPattern:
            return pattern("north west lines");
        case Qt::DiagCrossPattern:
            return pattern("crosshatch");
        // Any other brush style is filled as a half tint.
        default:
            return tint(0.5);
        }
    }

    // Shapes whose points all pass this test are written as TikZ primitives; others are sampled or
    // cut to mReach first.
    bool safe(const G_point& p) const { return std::abs(p.x) < safeReach && std::abs(p.y) < safeReach; }

    // The options, not the command, decide what happens: draw= strokes and fill= or pattern=
    // fills.
    void stroke(const G_drawstyle& style, const std::string& path)
    {
        mOut += "\\path[" + strokeOptions(style) + "] " + path + ";\n";
    }
    void fill(const std::string& options, const std::string& path)
    {
        mOut += "\\path[" + options + "] " + path + ";\n";
    }

    // Points joined by "--", closed with "-- cycle" when asked. The result is empty for no points.
    std::string polyPath(const std::vector<G_point>& pts, bool closed) const
    {
        std::string s;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (i)
                s += " -- ";
            s += pt(pts[i]);
        }
        if (closed)
            s += " -- cycle";
        return s;
    }

    // A chain of points cut to the picture, written as paths of the parts
    // that are inside (smooth ones for loci).
    void strokeChain(const G_drawstyle& style, const std::vector<G_point>& pts, bool smooth)
    {
        std::vector<G_point> run;
        auto flush = [&] {
            // Three or more points with smooth give a smooth plot through them. Two points, or a
            // chain that is not smooth, give straight pieces. A run of one point writes nothing.
            if (run.size() >= 3 && smooth) {
                std::string s = "plot[smooth,tension=0.5] coordinates {";
                for (const G_point& p : run)
                    s += pt(p);
                stroke(style, s + '}');
            } else if (run.size() >= 2) {
                stroke(style, polyPath(run, false));
            }
            run.clear();
        };
        // Each pair of neighbours is clipped to mReach as a segment. A pair with an invalid point,
        // or with nothing inside, ends the current run.
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            G_point a, b;
            const G_point d = pts[i + 1] - pts[i];
            if (!pts[i].isValid() || !pts[i + 1].isValid()
                || !G_clipStraight(pts[i], d, 0, 1, mReach, &a, &b)) {
                flush();
                continue;
            }
            // A clipped start that is not where the run ended means the chain left mReach and came
            // back, so a new path begins.
            if (!run.empty() && !samePoint(run.back(), a))
                flush();
            if (run.empty())
                run.push_back(a);
            run.push_back(b);
            // When the end was cut off, the chain leaves mReach here. The run closes, so the next
            // piece is not joined across the outside.
            if (!samePoint(b, pts[i + 1]))
                flush();
        }
        flush();
    }

    // 513 points, evenly spaced in angle, from start to start + span inclusive. A whole turn puts
    // about 0.7 degrees between neighbours.
    std::vector<G_point> arcPoints(const G_point& c, double r, double start, double span) const
    {
        const int n = 512;
        std::vector<G_point> pts;
        pts.reserve(n + 1);
        for (int i = 0; i <= n; ++i) {
            const double a = start + span * i / n;
            pts.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a));
        }
        return pts;
    }

    // The screen angles an arc covers: start, start + span (span > 0).
    static void arcRange(const G_arc& arc, double* start, double* span)
    {
        // The arc spans halfAngle on each side of the direction from the centre to mid.
        const G_point m = arc.mid - arc.centre;
        const double phi = std::atan2(m.y, m.x);
        const double a = arc.halfAngle();
        *start = phi - a;
        *span = 2 * a;
    }

    // "arc" from the point at screen angle start: the TikZ angles go the
    // other way round since y turns upward.
    std::string arcPath(const G_point& c, double r, double start, double span) const
    {
        // TikZ's arc begins at the current point, so the path starts at the screen end start +
        // span, and the angles are negated. For example, start 0 with span pi/2 starts below the
        // centre and runs from -90 to 0 degrees, to the point on the right.
        const double from = -(start + span) * 180 / pi;
        const double to = -start * 180 / pi;
        const G_point p(c.x + r * std::cos(start + span), c.y + r * std::sin(start + span));
        return pt(p) + " arc[start angle=" + num(from) + ",end angle=" + num(to) + ",radius=" + length(r)
            + ']';
    }

    void drawGeometry(const G_geometry& g, const G_drawstyle& style, bool inLocus);
    void drawCircle(const G_circle& c, const G_drawstyle& style);
    void drawArc(const G_arc& a, const G_drawstyle& style);
    void fillRound(const G_point& c, double r, double start, double span, int kind, const G_drawstyle& style);

    QSize mSize;
    QRectF mArea;
    QRectF mReach;
    std::string mOut;
    std::string mColourDefs;
    QHash<QRgb, std::string> mColours;
};

void TikzWriter::drawCircle(const G_circle& c, const G_drawstyle& style)
{
    const double r = c.radius;
    // Nothing is drawn when the radius is not positive (NaN included), when the circle lies wholly
    // outside mReach, or when mReach lies wholly inside the circle.
    if (!(r > 0) || distanceToRect(c.centre, mReach) > r || farthestCorner(c.centre, mReach) < r)
        return;
    // Within safeReach, TikZ draws the whole circle. Otherwise, only the angles under which mReach
    // is seen are sampled, and strokeChain cuts that part to mReach.
    if (safe(c.centre) && r < safeReach) {
        stroke(style, pt(c.centre) + " circle[radius=" + length(r) + ']');
        return;
    }
    double start, span;
    angularRange(c.centre, mReach, &start, &span);
    strokeChain(style, arcPoints(c.centre, r, start, span), false);
}

void TikzWriter::drawArc(const G_arc& arc, const G_drawstyle& style)
{
    const double r = arc.radius();
    if (!(r > 0) || distanceToRect(arc.centre, mReach) > r || farthestCorner(arc.centre, mReach) < r)
        return;
    double start, span;
    arcRange(arc, &start, &span);
    if (safe(arc.centre) && r < safeReach) {
        stroke(style, arcPath(arc.centre, r, start, span));
        return;
    }
    double vs, vspan, s, sp;
    angularRange(arc.centre, mReach, &vs, &vspan);
    // For a huge circle, only the first overlap of the arc's angles with the angles under which
    // mReach is seen is written. Nothing is drawn when they do not overlap.
    if (intersectRange(start, span, vs, vspan, &s, &sp))
        strokeChain(style, arcPoints(arc.centre, r, s, sp), false);
}

// kind: 0 disc, 1 sector, 2 segment of a circle (chord).
void TikzWriter::fillRound(const G_point& c, double r, double start, double span, int kind,
                           const G_drawstyle& style)
{
    const std::string options = fillOptions(style);
    // Unlike the stroke, there is no farthestCorner test, because a disc covering the whole
    // picture must still fill it.
    if (options.empty() || !(r > 0) || distanceToRect(c, mReach) > r)
        return;
    if (safe(c) && r < safeReach) {
        if (kind == 0)
            fill(options, pt(c) + " circle[radius=" + length(r) + ']');
        else if (kind == 1)
            fill(options, pt(c) + " -- " + arcPath(c, r, start, span) + " -- cycle");
        else
            fill(options, arcPath(c, r, start, span) + " -- cycle");
        return;
    }
    // Too large to write whole: the part of the picture it covers, as a
    // polygon cut to the picture.
    std::vector<G_point> poly;
    // A disc whose centre is outside mReach becomes the visible arc plus the centre, a wedge
    // covering the disc's part in mReach. With the centre inside, the span is a whole turn and the
    // sampled circle itself is the outline.
    if (kind == 0) {
        double vs, vspan;
        angularRange(c, mReach, &vs, &vspan);
        poly = arcPoints(c, r, vs, vspan);
        if (vspan < 2 * pi)
            poly.push_back(c);
    } else {
        // A sector closes through its centre; a segment closes by the chord from the last point
        // back to the first.
        poly = arcPoints(c, r, start, span);
        if (kind == 1)
            poly.push_back(c);
    }
    // Cut to mReach; fewer than three points left writes nothing.
    poly = clipPolygon(std::move(poly), mReach);
    if (poly.size() >= 3)
        fill(options, polyPath(poly, true));
}

void TikzWriter::drawGeometry(const G_geometry& g, const G_drawstyle& style, bool inLocus)
{
    if (!g.isValid())
        return;
    switch (g.getType()) {
    case G_POINT: {
        const auto& p = static_cast<const G_point&>(g);
        // Point styles 1 to 3 give dots of radius 2 to 4 pixels; any other style draws nothing.
        const int r = style.pointStyle >= 1 && style.pointStyle <= 3 ? style.pointStyle + 1 : 0;
        // Dots are tested against the picture itself, not mReach.
        if (r == 0 || distanceToRect(p, mArea) > r)
            return;
        std::string o = "fill=" + colour(style.pen.color());
        if (style.pen.color().alpha() < 255)
            o += ",fill opacity=" + num(style.pen.color().alphaF());
        fill(o, pt(p) + " circle[radius=" + length(r) + ']');
        break;
    }
    case G_SEGMENT: {
        const auto& s = static_cast<const G_segment&>(g);
        G_point a, b;
        // The parameter runs from 0 to 1 along p2 - p1, so exactly the segment is clipped.
        if (G_clipStraight(s.p1, s.p2 - s.p1, 0, 1, mReach, &a, &b))
            stroke(style, pt(a) + " -- " + pt(b));
        break;
    }
    case G_RAY: {
        const auto& ray = static_cast<const G_ray&>(g);
        G_point a, b;
        // An upper limit of 1e300 leaves the ray unbounded in practice; only mReach ends it.
        if (G_clipStraight(ray.start, ray.direction, 0, 1e300, mReach, &a, &b))
            stroke(style, pt(a) + " -- " + pt(b));
        break;
    }
    case G_LINE: {
        const auto& l = static_cast<const G_line&>(g);
        G_point a, b;
        // The line is unbounded both ways, so only mReach ends it.
        if (G_clipStraight(l.point, l.direction, -1e300, 1e300, mReach, &a, &b))
            stroke(style, pt(a) + " -- " + pt(b));
        break;
    }
    case G_CIRCLE:
        drawCircle(static_cast<const G_circle&>(g), style);
        break;
    case G_ARC:
        drawArc(static_cast<const G_arc&>(g), style);
        break;
    case G_POLYGON: {
        const auto& poly = static_cast<const G_polygon&>(g);
        // A polygon is only filled, never stroked, using the even-odd rule. Without a brush it
        // writes nothing.
        const std::string options = fillOptions(style);
        if (options.empty() || poly.vertices.size() < 3)
            return;
        bool allSafe = true;
        for (const G_point& p : poly.vertices)
            allSafe = allSafe && safe(p);
        // If any vertex lies beyond safeReach, the polygon is cut to mReach first.
        const std::vector<G_point> pts = allSafe ? poly.vertices : clipPolygon(poly.vertices, mReach);
        if (pts.size() >= 3)
            fill(options + ",even odd rule", polyPath(pts, true));
        break;
    }
    case G_CIRCLEINTERIOR: {
        const auto& c = static_cast<const G_circleInterior&>(g).circle;
        fillRound(c.centre, c.radius, 0, 2 * pi, 0, style);
        break;
    }
    case G_ARCSECTOR:
    case G_ARCSEGMENT: {
        const G_arc& arc = g.getType() == G_ARCSECTOR ? static_cast<const G_arcSector&>(g).arc
                                                      : static_cast<const G_arcSegment&>(g).arc;
        double start, span;
        arcRange(arc, &start, &span);
        // kind 1 is a sector and kind 2 a segment, as fillRound takes them.
        fillRound(arc.centre, arc.radius(), start, span, g.getType() == G_ARCSECTOR ? 1 : 2, style);
        break;
    }
    case G_LOCUS: {
        // A locus inside a locus is skipped, which keeps the recursion below to one level.
        if (inLocus)
            return;
        const auto& locus = static_cast<const G_locus&>(g);
        // A traced point's path is a chain of segments, each starting where
        // the one before ended; it is written as one smooth path per piece.
        std::vector<G_point> chain;
        auto flush = [&] {
            if (chain.size() >= 2)
                strokeChain(style, chain, true);
            chain.clear();
        };
        // Segments that start where the previous one ended extend the same chain. Any other
        // element ends the chain and is drawn on its own, with inLocus set.
        for (const auto& e : locus.elements()) {
            if (e->getType() == G_SEGMENT) {
                const auto& s = static_cast<const G_segment&>(*e);
                if (!chain.empty() && !samePoint(chain.back(), s.p1))
                    flush();
                if (chain.empty())
                    chain.push_back(s.p1);
                chain.push_back(s.p2);
            } else {
                flush();
                drawGeometry(*e, style, true);
            }
        }
        flush();
        break;
    }
    default:
        break;
    }
}

void TikzWriter::drawObject(G_ref* r)
{
    // An object without geometry writes nothing. The style always comes from the ref.
    const G_geometry* g = r->object->geometry();
    if (g)
        drawGeometry(*g, *r->drawstyle, false);
}

// A text at the size of its font: Qt's points on a 96 dpi picture are the
// same length as TeX's on paper at the stated scale.
void TikzWriter::drawLabel(G_ref* r)
{
    const G_point c = r->label.centre();
    const QString tex = formulaToTex(r->label.parsed());
    // Labels are skipped when they convert to no TeX, or when their centre lies more than 200
    // pixels from the picture.
    if (tex.isEmpty() || distanceToRect(c, mArea) > 200)
        return;
    const G_drawstyle& style = *r->drawstyle;
    // The font's point size, or else its pixel size times 0.75. For example, 16 pixels gives 12
    // pt. The pixel size counts as at least 1.
    const double size =
        style.font.pointSizeF() > 0 ? style.font.pointSizeF() : std::max(1, style.font.pixelSize()) * 0.75;
    const std::string name = colour(style.pen.color());
    // With inner sep 0 and TikZ's default centre anchor, the formula is centred on the label's
    // centre, in display style.
    mOut += "\\node[text=" + name + ",inner sep=0pt,font=\\fontsize{" + num(size) + "}{" + num(size * 1.2)
        + "}\\selectfont] at " + pt(c) + " {$\\displaystyle " + tex.toStdString() + "$};\n";
}

void TikzWriter::drawValue(G_ref* r)
{
    // Only value objects carry a display text; any other object writes nothing.
    auto* v = dynamic_cast<G_valueObject*>(r->object);
    if (!v)
        return;
    const QString tex = formulaToTex(v->display);
    // A value's text may reach farther than a label's, so its position may lie up to 400 pixels
    // outside the picture.
    if (tex.isEmpty() || distanceToRect(v->position, mArea) > 400)
        return;
    const G_drawstyle& style = *r->drawstyle;
    const double size =
        style.font.pointSizeF() > 0 ? style.font.pointSizeF() : std::max(1, style.font.pixelSize()) * 0.75;
    mOut += "\\node[text=" + colour(style.pen.color()) + ",inner sep=0pt,font=\\fontsize{" + num(size) + "}{"
        + num(size * 1.2) + "}\\selectfont] at " + pt(v->position) + " {$\\displaystyle " + tex.toStdString()
        + "$};\n";
}

} // namespace

QByteArray zirkTikz(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                    const QColor& background, bool body, const QString& title, const ZirkGridShown& backdrop)
{
    TikzWriter w(size);
    // A white or invalid background is left out, so the page shows through. Only RGB is compared,
    // so white with any alpha is also left out.
    if (background.isValid() && (background.rgb() & 0xffffff) != 0xffffff)
        w.fillBackground(background);
    // The grid goes in before any shape, so it lies underneath.
    w.drawGrid(transform, backdrop);
    {
        // The same order as the picture: labels, filled shapes, the other
        // shapes and texts, points.
        ZirkMappedToView mapped(doc.allRefs, transform);
        // All four passes run within the scope of mapped, which is given the refs and the
        // transform. The writer treats every coordinate it receives as a picture pixel.
        for (G_ref* r : doc.allRefs)
            if (shown(r) && r->labelVisible && (r->type & (G_POINT | G_CURVE)))
                w.drawLabel(r);
        for (G_ref* r : doc.allRefs)
            if (shown(r) && (r->type & G_FILLED))
                w.drawObject(r);
        for (G_ref* r : doc.allRefs) {
            // Plain points are left for the last pass, so they lie on top. Refs with the G_TEXT
            // bit are written as value texts.
            if (!shown(r) || r->type == G_POINT || (r->type & G_FILLED))
                continue;
            if (r->type & G_TEXT)
                w.drawValue(r);
            else
                w.drawObject(r);
        }
        for (G_ref* r : doc.allRefs)
            if (shown(r) && r->type == G_POINT)
                w.drawObject(r);
    }

    // The page and the bounding box exactly the picture's size: a pixel is
    // 3/4 of a big point.
    auto bp = [](int px) {
        // Two decimals: for example, 400 pixels becomes "300.00bp".
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, px * 0.75, std::chars_format::fixed, 2);
        return std::string(buf, res.ptr) + "bp";
    };
    const std::string width = bp(size.width());
    const std::string height = bp(size.height());
    std::string out;
    out.reserve(w.body().size() + 2048);
    QString heading = title.isEmpty() ? QStringLiteral("Drawn by ZIRK.")
                                      : QStringLiteral("Drawn by ZIRK from %1.").arg(title);
    // Newlines become spaces, so the title stays within the single TeX comment line.
    heading.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out += "% " + heading.toStdString() + "\n";
    char scale[200];
    // 1 / cmPerPixel is about 37.795 pixels per centimetre. At zoom 2, one unit of the sketch is 2
    // * 2.54 / 96, written "0.0529" cm.
    std::snprintf(scale, sizeof scale,
                  "%% %d x %d pixels at 96 per inch: 1 cm is %.3f pixels, one unit of the sketch %.4f cm.\n"
                  "%% Coordinates in cm from the bottom left corner, y upward.\n",
                  size.width(), size.height(), 1 / cmPerPixel, transform.zoom * cmPerPixel);
    out += scale;
    // With body set, only the tikzpicture is written, and this comment names the packages the
    // surrounding document must load.
    if (body) {
        out += "% Needs \\usepackage{tikz}, \\usetikzlibrary{patterns} and \\usepackage{amsmath}.\n";
    } else {
        // The standalone class crops the page to the picture; where it is
        // missing, a page of the picture's size does the same.
        out += "\\RequirePackage{fix-cm}\n"
               "\\IfFileExists{standalone.cls}{%\n"
               "\\documentclass[tikz,border=0pt]{standalone}%\n"
               "}{%\n"
               "\\documentclass{article}%\n"
               "\\usepackage[paperwidth="
            + width + ",paperheight=" + height
            + ",margin=0pt,nohead,nofoot]{geometry}%\n"
              "\\usepackage{tikz}%\n"
              "\\pagestyle{empty}%\n"
              "}\n"
              "\\usepackage{amsmath}\n"
              // Big delimiters and operators at any size.
              "\\DeclareFontShape{OMX}{cmex}{m}{n}{<->cmex10}{}\n"
              "\\usetikzlibrary{patterns}\n"
              "\\begin{document}\n"
              "\\noindent\n";
    }
    // With one unit set to 1cm, the numbers from num read directly as centimetres.
    out += "\\begin{tikzpicture}[x=1cm,y=1cm]\n";
    out += w.colourDefinitions();
    // The box is exactly the picture, in big points. Strokes kept within margin beyond the picture
    // are clipped here.
    out += "\\path[use as bounding box,clip] (0,0) rectangle (" + width + ',' + height + ");\n";
    out += w.body();
    out += "\\end{tikzpicture}\n";
    if (!body)
        out += "\\end{document}\n";
    return QByteArray(out.data(), qsizetype(out.size()));
}

bool zirkSaveTikz(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                  const QColor& background, bool body, const QString& fileName, QString* error,
                  const ZirkGridShown& backdrop)
{
    // The title is the document's file name, or empty for a document never saved.
    const QByteArray text =
        zirkTikz(doc, transform, size, background, body,
                 doc.fileName().isEmpty() ? QString() : QFileInfo(doc.fileName()).fileName(), backdrop);
    QSaveFile file(fileName);
    QString reason;
    // Opening, writing every byte and committing must all succeed. On any failure the file is not
    // committed, so the target is not replaced.
    if (!file.open(QIODevice::WriteOnly))
        reason = file.errorString();
    else if (file.write(text) != text.size())
        reason = file.errorString();
    else if (!file.commit())
        reason = file.errorString();
    if (reason.isEmpty())
        return true;
    // The same translated message the picture and PDF exports give.
    if (error)
        *error = QCoreApplication::translate("ZirkWindow", "Could not write %1: %2")
                     .arg(QDir::toNativeSeparators(fileName), reason);
    return false;
}
