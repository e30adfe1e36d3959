/*
 * Places an object's label next to it and draws it as a formula. The anchor is the point itself,
 * or the point at param along a curve, and the label's centre is the anchor plus offset. Parsing
 * and layout are cached behind two flags that every text change clears, and size, draw and measure
 * redo the work lazily. setPosition turns a wanted position into an offset and, when the label
 * would cover part of the object, slides the label so that its closest edge sits about 2 pixels
 * from the object. save and load write and read the text, the offset and, for curves only, param.
 */
#include "graph/g_label.h"

#include "geometry/drawstyle.h"
#include "geometry/paint.h"
#include "geometry/streamlimits.h"
#include "graph/g_object.h"
#include "graph/g_ref.h"
#include "graph/g_textimage.h"

#include <QDataStream>
#include <QImage>
#include <QPainter>

G_point G_label::anchor() const
{
    // No owner, a nonexistent owner or a missing object gives no anchor.
    if (!owner || !owner->exists || !owner->object)
        return G_point::invalid();
    if (owner->type == G_POINT)
        return owner->object->getPoint();
    if (owner->type & G_CURVE) {
        if (const G_curve* curve = owner->object->getCurveRef())
            return curve->getPointOnCurve(param);
    }
    return G_point::invalid();
}

G_point G_label::centre() const
{
    const G_point a = anchor();
    // Without an anchor the label falls back to the origin, so boundingRect always gets
    // coordinates.
    return a.isValid() ? a + offset : G_point(0, 0);
}

QSize G_label::size() const
{
    // The const_cast fills the layout cache from a const query.
    if (!mMeasured)
        const_cast<G_label*>(this)->measure();
    return formula.size();
}

QRect G_label::boundingRect() const
{
    const QSize size = this->size();
    const G_point c = centre();
    // A 40×20 label centred at (100,50) gives the rectangle with left 80 and top 40.
    return QRect(G_rnd(c.x - size.width() / 2.0), G_rnd(c.y - size.height() / 2.0), size.width(),
                 size.height());
}

void G_label::setText(const QString& plain)
{
    setFormulaText(KFormula::plainToFormula(plain), true);
}

void G_label::setFormulaText(const QString& text, bool place)
{
    mText = text;
    // Clearing both flags makes the next size or draw parse and lay out again.
    mParsed = false;
    mMeasured = false;
    if (place)
        setPosition(centre());
}

KFormula& G_label::parsed()
{
    if (!mParsed) {
        formula.parse(mText);
        mParsed = true;
    }
    return formula;
}

void G_label::measure()
{
    parsed();
    // Layout needs a painter; a one-pixel image gives one without a window.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    if (owner && owner->drawstyle)
        p.setFont(owner->drawstyle->font);
    // Relayout everything: the font may be new.
    formula.setFont(nullptr);
    formula.calculate(p);
    mMeasured = true;
}

void G_label::draw(QPainter& painter, const G_drawstyle& style, bool selected)
{
    painter.setFont(style.font);
    // A selected label is drawn in red instead of the style's pen colour.
    painter.setPen(QPen(QBrush(selected ? QColor(255, 0, 0) : style.pen.color()), 0, Qt::SolidLine));
    if (!mMeasured)
        measure();
    const G_point c = centre();
    G_textImage::draw(painter, formula, QPoint(G_rnd(c.x), G_rnd(c.y)));
}

void G_label::setPosition(const G_point& p)
{
    // Resetting first means invalid input leaves the label on its anchor, with param 0.5.
    param = 0.5;
    offset = G_point(0, 0);
    const G_point a = anchor();
    // Without an anchor there is nothing to place the label next to.
    if (!p.isValid() || !a.isValid())
        return;
    offset = p - a;
    const QRect r = boundingRect();
    const G_object* object = owner->object;
    // When the label covers the whole object, sliding cannot help, so the plain offset stays.
    if (r.contains(object->getBoundingRect()))
        return;

    double best = 999999;
    G_point bestQ, bestN;
    auto consider = [&](int x, int y) {
        const G_point q(x, y);
        const G_point n = object->getNearestPoint(q);
        const double d = (n - q).length();
        if (d < best) {
            best = d;
            bestQ = q;
            bestN = n;
        }
    };
    // Clockwise from the top-left corner, every 3 pixels.
    for (int x = r.left(); x <= r.right(); x += 3)
        consider(x, r.top());
    for (int y = r.top(); y <= r.bottom(); y += 3)
        consider(r.right(), y);
    for (int x = r.right(); x >= r.left(); x -= 3)
        consider(x, r.bottom());
    for (int y = r.bottom(); y >= r.top(); y -= 3)
        consider(r.left(), y);
    // An edge with no samples, for example an empty rectangle, keeps the plain offset.
    if (best >= 999999)
        return;

    // The gap runs from the object's nearest point to the best edge sample and is cut to 2 when
    // longer. Example: for the nearest point (0,0), the sample (10,0) and the rectangle centre
    // (30,0), v becomes (2,0) and offset (22,0), which puts that edge 2 pixels from the object.
    G_point v = bestQ - bestN;
    if (v.length() > 2)
        v = v.unit() * 2;
    const QPointF rc = QRectF(r).center();
    offset = v + (G_point(rc.x(), rc.y()) - bestQ);
    // For a curve the anchor moves to the nearest point found, which is what the offset above is
    // measured from.
    if (owner->type & G_CURVE) {
        if (const G_curve* curve = object->getCurveRef())
            param = curve->getCurveParam(bestN);
    }
}

void G_label::save(QDataStream& stream) const
{
    // The offset is stored as float, and param only for curves. load must read in this same order.
    stream << mText << float(offset.x) << float(offset.y);
    if (owner && (owner->type & G_CURVE))
        stream << param;
}

void G_label::load(QDataStream& stream)
{
    float x = 0, y = 0;
    QString text;
    // A stream that streamLengthFits rejects is not read, and the label keeps its state.
    if (!streamLengthFits(stream))
        return;
    stream >> text >> x >> y;
    offset = G_point(x, y);
    if (owner && (owner->type & G_CURVE))
        stream >> param;
    // No placement here, so the loaded offset is used as stored.
    setFormulaText(text, false);
}
