/*
 * RecordingDevice hands QPainter a RecordingEngine. Each draw override of the engine turns a
 * primitive into a PaintCall, stamps it with the pen, brush and transform last delivered through
 * updateState, and appends it to a public vector. The device reports fixed metrics (size, 96 dpi,
 * 32-bit depth), so a QPainter can begin on it with no window or screen. Tests paint, then read
 * calls().
 */
#pragma once

// A paint device that records what shapes hand to the painter, so that tests
// can check coordinates, pens and brushes exactly instead of pixels.
#include <QBrush>
#include <QLine>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <QTransform>

#include <vector>

// One recorded primitive, together with the painter state in force when it was drawn.
struct PaintCall
{
    QString what;     // "line", "ellipse", "polyline", "polygon", "path"
    QPolygonF points; // line ends, polyline/polygon points, path elements
    QRectF rect;      // ellipse rect or the path's bounds
    QPen pen;
    QBrush brush;
    QTransform transform;
};

class RecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from falling back to its own emulation, which would
    // change which overrides get called.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }

    // Returning true lets QPainter::begin and end succeed on this device.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // QPainter reports only the state that changed, flagged by Dirty bits. Only the pen, brush and
    // transform are kept, so clip or font changes go unrecorded.
    void updateState(const QPaintEngineState& s) override
    {
        if (s.state() & DirtyPen)
            pen = s.pen();
        if (s.state() & DirtyBrush)
            brush = s.brush();
        if (s.state() & DirtyTransform)
            transform = s.transform();
    }
    // QPaintEngine requires this override, and pixmaps are not recorded.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    Type type() const override { return QPaintEngine::User; }

    // Integer lines are widened to QPointF so all calls store the same point type.
    void drawLines(const QLine* lines, int n) override
    {
        for (int i = 0; i < n; ++i)
            add("line", QPolygonF() << QPointF(lines[i].p1()) << QPointF(lines[i].p2()), QRectF());
    }
    void drawLines(const QLineF* lines, int n) override
    {
        for (int i = 0; i < n; ++i)
            add("line", QPolygonF() << lines[i].p1() << lines[i].p2(), QRectF());
    }
    void drawEllipse(const QRect& r) override { add("ellipse", QPolygonF(), QRectF(r)); }
    void drawEllipse(const QRectF& r) override { add("ellipse", QPolygonF(), r); }
    // Only PolylineMode is told apart. Every other mode is stored as "polygon", so the fill rule
    // is not recorded.
    void drawPolygon(const QPoint* pts, int n, PolygonDrawMode mode) override
    {
        QPolygonF poly;
        for (int i = 0; i < n; ++i)
            poly << QPointF(pts[i]);
        add(mode == PolylineMode ? "polyline" : "polygon", poly, QRectF());
    }
    void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override
    {
        QPolygonF poly;
        for (int i = 0; i < n; ++i)
            poly << pts[i];
        add(mode == PolylineMode ? "polyline" : "polygon", poly, QRectF());
    }
    // Only element coordinates are kept, not element types, so curve control points appear as
    // plain points.
    void drawPath(const QPainterPath& path) override
    {
        QPolygonF poly;
        for (int i = 0; i < path.elementCount(); ++i)
            poly << QPointF(path.elementAt(i).x, path.elementAt(i).y);
        add("path", poly, path.boundingRect());
    }

    std::vector<PaintCall> calls;

private:
    // Each call is stamped with a copy of the current pen, brush and transform.
    void add(const char* what, const QPolygonF& pts, const QRectF& rect)
    {
        calls.push_back({QString::fromLatin1(what), pts, rect, pen, brush, transform});
    }
    QPen pen;
    QBrush brush;
    QTransform transform;
};

class RecordingDevice : public QPaintDevice
{
public:
    // The default size is 1600×1200, and the device type defaults to QInternal::CustomRaster.
    explicit RecordingDevice(int type = QInternal::CustomRaster, int w = 1600, int h = 1200)
        : type(type), w(w), h(h)
    {
    }
    ~RecordingDevice() override = default;
    // paintEngine is const but must return a non-const engine, which is why the engine member is
    // mutable.
    QPaintEngine* paintEngine() const override { return &engine; }
    int devType() const override { return type; }
    const std::vector<PaintCall>& calls() const { return engine.calls; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return w;
        case PdmHeight:
            return h;
        case PdmWidthMM:
            // At 96 dpi a pixel is 25.4/96 mm, so w·254/960. Integer division turns 1600 into 423.
            return w * 254 / 960;
        case PdmHeightMM:
            return h * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Scaled ratios are expected multiplied by Qt's fixed scale factor, so a ratio of 1
            // reports that factor.
            return int(devicePixelRatioFScale());
        default:
            // Any other metric reads as 0.
            return 0;
        }
    }

private:
    int type, w, h;
    mutable RecordingEngine engine;
};
