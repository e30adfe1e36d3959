/*
 * Keeps the trace pictures of the views. Each ZirkTraceLayer adds itself to a static list when
 * built and leaves it when destroyed, so zirkDrawTraces can find the layers of a document for
 * printing and export. A view marks objects with setTraced, sizes the picture with resize and
 * calls stamp with its current transform. stamp first calls setTransform, which empties the
 * picture when the transform differs, then paints each shown traced object into the image and
 * joins each point's successive positions with round-capped lines. drawFaded scales the picture
 * from the transform it was stamped under to any target and paints it at opacity.
 */
#include "document/zirktrace.h"

#include "document/zirkpainting.h"
#include "geometry/paint.h"
#include "geometry/drawstyle.h"
#include "graph/g_object.h"
#include "graph/g_ref.h"
#include "graph/g_types.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>

namespace {

// A function-local static, built on first use, so a layer created at any time finds the list.
QList<ZirkTraceLayer*>& layers()
{
    static QList<ZirkTraceLayer*> list;
    return list;
}

bool sameTransform(const ZirkTransform& a, const ZirkTransform& b)
{
    // Exact double comparison: any pan or zoom difference at all counts as another transform and
    // clears the picture.
    return a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.zoom == b.zoom;
}

} // namespace

ZirkTraceLayer::ZirkTraceLayer(const ZirkDocument* doc) : mDoc(doc)
{
    layers().append(this);
}

ZirkTraceLayer::~ZirkTraceLayer()
{
    layers().removeAll(this);
}

bool ZirkTraceLayer::traceable(const G_ref* ref)
{
    // Null, deleted and objectless refs never trace; the type mask accepts points, curves,
    // polygons and loci.
    return ref && !ref->deleted && ref->object && (ref->type & (G_POINT | G_CURVE | G_POLYGON | G_LOCUS));
}

void ZirkTraceLayer::setTraced(const G_refs& refs, bool on)
{
    for (G_ref* r : refs) {
        if (!traceable(r))
            continue;
        if (!on) {
            // The remembered position goes too, so tracing the object again later starts a new
            // trail rather than joining to an old place.
            mTraced.removeAll(r);
            mLastPoints.remove(r);
        } else if (!mTraced.contains(r))
            mTraced.append(r);
    }
}

void ZirkTraceLayer::resize(const QSize& size)
{
    // The same size keeps the picture as it is.
    if (size == mImage.size())
        return;
    QImage image;
    if (!size.isEmpty()) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Only a stamped picture is copied. Source composition replaces the transparent pixels
        // exactly, alpha included. The old picture keeps its top-left corner, so growing adds
        // transparent space to the right and below, and shrinking crops.
        if (mStamped) {
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, mImage);
        }
    }
    mImage = image;
    // An empty size leaves a null image that holds nothing, so the picture counts as unstamped.
    mStamped = mStamped && !mImage.isNull();
}

void ZirkTraceLayer::setTransform(const ZirkTransform& transform)
{
    if (sameTransform(transform, mTransform))
        return;
    mTransform = transform;
    // Pixels drawn under the old transform would land in the wrong places under the new one.
    clear();
}

void ZirkTraceLayer::clear()
{
    mLastPoints.clear();
    // An unstamped picture is already transparent, so it is filled only when something was drawn.
    if (mStamped)
        mImage.fill(Qt::transparent);
    mStamped = false;
}

void ZirkTraceLayer::stamp(const ZirkTransform& transform)
{
    // The transform is set first, so a changed transform empties the picture before anything new
    // is drawn on it.
    setTransform(transform);
    if (mImage.isNull() || mTraced.isEmpty())
        return;
    G_refs shown;
    for (G_ref* r : mTraced) {
        // Hidden, deleted and undefined objects leave no mark on this stamp but stay traced.
        if (r->exists && r->visible && !r->deleted && r->object)
            shown.appendPlain(r);
    }
    if (shown.isEmpty())
        return;
    // Drawn as the view draws, but never highlighted.
    const G_paintSettings plain;
    QPainter painter(&mImage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0.5, 0.5);
    ZirkMappedToView mapped(shown, transform);
    for (G_ref* r : shown) {
        // The selection flag is cleared only around the draw, so a selected object's trace never
        // shows the highlight; the flag is put back at once.
        const bool was = r->selected;
        r->selected = false;
        r->object->draw(painter, plain);
        r->selected = was;
        // Only refs whose type is exactly G_POINT are joined to their last place.
        if (r->type == G_POINT)
            joinPoint(painter, r);
    }
    mStamped = true;
}

void ZirkTraceLayer::joinPoint(QPainter& painter, G_ref* point)
{
    const G_point now = point->object->getPoint();
    const QPointF at(now.x, now.y);
    auto last = mLastPoints.find(point);
    // A point that moved a little since the last stamp leaves an unbroken
    // trail however few frames the machine manages; a jump (an undo, a
    // point that was undefined) leaves two separate marks.
    if (last != mLastPoints.end() && QLineF(*last, at).length() <= maxJoin && point->drawstyle) {
        const G_drawstyle& style = *point->drawstyle;
        // Point styles 1 to 3 give radii 2 to 4, so pens 4 to 8 pixels wide; any other style gives
        // width 0, which Qt draws as a one-pixel cosmetic pen.
        const int radius = style.pointStyle >= 1 && style.pointStyle <= 3 ? style.pointStyle + 1 : 0;
        painter.setPen(QPen(style.pen.color(), 2 * radius, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(*last, at);
    }
    // An undefined point forgets its last place, so when it is defined again it is not joined
    // across the gap.
    if (now.isValid())
        mLastPoints[point] = at;
    else
        mLastPoints.remove(point);
}

void ZirkTraceLayer::drawFaded(QPainter& painter, const ZirkTransform& target) const
{
    // Nothing drawn yet, or a zoom that is not positive (zero, negative or NaN), which the scale
    // below would divide by.
    if (!mStamped || !(mTransform.zoom > 0))
        return;
    // A pixel of the picture at x stands for the document at x / zoom -
    // offset; the target puts that at (document + offset) * zoom.
    const double scale = target.zoom / mTransform.zoom;
    // For example, stamped at zoom 2 with offset (0, 0) and drawn at zoom 4 with offset (10, 0):
    // scale is 2 and the picture's left edge lands at (10 - 0) * 4 = 40.
    const QRectF place((target.offsetX - mTransform.offsetX) * target.zoom,
                       (target.offsetY - mTransform.offsetY) * target.zoom, mImage.width() * scale,
                       mImage.height() * scale);
    // Faded into the picture itself, so that every output (SVG included)
    // shows it as the screen does.
    QImage faded = mImage;
    {
        QPainter p(&faded);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // DestinationIn keeps each pixel scaled by the fill's alpha, here int(255 * 0.4) = 102, so
        // transparent pixels stay transparent.
        p.fillRect(faded.rect(), QColor(0, 0, 0, int(255 * opacity)));
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, faded);
    painter.restore();
}

void zirkDrawTraces(const ZirkDocument* doc, QPainter& painter, const ZirkTransform& transform)
{
    // A layer of doc under the same transform wins at once; otherwise the first layer of doc that
    // has anything drawn is used.
    const ZirkTraceLayer* chosen = nullptr;
    for (const ZirkTraceLayer* l : layers()) {
        if (l->document() != doc || l->isEmpty())
            continue;
        if (sameTransform(l->transform(), transform)) {
            chosen = l;
            break;
        }
        if (!chosen)
            chosen = l;
    }
    if (chosen)
        chosen->drawFaded(painter, transform);
}

bool zirkCanTrace(const ZirkDocument* doc)
{
    // False for a null document or when no selected ref is traceable.
    return doc
        && std::any_of(doc->selection().refs().begin(), doc->selection().refs().end(),
                       &ZirkTraceLayer::traceable);
}
