#pragma once

#include "document/zirkdocument.h"
#include "graph/g_refs.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QSize>

class G_ref;
class QPainter;

// The traces of one view: which objects leave a trace, and the picture of
// where they have been, in the view's widget pixels. Each stamp draws the
// traced objects where they are now, in their own colours; the picture is
// shown faded (opacity) over the drawing. The picture belongs to one
// transform: a stamp under another transform (a zoom or a pan) starts it
// afresh, while resizing keeps what is drawn. It is view state: nothing of it
// is saved with the sketch.
class ZirkTraceLayer
{
public:
    static constexpr double opacity = 0.4;

    explicit ZirkTraceLayer(const ZirkDocument* doc);
    ~ZirkTraceLayer();
    ZirkTraceLayer(const ZirkTraceLayer&) = delete;
    ZirkTraceLayer& operator=(const ZirkTraceLayer&) = delete;

    const ZirkDocument* document() const { return mDoc; }
    // Points and curves (segments, rays, lines, circles, arcs, polygons and
    // loci) can leave a trace.
    static bool traceable(const G_ref* ref);
    bool isTraced(const G_ref* ref) const { return mTraced.contains(const_cast<G_ref*>(ref)); }
    // Every traceable one of refs starts or stops leaving a trace; what was
    // drawn stays.
    void setTraced(const G_refs& refs, bool on);
    bool anyTraced() const { return !mTraced.isEmpty(); }

    // The size of the picture in pixels; what is drawn keeps its place.
    void resize(const QSize& size);
    // Under another transform the picture starts afresh.
    void setTransform(const ZirkTransform& transform);
    ZirkTransform transform() const { return mTransform; }
    // Draws every traced object that is shown, where it is now, through
    // transform (see setTransform).
    void stamp(const ZirkTransform& transform);
    // Empties the picture (the traced objects stay traced).
    void clear();
    bool isEmpty() const { return !mStamped; }
    // The picture at full strength (transparent where nothing was drawn).
    const QImage& image() const { return mImage; }
    // The picture faded as it is shown, onto a painter that draws the
    // document through target (any transform: the picture is scaled and
    // moved to match).
    void drawFaded(QPainter& painter, const ZirkTransform& target) const;

private:
    // Points farther apart than this between stamps are not joined.
    static constexpr double maxJoin = 40;
    void joinPoint(QPainter& painter, G_ref* point);

    const ZirkDocument* mDoc;
    QList<G_ref*> mTraced;
    QImage mImage;
    ZirkTransform mTransform;
    bool mStamped = false;
    QHash<const G_ref*, QPointF> mLastPoints; // widget positions at the last stamp
};

// View > Trace acts on something: a point or curve is selected.
bool zirkCanTrace(const ZirkDocument* doc);

// Draws the traces shown for doc onto a painter drawing it through
// transform (printing and export): those of the layer under the same
// transform, else of the first one with any. Nothing without traces.
void zirkDrawTraces(const ZirkDocument* doc, QPainter& painter, const ZirkTransform& transform);
