// Painting a whole sketch through a view transform: on screen with the marks
// of the chosen transformation objects and the selection highlight, and for
// printing and export without either.
#include "document/zirkpainting.h"
#include "document/zirktrace.h"

#include "geometry/drawstyle.h"
#include "geometry/paint.h"
#include "geometry/directpaint.h"
#include "geometry/primitives.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include <QMutex>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>

#include <cmath>

namespace {

bool shown(const G_ref* r)
{
    return r->exists && r->visible && !r->deleted && r->object;
}

// Copies src into dst, both of the same primitive class.
template<class Shape> void assignAs(G_geometry* dst, const G_geometry& src)
{
    *static_cast<Shape*>(dst) = static_cast<const Shape&>(src);
}

void assignGeometry(G_geometry* dst, const G_geometry& src)
{
    switch (dst->getType()) {
    case G_POINT:
        assignAs<G_point>(dst, src);
        break;
    case G_SEGMENT:
        assignAs<G_segment>(dst, src);
        break;
    case G_RAY:
        assignAs<G_ray>(dst, src);
        break;
    case G_LINE:
        assignAs<G_line>(dst, src);
        break;
    case G_CIRCLE:
        assignAs<G_circle>(dst, src);
        break;
    case G_ARC:
        assignAs<G_arc>(dst, src);
        break;
    case G_POLYGON:
        assignAs<G_polygon>(dst, src);
        break;
    case G_CIRCLEINTERIOR:
        assignAs<G_circleInterior>(dst, src);
        break;
    case G_ARCSECTOR:
        assignAs<G_arcSector>(dst, src);
        break;
    case G_ARCSEGMENT:
        assignAs<G_arcSegment>(dst, src);
        break;
    case G_LOCUS:
        assignAs<G_locus>(dst, src);
        break;
    default:
        break;
    }
}

} // namespace

// ------------------------------------------------------------ the mapping

ZirkMappedToView::ZirkMappedToView(const G_refs& refs, const ZirkTransform& t)
{
    if (t.offsetX == 0 && t.offsetY == 0 && t.zoom == 1)
        return;
    mSaved.reserve(size_t(refs.count()));
    const G_point shift(t.offsetX, t.offsetY);
    for (G_ref* r : refs) {
        if (!shown(r))
            continue;
        Saved s{r, G_point(0, 0), nullptr};
        if (auto* p = dynamic_cast<G_pointObject*>(r->object)) {
            s.point = p->point;
        } else if (auto* v = dynamic_cast<G_valueObject*>(r->object)) {
            s.point = v->position;
        } else if (G_geometry* g = r->object->geometry()) {
            s.geometry = g->copy();
        } else {
            continue; // nothing that a mapping would move
        }
        r->object->shiftAndScale(shift, t.zoom);
        mSaved.push_back(std::move(s));
    }
}

ZirkMappedToView::~ZirkMappedToView()
{
    for (Saved& s : mSaved) {
        G_object* o = s.ref->object;
        if (!o)
            continue;
        if (auto* p = dynamic_cast<G_pointObject*>(o))
            p->point = s.point;
        else if (auto* v = dynamic_cast<G_valueObject*>(o))
            v->position = s.point;
        else if (G_geometry* g = o->geometry(); g && s.geometry && g->getType() == s.geometry->getType())
            assignGeometry(g, *s.geometry);
    }
}

G_point zirkToWidget(const ZirkTransform& t, const G_point& world)
{
    return G_point((world.x + t.offsetX) * t.zoom, (world.y + t.offsetY) * t.zoom);
}

G_point zirkToWorld(const ZirkTransform& t, const G_point& widget)
{
    return G_point(widget.x / t.zoom - t.offsetX, widget.y / t.zoom - t.offsetY);
}

ZirkTransform zirkInverse(const ZirkTransform& t)
{
    return ZirkTransform{-t.offsetX * t.zoom, -t.offsetY * t.zoom, 1 / t.zoom};
}

int zirkIntersectionNear(const G_curve& a, const G_curve& b, const G_point& widget, const ZirkTransform& t)
{
    for (int which = 0; which < 2; ++which) {
        const G_point x = a.getIntersection(b, which);
        if (x.isValid() && (zirkToWidget(t, x) - widget).squaredLength() <= 25)
            return which;
    }
    return -1;
}

// ------------------------------------------------------------ mark geometry

namespace ZirkMarks {

QList<QLineF> arrowHead(const G_point& tip, const G_point& back, double length)
{
    const G_point d = (back - tip).unit();
    const double base = std::atan2(d.y, d.x);
    QList<QLineF> strokes;
    for (double turn : {0.7, -0.7}) {
        const double a = base + turn;
        strokes.append(QLineF(tip.x, tip.y, tip.x + length * std::cos(a), tip.y + length * std::sin(a)));
    }
    return strokes;
}

AngleMark angle(const G_point& a, const G_point& v, const G_point& c)
{
    AngleMark m;
    m.centre = v;
    m.radius = std::min((a - v).length(), (c - v).length());
    m.start = v + m.radius * (a - v).unit();
    m.end = v + m.radius * (c - v).unit();
    m.middle = v + m.radius * ((m.start + m.end) / 2 - v).unit();
    // The tangent at C' runs along the arc's direction of travel.
    G_point tangent = (m.end - v).perpendicular();
    if (dot(tangent, m.end - m.start) < 0)
        tangent = -tangent;
    m.arrow = arrowHead(m.end, m.end - tangent, 25);
    return m;
}

QList<QLineF> ratio(const G_segment& s1, const G_segment& s2)
{
    QList<QLineF> strokes;
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const G_point p = s1.getPointOnCurve(t);
        const G_point q = s2.getPointOnCurve(t);
        strokes.append(QLineF(p.x, p.y, q.x, q.y));
        strokes.append(arrowHead(q, p, 20));
    }
    return strokes;
}

} // namespace ZirkMarks

// ------------------------------------------------------------ painting

namespace {

bool allShown(const G_refs& refs)
{
    if (refs.isEmpty())
        return false;
    for (const G_ref* r : refs) {
        if (!shown(r))
            return false;
    }
    return true;
}

QPointF qp(const G_point& p)
{
    return QPointF(p.x, p.y);
}

void drawArrow(QPainter& painter, const QList<QLineF>& strokes)
{
    for (const QLineF& l : strokes)
        painter.drawLine(l);
}

// The rectangle around a value object's text, as four strokes.
void markValue(QPainter& painter, G_ref* value)
{
    auto* v = dynamic_cast<G_valueObject*>(value->object);
    if (!v)
        return;
    {
        // Laid out first so that the rectangle has its real size.
        QPixmap one(1, 1);
        QPainter p(&one);
        p.setFont(value->drawstyle->font);
        v->display.calculate(p);
    }
    const QRect r = v->textRect();
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.drawLine(r.bottomRight(), r.bottomLeft());
    painter.drawLine(r.bottomLeft(), r.topLeft());
}

// Draws the whole arc mark of an angle over three points.
void markAngle(QPainter& painter, const G_point& a, const G_point& v, const G_point& c)
{
    const ZirkMarks::AngleMark m = ZirkMarks::angle(a, v, c);
    const double from = std::atan2(m.start.y - v.y, m.start.x - v.x);
    const double to = std::atan2(m.end.y - v.y, m.end.x - v.x);
    const double span = std::remainder(to - from, 2 * M_PI);
    const QRectF square(v.x - m.radius, v.y - m.radius, 2 * m.radius, 2 * m.radius);
    // The painter counts angles anticlockwise; widget y grows downwards.
    painter.drawArc(square, int(std::lround(-from * 180 / M_PI * 16)),
                    int(std::lround(-span * 180 / M_PI * 16)));
    drawArrow(painter, m.arrow);
}

} // namespace

namespace {

bool labelShown(const G_ref* r)
{
    return shown(r) && r->labelVisible && (r->type & (G_POINT | G_CURVE));
}

// Draws refs (already mapped) as a view shows them: filled shapes at the
// bottom, points on top, and the labels over everything so that no fill
// washes them out. Within each layer the members of selection are drawn
// last, in selection order.
void paintRefs(QPainter& painter, const G_paintSettings& settings, const G_refs& refs,
               const G_refs& selection)
{
    auto draw = [&](G_ref* r) { r->object->draw(painter, settings); };
    auto layer = [&](auto inLayer) {
        for (G_ref* r : refs) {
            if (shown(r) && !r->selected && inLayer(r))
                draw(r);
        }
        for (G_ref* r : selection) {
            if (shown(r) && inLayer(r))
                draw(r);
        }
    };
    // Pattern fills gain little from smoothed edges and cost the most to
    // smooth (they would double a full repaint): they are drawn without,
    // outlines, points and labels with.
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    layer([](const G_ref* r) { return (r->type & G_FILLED) != 0; });
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    layer([](const G_ref* r) { return r->type != G_POINT && !(r->type & G_FILLED); });
    layer([](const G_ref* r) { return r->type == G_POINT; });
    for (G_ref* r : refs) {
        if (labelShown(r))
            r->drawLabel(painter);
    }
}

} // namespace

void ZirkDocument::drawChosenMarks(QPainter& painter)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen pen(QColor(255, 255, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const G_refs& chosenVector = mSelection.chosenVector();
    const G_refs& chosenMirror = mSelection.chosenMirror();
    const G_refs& chosenCenter = mSelection.chosenCenter();
    const G_refs& chosenAngle = mSelection.chosenAngle();
    const G_refs& chosenRatio = mSelection.chosenRatio();

    if (chosenVector.count() == 2 && allShown(chosenVector)) {
        const G_point a = chosenVector.at(0)->object->getPoint();
        const G_point b = chosenVector.at(1)->object->getPoint();
        painter.drawLine(qp(a), qp(b));
        drawArrow(painter, ZirkMarks::arrowHead(b, a, 25));
    }
    if (chosenMirror.count() == 1 && allShown(chosenMirror)) {
        if (const G_straight* s = chosenMirror.at(0)->object->getStraightRef()) {
            const G_point d = s->getDirection();
            const G_line whole(s->getNearestPoint(G_point(0, 0)), d);
            const G_point f = whole.getNearestPoint(G_point(0, 0));
            const double reach = 1e5;
            painter.drawLine(qp(f - d * reach), qp(f + d * reach));
        }
    }
    if (chosenCenter.count() == 1 && allShown(chosenCenter)) {
        const G_point c = chosenCenter.at(0)->object->getPoint();
        painter.drawEllipse(qp(c), 6.0, 6.0);
    }
    if (chosenAngle.count() == 1 && allShown(chosenAngle)) {
        markValue(painter, chosenAngle.at(0));
    } else if (chosenAngle.count() == 3 && allShown(chosenAngle)) {
        markAngle(painter, chosenAngle.at(0)->object->getPoint(), chosenAngle.at(1)->object->getPoint(),
                  chosenAngle.at(2)->object->getPoint());
    }
    if (chosenRatio.count() == 1 && allShown(chosenRatio)) {
        markValue(painter, chosenRatio.at(0));
    } else if (chosenRatio.count() == 2 && allShown(chosenRatio)) {
        pen.setWidth(3);
        painter.setPen(pen);
        const QList<QLineF> strokes = ZirkMarks::ratio(chosenRatio.at(0)->object->getSegment(),
                                                       chosenRatio.at(1)->object->getSegment());
        for (const QLineF& l : strokes)
            painter.drawLine(l);
    }
    painter.restore();
}

void ZirkDocument::paint(QPainter& painter, const ZirkTransform& transform, const G_paintSettings& settings)
{
    ZirkMappedToView mapped(allRefs, transform);
    drawChosenMarks(painter);
    paintRefs(painter, settings, allRefs, mSelection.refs());
}

// ------------------------------------------------------------ painting in bands

namespace {

// One thing to draw of a band plan: an object, or the label of one.
struct BandItem
{
    G_ref* ref;
    QRect area;    // where it may draw; null: anywhere
    bool text;     // lays out text and caches it: one thread at a time
    bool straight; // drawn unclipped, see paintBand
};

// What paintRefs draws, in its order: filled shapes, other shapes, points
// (each the unselected in the document's order, then the selection), and
// the labels.
struct BandPlan
{
    std::vector<BandItem> layers[3];
    std::vector<BandItem> labels;
};

// Room around an object's extents for the widest pen it draws with (its
// own, or the selection's border three wider) and the smoothed edge.
int penRoom(const G_ref* r)
{
    return (r->drawstyle ? r->drawstyle->pen.width() : 0) + 16;
}

// Where a mapped object may put pixels: its extents with room for the pen.
// Lines and rays reach past their extents (whether they pass a band is
// asked of them), loci are made of any shape, and a shown value lays its
// text out as it draws: they may draw anywhere.
QRect drawnArea(const G_ref* r)
{
    if (r->type & (G_LINE | G_RAY | G_LOCUS | G_TEXT))
        return QRect();
    const QRect e = r->object->getExtents();
    if (!e.isValid())
        return QRect();
    const int room = penRoom(r);
    return e.adjusted(-room, -room, room, room);
}

BandPlan planBands(const G_refs& refs, const G_refs& selection)
{
    BandPlan plan;
    auto item = [](G_ref* r) {
        return BandItem{r, drawnArea(r), (r->type & G_TEXT) != 0, (r->type & (G_STRAIGHT | G_LOCUS)) != 0};
    };
    auto layerOf = [](const G_ref* r) { return (r->type & G_FILLED) ? 0 : r->type == G_POINT ? 2 : 1; };
    for (G_ref* r : refs) {
        if (shown(r) && !r->selected)
            plan.layers[layerOf(r)].push_back(item(r));
    }
    for (G_ref* r : selection) {
        if (shown(r))
            plan.layers[layerOf(r)].push_back(item(r));
    }
    for (G_ref* r : refs) {
        if (labelShown(r)) {
            // Measured here, once, if the text or font changed.
            const QRect box = r->label.boundingRect().adjusted(-16, -16, 16, 16);
            plan.labels.push_back(BandItem{r, box, true, false});
        }
    }
    return plan;
}

void paintBand(QImage& image, const QRect& band, const BandPlan& plan, const G_paintSettings& settings,
               const std::function<void(QPainter&)>& setUp, QMutex& textLock)
{
    // The band's rows as an image of their own, filled as the whole would be.
    QImage rows(image.scanLine(band.top()), image.width(), band.height(), image.bytesPerLine(),
                image.format());
    rows.fill(settings.background);
    QPainter painter(&image);
    {
        QMutexLocker lock(&textLock);
        setUp(painter);
    }
    // Clipped to the band in device pixels, everything but straight strokes
    // comes out as drawn whole: the toolkit starts a clipped straight stroke
    // at the clip's edge, a fraction off its unclipped pixels. Straight
    // objects are drawn unclipped, when they pass the band.
    const QTransform placed = painter.transform();
    painter.resetTransform();
    painter.setClipRect(band);
    painter.setTransform(placed);
    G_directPainter direct(painter, image, band);
    auto meets = [&band](const BandItem& it) {
        if (!it.area.isNull())
            return it.area.intersects(band);
        if (it.straight && !(it.ref->type & G_LOCUS)) {
            const int room = penRoom(it.ref);
            return it.ref->object->inRect(band.adjusted(-room, -room, room, room));
        }
        return true;
    };
    auto run = [&](const std::vector<BandItem>& items) {
        for (const BandItem& it : items) {
            if (!meets(it))
                continue;
            if (it.text) {
                QMutexLocker lock(&textLock);
                it.ref->object->draw(painter, settings);
            } else if (it.straight) {
                painter.setClipping(false);
                it.ref->object->draw(painter, settings);
                painter.setClipping(true);
            } else {
                it.ref->object->draw(painter, settings);
            }
        }
    };
    // As paintRefs: pattern fills without smoothing.
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    run(plan.layers[0]);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    run(plan.layers[1]);
    run(plan.layers[2]);
    for (const BandItem& it : plan.labels) {
        if (meets(it)) {
            QMutexLocker lock(&textLock);
            it.ref->drawLabel(painter);
        }
    }
}

} // namespace

int ZirkBandPainter::poolBands()
{
    return std::max(1, QThreadPool::globalInstance()->maxThreadCount());
}

void ZirkBandPainter::paint(QPaintDevice& target, ZirkDocument& doc, const ZirkTransform& transform,
                            const G_paintSettings& settings, const std::function<void(QPainter&)>& setUp,
                            int bands)
{
    const int type = target.devType();
    const QPaintEngine* engine = target.paintEngine();
    const bool raster = (type == QInternal::Pixmap || type == QInternal::Image) && engine
        && engine->type() == QPaintEngine::Raster;
    // The marks lay text out with pixmaps of their own; blinking colours
    // change while a picture is drawn, which would show at band edges.
    const bool plain = !raster || bands < 1 || doc.selection().hasChosen()
        || settings.background.alpha() != 255
        || (settings.selectDisplay == G_paintSettings::BlinkingSelect && !doc.selection().isEmpty());
    if (plain) {
        if (type == QInternal::Pixmap)
            static_cast<QPixmap&>(target).fill(settings.background);
        else if (type == QInternal::Image)
            static_cast<QImage&>(target).fill(settings.background);
        QPainter painter(&target);
        if (type != QInternal::Pixmap && type != QInternal::Image) {
            painter.fillRect(QRect(0, 0, target.width(), target.height()), settings.background);
        }
        setUp(painter);
        doc.paint(painter, transform, settings);
        return;
    }

    const QSize size(target.width(), target.height());
    const QImage::Format format = type == QInternal::Image ? static_cast<QImage&>(target).format()
                                                           : static_cast<QPixmap&>(target).toImage().format();
    bands = std::min(bands, std::max(1, size.height()));
    mImages.resize(size_t(bands));
    for (QImage& image : mImages) {
        if (image.size() != size || image.format() != format)
            image = QImage(size, format);
    }
    std::vector<QRect> rects;
    for (int k = 0; k < bands; ++k) {
        const int top = size.height() * k / bands;
        const int bottom = size.height() * (k + 1) / bands;
        rects.emplace_back(0, top, size.width(), bottom - top);
    }

    {
        ZirkMappedToView mapped(doc.allRefs, transform);
        const BandPlan plan = planBands(doc.allRefs, doc.selection().refs());
        // On the pool's own threads the toolkit fills large areas in place
        // rather than handing them to the pool again.
        QThreadPool* pool = QThreadPool::globalInstance();
        QMutex textLock;
        QSemaphore done;
        for (int k = 0; k < bands; ++k) {
            pool->start([&, k] {
                paintBand(mImages[size_t(k)], rects[size_t(k)], plan, settings, setUp, textLock);
                done.release();
            });
        }
        done.acquire(bands);
    }

    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int k = 0; k < bands; ++k)
        painter.drawImage(rects[size_t(k)].topLeft(), mImages[size_t(k)], rects[size_t(k)]);
}

bool ZirkDocument::paintOnTop(QPainter& painter, const ZirkTransform& transform,
                              const G_paintSettings& settings, G_ref* added)
{
    if (!added || allRefs.isEmpty() || allRefs.last() != added || added->type != G_POINT || !shown(added))
        return false;
    if (added->selected && (mSelection.refs().isEmpty() || mSelection.refs().last() != added))
        return false;
    // Labels are drawn over every point: one over the new point would
    // cover it in the whole picture.
    G_refs mapped{added};
    for (G_ref* r : allRefs) {
        if (r != added && labelShown(r))
            mapped.appendPlain(r);
    }
    ZirkMappedToView inView(mapped, transform);
    const QRect spot = added->object->getExtents().adjusted(-4, -4, 4, 4);
    for (G_ref* r : mapped) {
        if (r != added && r->label.boundingRect().intersects(spot))
            return false;
    }
    added->object->draw(painter, settings);
    if (labelShown(added))
        added->drawLabel(painter);
    return true;
}

void ZirkDocument::paintExcept(QPainter& painter, const ZirkTransform& transform,
                               const G_paintSettings& settings, const G_refs& moving)
{
    QSet<const G_ref*> skip;
    skip.reserve(moving.count());
    for (const G_ref* r : moving)
        skip.insert(r);
    G_refs rest, selection;
    for (G_ref* r : allRefs) {
        if (!skip.contains(r))
            rest.appendPlain(r);
    }
    for (G_ref* r : mSelection.refs()) {
        if (!skip.contains(r))
            selection.appendPlain(r);
    }
    ZirkMappedToView mapped(rest, transform);
    paintRefs(painter, settings, rest, selection);
}

QRect ZirkDocument::paintOnly(QPainter& painter, const ZirkTransform& transform,
                              const G_paintSettings& settings, const G_refs& moving)
{
    G_refs selection;
    if (!mSelection.refs().isEmpty()) {
        QSet<const G_ref*> inMoving;
        inMoving.reserve(moving.count());
        for (const G_ref* r : moving)
            inMoving.insert(r);
        for (G_ref* r : mSelection.refs()) {
            if (inMoving.contains(r))
                selection.appendPlain(r);
        }
    }
    // The marks may hang on objects outside the moving set.
    ZirkMappedToView mapped(moving, transform);
    G_refs chosen;
    for (const G_refs* list :
         {&mSelection.chosenVector(), &mSelection.chosenMirror(), &mSelection.chosenCenter(),
          &mSelection.chosenAngle(), &mSelection.chosenRatio()}) {
        for (G_ref* r : *list) {
            if (!moving.contains(r) && !chosen.contains(r))
                chosen.appendPlain(r);
        }
    }
    {
        ZirkMappedToView marks(chosen, transform);
        drawChosenMarks(painter);
    }
    paintRefs(painter, settings, moving, selection);

    // Where that drew. Straight lines and rays reach past any rectangle
    // their extents give, and the marks hang on anything: then everywhere.
    const QRect everywhere = painter.window();
    bool marks = false;
    for (const G_refs* list :
         {&mSelection.chosenVector(), &mSelection.chosenMirror(), &mSelection.chosenCenter(),
          &mSelection.chosenAngle(), &mSelection.chosenRatio()})
        marks = marks || !list->isEmpty();
    if (marks)
        return everywhere;
    QRect area;
    for (const G_ref* r : moving) {
        if (!shown(r))
            continue;
        if (r->type & (G_LINE | G_RAY))
            return everywhere;
        area = area.united(r->object->getExtents());
        if (labelShown(r))
            area = area.united(r->label.boundingRect());
    }
    // Room for the widest pen and the selection's border around it.
    return area.isNull() ? area : area.adjusted(-16, -16, 16, 16);
}

void ZirkDocument::printDraw(QPainter& painter, const ZirkTransform& transform)
{
    // Nothing is drawn selected here, so no highlight needs the user's settings.
    const G_paintSettings plain;
    {
        ZirkMappedToView mapped(allRefs, transform);
        auto pass = [&](auto inPass) {
            for (G_ref* r : allRefs) {
                if (shown(r) && inPass(r)) {
                    const bool was = r->selected;
                    r->selected = false;
                    r->object->draw(painter, plain);
                    r->selected = was;
                }
            }
        };
        pass([](const G_ref* r) { return (r->type & G_FILLED) != 0; });
        pass([](const G_ref* r) { return r->type != G_POINT && !(r->type & G_FILLED); });
        pass([](const G_ref* r) { return r->type == G_POINT; });
        // Labels last, so that no fill washes them out.
        for (G_ref* r : allRefs) {
            if (labelShown(r)) {
                const bool was = r->selected;
                r->selected = false;
                r->drawLabel(painter);
                r->selected = was;
            }
        }
    }
    // Traces shown in a view go with it, over the drawing as on the screen.
    zirkDrawTraces(this, painter, transform);
    // A printer lays every formula out again in its own metrics; bring the
    // screen layout back.
    if (painter.device() && painter.device()->devType() == QInternal::Printer) {
        for (G_ref* r : allRefs) {
            if (r->deleted || !r->object)
                continue;
            r->label.measure();
            if (auto* v = dynamic_cast<G_valueObject*>(r->object))
                v->measure(true);
        }
    }
}
