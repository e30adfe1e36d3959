/*
 * Exports an animation as one SVG file whose moving parts animate with SVG animate elements. The
 * still picture is written once by the ordinary SVG export with every moving object hidden; then
 * the animation steps through each frame, and for each moving object, and for the label of a point
 * or curve, a Look records its coordinates, path or text in that frame. Writer turns each track of
 * looks into one element whose attributes are constants or value lists cycling over the whole
 * duration, with visibility switched frame by frame. The moving elements go into a group just
 * before the still picture's closing svg tag, layered as labels, fills, other shapes and texts,
 * then points.
 */
#include "output/zirkanimatedsvg.h"

#include "document/zirkanimation.h"
#include "document/zirkpainting.h"
#include "formula/formulatex.h"
#include "geometry/paint.h"
#include "geometry/primitives.h"
#include "graph/g_object.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"
#include "output/zirkoutput.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

bool shown(const G_ref* r)
{
    // An object takes part only when it exists, is visible, is not deleted and has an object.
    return r->exists && r->visible && !r->deleted && r->object;
}

QString num(double v)
{
    // Rounds to hundredths; r == 0 turns -0 into 0 so "-0" is never written. The regex drops
    // trailing zeros and a bare dot: 12.30 gives "12.3", 100.00 gives "100" (the 'f' format always
    // writes decimals, so zeros before the dot are kept).
    const double r = std::round(v * 100) / 100;
    return QString::number(r == 0 ? 0.0 : r, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString xml(const QString& text)
{
    // Escapes the characters that XML text and attribute values may not hold as they are.
    return text.toHtmlEscaped();
}

QString colour(const QColor& c)
{
    // Six hex digits without alpha; opacity is written as its own attribute.
    return c.name(QColor::HexRgb);
}

// What one moving object looks like in one frame: numbers for the
// attributes of its element, or a path, or a text; hidden when it does not
// exist then or lies outside the picture.
struct Look
{
    // A default Look is hidden and has no numbers.
    bool visible = false;
    std::vector<double> numbers;
    QString path;
    QString text;
};

QString arcPath(const G_arc& arc, bool fromCentre, bool close)
{
    const G_point a = arc.getPointOnCurve(0);
    const G_point b = arc.getPointOnCurve(1);
    const double r = arc.radius();
    // SVG's large-arc flag: the arc spans more than pi when its half angle exceeds pi / 2.
    const bool large = arc.halfAngle() > pi / 2;
    // Parameter 0 to 1 turns by +2 * halfAngle on screen (clockwise) unless
    // the arc is reversed.
    const bool sweep = !arc.reversed;
    // A sector starts at the centre and draws a radius to the arc's start; closing then returns to
    // the centre. An arc segment closes along the chord.
    QString d;
    if (fromCentre)
        d = QStringLiteral("M%1 %2L%3 %4").arg(num(arc.centre.x), num(arc.centre.y), num(a.x), num(a.y));
    else
        d = QStringLiteral("M%1 %2").arg(num(a.x), num(a.y));
    // SVG arc syntax: radii rx ry (both r), rotation 0, large-arc and sweep flags, end point.
    d += QStringLiteral("A%1 %1 0 %2 %3 %4 %5")
             .arg(num(r))
             .arg(large ? 1 : 0)
             .arg(sweep ? 1 : 0)
             .arg(num(b.x), num(b.y));
    if (close)
        d += QLatin1Char('Z');
    return d;
}

// shapeOf never gives Label; label tracks are made with it directly.
enum class Shape { Dot, Line, Ring, Stroke, Fill, Text, Label };

Shape shapeOf(const G_ref* r)
{
    switch (r->type) {
    case G_POINT:
        return Shape::Dot;
    case G_SEGMENT:
    case G_RAY:
    case G_LINE:
        return Shape::Line;
    case G_CIRCLE:
        return Shape::Ring;
    case G_ARC:
    case G_LOCUS:
        return Shape::Stroke;
    default:
        break;
    }
    // After the types handled above come the filled ones; every other type is shown as text.
    if (r->type & G_FILLED)
        return Shape::Fill;
    return Shape::Text;
}

Look lookOf(G_ref* r, Shape shape, const QRectF& reach)
{
    Look look;
    if (!shown(r))
        return look;
    if (shape == Shape::Label) {
        // A label that is switched off is hidden in this frame.
        if (!r->labelVisible)
            return look;
        const G_point c = r->label.centre();
        look.visible = true;
        look.numbers = {c.x, c.y};
        look.text = formulaToLine(r->label.parsed());
        return look;
    }
    if (shape == Shape::Text) {
        auto* v = dynamic_cast<G_valueObject*>(r->object);
        // An object that is not a value object stays hidden.
        if (!v)
            return look;
        look.visible = true;
        look.numbers = {v->position.x, v->position.y};
        look.text = formulaToLine(v->display);
        return look;
    }
    const G_geometry* g = r->object->geometry();
    // Missing or invalid geometry hides the object in this frame.
    if (!g || !g->isValid())
        return look;
    switch (g->getType()) {
    case G_POINT: {
        const auto& p = static_cast<const G_point&>(*g);
        // A point is visible only inside reach, the picture with an 8-unit margin.
        look.visible = reach.contains(QPointF(p.x, p.y));
        look.numbers = {p.x, p.y};
        break;
    }
    case G_SEGMENT:
    case G_RAY:
    case G_LINE: {
        G_point base, dir, a, b;
        // A segment runs over parameters 0 to 1; rays and lines get huge bounds, and
        // G_clipStraight cuts them to reach, giving the end points a and b and whether any part is
        // inside.
        double t0 = 0, t1 = 1;
        if (g->getType() == G_SEGMENT) {
            const auto& s = static_cast<const G_segment&>(*g);
            base = s.p1;
            dir = s.p2 - s.p1;
        } else if (g->getType() == G_RAY) {
            const auto& s = static_cast<const G_ray&>(*g);
            base = s.start;
            dir = s.direction;
            t1 = 1e300;
        } else {
            const auto& s = static_cast<const G_line&>(*g);
            base = s.point;
            dir = s.direction;
            t0 = -1e300;
            t1 = 1e300;
        }
        look.visible = G_clipStraight(base, dir, t0, t1, reach, &a, &b);
        look.numbers = {a.x, a.y, b.x, b.y};
        break;
    }
    case G_CIRCLE: {
        const auto& c = static_cast<const G_circle&>(*g);
        // Circles of radius 1e6 or more are hidden.
        look.visible = c.radius < 1e6;
        look.numbers = {c.centre.x, c.centre.y, c.radius};
        break;
    }
    case G_ARC:
        look.visible = static_cast<const G_arc&>(*g).radius() < 1e6;
        look.path = arcPath(static_cast<const G_arc&>(*g), false, false);
        break;
    case G_ARCSECTOR:
        look.visible = static_cast<const G_arcSector&>(*g).arc.radius() < 1e6;
        look.path = arcPath(static_cast<const G_arcSector&>(*g).arc, true, true);
        break;
    case G_ARCSEGMENT:
        look.visible = static_cast<const G_arcSegment&>(*g).arc.radius() < 1e6;
        look.path = arcPath(static_cast<const G_arcSegment&>(*g).arc, false, true);
        break;
    case G_CIRCLEINTERIOR: {
        const auto& c = static_cast<const G_circleInterior&>(*g).circle;
        look.visible = c.radius < 1e6;
        // The disc is two half arcs, leftmost point to rightmost and back, because one SVG arc
        // whose end equals its start draws nothing.
        look.path =
            QStringLiteral("M%1 %2A%3 %3 0 1 1 %4 %2A%3 %3 0 1 1 %1 %2Z")
                .arg(num(c.centre.x - c.radius), num(c.centre.y), num(c.radius), num(c.centre.x + c.radius));
        break;
    }
    case G_POLYGON: {
        const auto& poly = static_cast<const G_polygon&>(*g);
        // M for the first vertex, L for the rest, Z closes; fewer than three vertices are hidden.
        for (std::size_t i = 0; i < poly.vertices.size(); ++i)
            look.path += QStringLiteral("%1%2 %3")
                             .arg(i == 0 ? QLatin1Char('M') : QLatin1Char('L'))
                             .arg(num(poly.vertices[i].x), num(poly.vertices[i].y));
        look.path += QLatin1Char('Z');
        look.visible = poly.vertices.size() >= 3;
        break;
    }
    case G_LOCUS: {
        const auto& locus = static_cast<const G_locus&>(*g);
        G_point last = G_point::invalid();
        // Only segment elements are drawn; one that does not begin where the last ended starts a
        // new subpath with M.
        for (const auto& e : locus.elements()) {
            if (e->getType() != G_SEGMENT)
                continue;
            const auto& s = static_cast<const G_segment&>(*e);
            if (!samePoint(last, s.p1))
                look.path += QStringLiteral("M%1 %2").arg(num(s.p1.x), num(s.p1.y));
            look.path += QStringLiteral("L%1 %2").arg(num(s.p2.x), num(s.p2.y));
            last = s.p2;
        }
        look.visible = !look.path.isEmpty();
        break;
    }
    default:
        break;
    }
    return look;
}

// The colour and share of ink of a fill (patterns of lines as half).
QString fillAttributes(const QBrush& b)
{
    // Dense patterns give their share of set pixels as opacity; other patterns, such as lines,
    // count as 0.5.
    double share = 1;
    switch (b.style()) {
    case Qt::NoBrush:
        return QStringLiteral("fill=\"none\"");
    case Qt::SolidPattern:
        share = 1;
        break;
    case Qt::Dense1Pattern:
        share = 0.94;
        break;
    case Qt::Dense2Pattern:
        share = 0.88;
        break;
    case Qt::Dense3Pattern:
        share = 0.63;
        break;
    case Qt::Dense5Pattern:
        share = 0.37;
        break;
    case Qt::Dense6Pattern:
        share = 0.12;
        break;
    case Qt::Dense7Pattern:
        share = 0.06;
        break;
    default:
        share = 0.5;
        break;
    }
    // Combined with the colour's own alpha: Dense3 (0.63) at alpha 0.5 gives 0.315, written as
    // 0.32.
    share *= b.color().alphaF();
    QString a = QStringLiteral("fill=\"%1\" stroke=\"none\"").arg(colour(b.color()));
    // Opacity is written only below 1.
    if (share < 1)
        a += QStringLiteral(" fill-opacity=\"%1\"").arg(num(share));
    return a;
}

QString strokeAttributes(const QPen& pen)
{
    // Width 0 (cosmetic) is written as 1.
    const double w = pen.widthF() > 0 ? pen.widthF() : 1.0;
    QString a =
        QStringLiteral("fill=\"none\" stroke=\"%1\" stroke-width=\"%2\"").arg(colour(pen.color()), num(w));
    switch (pen.style()) {
    case Qt::DashLine:
        // Dashes scale with the width: width 2 gives "8 4".
        a += QStringLiteral(" stroke-dasharray=\"%1 %2\"").arg(num(4 * w), num(2 * w));
        break;
    case Qt::DotLine:
        a += QStringLiteral(" stroke-dasharray=\"%1 %2\"").arg(num(w), num(2 * w));
        break;
    case Qt::DashDotLine:
        a += QStringLiteral(" stroke-dasharray=\"%1 %2 %3 %2\"").arg(num(4 * w), num(2 * w), num(w));
        break;
    default:
        break;
    }
    // Opacity only for translucent pens.
    if (pen.color().alpha() < 255)
        a += QStringLiteral(" stroke-opacity=\"%1\"").arg(num(pen.color().alphaF()));
    return a;
}

class Writer
{
public:
    // Duration is frames over fps: 60 frames at 30 fps gives "2s".
    Writer(int frames, double fps) : mFrames(frames), mDuration(QStringLiteral("%1s").arg(num(frames / fps)))
    {
    }

    // <animate> of one attribute over the cycle, or the attribute itself
    // when it never changes. The first value comes again at the end, so that
    // the cycle closes smoothly.
    QString attribute(const QString& name, const std::vector<double>& values, QString* children) const
    {
        // Values compare after rounding, so changes below a hundredth do not animate.
        bool same = true;
        for (double v : values)
            same = same && num(v) == num(values.front());
        if (same)
            return QStringLiteral(" %1=\"%2\"").arg(name, num(values.front()));
        QString list;
        // Three frames 1, 2, 3 give "1;2;3;1".
        for (double v : values)
            list += num(v) + QLatin1Char(';');
        list += num(values.front());
        *children +=
            QStringLiteral(
                "<animate attributeName=\"%1\" dur=\"%2\" repeatCount=\"indefinite\" values=\"%3\"/>")
                .arg(name, mDuration, list);
        // The element also keeps the first value as its plain attribute.
        return QStringLiteral(" %1=\"%2\"").arg(name, num(values.front()));
    }

    // A discrete <animate>: each value holds for its frame.
    QString steps(const QString& name, const QStringList& values, QString* children) const
    {
        // When every value equals the first, a plain attribute is enough.
        if (values.count(values.front()) == values.size())
            return QStringLiteral(" %1=\"%2\"").arg(name, values.front());
        *children += QStringLiteral("<animate attributeName=\"%1\" dur=\"%2\" repeatCount=\"indefinite\" "
                                    "calcMode=\"discrete\" values=\"%3\"/>")
                         .arg(name, mDuration, values.join(QLatin1Char(';')));
        return QStringLiteral(" %1=\"%2\"").arg(name, values.front());
    }

    QString element(G_ref* r, Shape shape, const std::vector<Look>& looks) const
    {
        QStringList visibility;
        // Hidden frames keep the last shown values, so nothing jumps.
        std::vector<Look> filled = looks;
        int firstShown = -1;
        for (std::size_t i = 0; i < looks.size(); ++i) {
            visibility << (looks[i].visible ? QStringLiteral("visible") : QStringLiteral("hidden"));
            if (looks[i].visible && firstShown < 0)
                firstShown = int(i);
        }
        // An object never visible in any frame gets no element.
        if (firstShown < 0)
            return QString();
        for (std::size_t i = 0; i < filled.size(); ++i) {
            // Hidden frames before the first shown one copy it, later ones copy the frame before:
            // hidden, A, hidden, B gives A, A, A, B.
            if (!looks[i].visible)
                filled[i] = i == 0 || firstShown > int(i) ? looks[firstShown] : filled[i - 1];
        }
        const G_drawstyle& style = *r->drawstyle;
        QString children;
        QString attrs = steps(QStringLiteral("visibility"), visibility, &children);
        // The k-th number of every frame; each filled look has numbers, since a hidden frame holds
        // a copy of a visible look.
        auto column = [&](int k) {
            std::vector<double> v;
            for (const Look& l : filled)
                v.push_back(l.numbers.at(k));
            return v;
        };
        QString tag;
        switch (shape) {
        case Shape::Dot: {
            // Point styles 1 to 3 give radii 2 to 4; other styles draw no dot.
            const int radius = style.pointStyle >= 1 && style.pointStyle <= 3 ? style.pointStyle + 1 : 0;
            if (radius == 0)
                return QString();
            tag = QStringLiteral("circle");
            attrs += QStringLiteral(" r=\"%1\" fill=\"%2\" stroke=\"none\"")
                         .arg(radius)
                         .arg(colour(style.pen.color()));
            attrs += attribute(QStringLiteral("cx"), column(0), &children);
            attrs += attribute(QStringLiteral("cy"), column(1), &children);
            break;
        }
        case Shape::Line:
            tag = QStringLiteral("line");
            attrs += QLatin1Char(' ') + strokeAttributes(style.pen);
            attrs += attribute(QStringLiteral("x1"), column(0), &children);
            attrs += attribute(QStringLiteral("y1"), column(1), &children);
            attrs += attribute(QStringLiteral("x2"), column(2), &children);
            attrs += attribute(QStringLiteral("y2"), column(3), &children);
            break;
        case Shape::Ring:
            tag = QStringLiteral("circle");
            attrs += QLatin1Char(' ') + strokeAttributes(style.pen);
            attrs += attribute(QStringLiteral("cx"), column(0), &children);
            attrs += attribute(QStringLiteral("cy"), column(1), &children);
            attrs += attribute(QStringLiteral("r"), column(2), &children);
            break;
        case Shape::Stroke:
        case Shape::Fill: {
            tag = QStringLiteral("path");
            attrs += QLatin1Char(' ')
                + (shape == Shape::Fill ? fillAttributes(style.brush) : strokeAttributes(style.pen));
            QStringList paths;
            for (const Look& l : filled)
                paths << l.path;
            // The path data changes discretely, one path per frame.
            attrs += steps(QStringLiteral("d"), paths, &children);
            if (shape == Shape::Fill)
                attrs += QStringLiteral(" fill-rule=\"evenodd\"");
            break;
        }
        case Shape::Text:
        case Shape::Label: {
            const QFont& f = style.font;
            // Points become pixels at 96 / 72: 12 pt gives 16 px; fonts sized in pixels use that
            // size.
            const double px = f.pointSizeF() > 0 ? f.pointSizeF() * 96 / 72 : f.pixelSize();
            const QString textStyle = QStringLiteral(" font-family=\"%1\" font-size=\"%2\" fill=\"%3\" "
                                                     "text-anchor=\"middle\" dominant-baseline=\"central\"")
                                          .arg(xml(f.family()), num(px), colour(style.pen.color()));
            // Words that change are one text per frame, each shown in its own.
            bool sameText = true;
            for (const Look& l : filled)
                sameText = sameText && l.text == filled.front().text;
            // One text for all frames, with its position animated.
            if (sameText) {
                tag = QStringLiteral("text");
                attrs += textStyle;
                attrs += attribute(QStringLiteral("x"), column(0), &children);
                attrs += attribute(QStringLiteral("y"), column(1), &children);
                children += xml(filled.front().text);
                break;
            }
            QString out;
            // Each visible frame gets its own text at that frame's position, shown in that frame
            // only: with three frames, frame 1's text gets "hidden;visible;hidden".
            for (int i = 0; i < int(filled.size()); ++i) {
                if (!looks[i].visible)
                    continue;
                QStringList shownIn;
                for (int k = 0; k < int(filled.size()); ++k)
                    shownIn << (k == i ? QStringLiteral("visible") : QStringLiteral("hidden"));
                QString inner;
                QString a = steps(QStringLiteral("visibility"), shownIn, &inner);
                out += QStringLiteral("<text%1%2 x=\"%3\" y=\"%4\">%5%6</text>\n")
                           .arg(a, textStyle, num(filled[i].numbers[0]), num(filled[i].numbers[1]), inner,
                                xml(filled[i].text));
            }
            // The texts are returned without a surrounding element.
            return out;
        }
        }
        // Children are the animate elements, and for text the escaped words.
        return QStringLiteral("<%1%2>%3</%1>\n").arg(tag, attrs, children);
    }

private:
    int mFrames;
    QString mDuration;
};

} // namespace

QByteArray zirkAnimatedSvg(ZirkDocument& doc, ZirkAnimation& animation, const ZirkTransform& transform,
                           const QSize& size, const QColor& background, int frames, double fps,
                           const QString& title, const ZirkGridShown& shown)
{
    // At least one frame; a non-positive frame rate becomes 30.
    frames = std::max(1, frames);
    fps = fps > 0 ? fps : 30;
    const G_refs moving = animation.moving();
    // Everything that stays where it is: drawn once by the SVG export, with
    // the moving objects hidden meanwhile.
    QByteArray still;
    {
        // Each moving object's visibility is kept so it can be set back after the still export.
        QList<QPair<G_ref*, bool>> hidden;
        for (G_ref* r : moving) {
            hidden.append({r, r->visible});
            r->visible = false;
        }
        QBuffer buffer(&still);
        buffer.open(QIODevice::WriteOnly);
        zirkWriteSvg(doc, transform, size, background, &buffer, title, shown);
        for (const auto& [r, was] : hidden)
            r->visible = was;
    }

    // Every moving object and label, frame by frame.
    struct Track
    {
        G_ref* ref;
        Shape shape;
        std::vector<Look> looks;
    };
    std::vector<Track> tracks;
    for (G_ref* r : moving) {
        // Skipped objects get no track at all, in any frame.
        if (r->deleted || !r->object || !r->visible)
            continue;
        // Points and curves get a label track besides their shape track.
        if (r->type & (G_POINT | G_CURVE))
            tracks.push_back({r, Shape::Label, {}});
        if (r->type & (G_GEOMETRIC | G_TEXT))
            tracks.push_back({r, shapeOf(r), {}});
    }
    const QRectF reach(-8, -8, size.width() + 16, size.height() + 16);
    for (int i = 0; i < frames; ++i) {
        // Phases 0, 1/frames and so on up to but not including 1: four frames give 0, 0.25, 0.5,
        // 0.75, and the repeated first value closes the cycle.
        animation.showPhase(double(i) / frames);
        ZirkMappedToView mapped(doc.allRefs, transform);
        for (Track& t : tracks)
            t.looks.push_back(lookOf(t.ref, t.shape, reach));
    }
    // The drawing goes back to its state before the frames were stepped through.
    animation.restore();

    // The picture's order: labels, filled shapes, other shapes and texts,
    // points.
    const Writer writer(frames, fps);
    QString moved;
    // Each pass appends the matching tracks in their order; later elements are painted over
    // earlier ones.
    auto pass = [&](auto inPass) {
        for (const Track& t : tracks)
            if (inPass(t.shape))
                moved += writer.element(t.ref, t.shape, t.looks);
    };
    pass([](Shape s) { return s == Shape::Label; });
    pass([](Shape s) { return s == Shape::Fill; });
    pass([](Shape s) { return s != Shape::Label && s != Shape::Fill && s != Shape::Dot; });
    pass([](Shape s) { return s == Shape::Dot; });

    // The moving group goes just before the last closing svg tag; without one the result is empty.
    const qsizetype end = still.lastIndexOf("</svg>");
    if (end < 0)
        return QByteArray();
    QByteArray out = still.left(end);
    out += "<g id=\"moving\">\n";
    out += moved.toUtf8();
    out += "</g>\n";
    out += still.mid(end);
    return out;
}

bool zirkSaveAnimatedSvg(ZirkDocument& doc, ZirkAnimation& animation, const ZirkTransform& transform,
                         const QSize& size, const QColor& background, int frames, double fps,
                         const QString& fileName, QString* error, const ZirkGridShown& shown)
{
    // Titled by the document's file name, else by the target's name without its extension.
    const QString title = doc.fileName().isEmpty() ? QFileInfo(fileName).completeBaseName()
                                                   : QFileInfo(doc.fileName()).fileName();
    const QByteArray data = zirkAnimatedSvg(doc, animation, transform, size, background, frames, fps, title, shown);
    QString reason;
    // QSaveFile replaces the target only on commit, so a failed write leaves any old file as it
    // was.
    QSaveFile file(fileName);
    if (data.isEmpty())
        reason = QCoreApplication::translate("ZirkWindow", "the drawing could not be converted");
    else if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        reason = file.errorString();
    if (reason.isEmpty())
        return true;
    // The message is given only when the caller asks for it.
    if (error)
        *error = QCoreApplication::translate("ZirkWindow", "Could not write %1: %2")
                     .arg(QDir::toNativeSeparators(fileName), reason);
    return false;
}
