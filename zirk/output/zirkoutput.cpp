#include "output/zirkoutput.h"

#include "graph/g_object.h"
#include "graph/g_ref.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Messages reach the user through the window (or zirk-cli) and are
// translated in its context.
QString writeError(const QString& fileName, const QString& reason)
{
    return QCoreApplication::translate("ZirkWindow", "Could not write %1: %2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

// Writes a file through a temporary one, so a failed write never leaves half
// a file (or destroys the one that was there). write fills the device and
// returns why it could not, or an empty reason when it did.
bool saveThrough(const QString& fileName, QString* error, const std::function<QString(QIODevice*)>& write)
{
    QSaveFile file(fileName);
    QString reason;
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else {
        reason = write(&file);
        // What is still buffered goes out here: commit() would not notice a
        // full disk refusing it.
        if (reason.isEmpty() && !file.flush())
            reason = file.errorString();
        if (!reason.isEmpty())
            file.cancelWriting();
        else if (!file.commit())
            reason = file.errorString();
    }
    if (reason.isEmpty())
        return true;
    if (error)
        *error = writeError(fileName, reason);
    return false;
}

QString notConverted()
{
    return QCoreApplication::translate("ZirkWindow", "the drawing could not be converted");
}

// The title an SVG or PDF carries: the document's file name, or the output's
// base name for a document never saved.
QString drawingTitle(const ZirkDocument& doc, const QString& fileName)
{
    return doc.fileName().isEmpty() ? QFileInfo(fileName).completeBaseName()
                                    : QFileInfo(doc.fileName()).fileName();
}

// The whole page in the background colour, then the drawing, clipped to it.
void drawPicture(QPainter& painter, ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                 const QColor& background, const ZirkGridShown& backdrop)
{
    const QRect r(QPoint(0, 0), size);
    painter.fillRect(r, background);
    painter.setClipRect(r);
    zirkPaintGrid(painter, transform, QRectF(r), backdrop);
    doc.printDraw(painter, transform);
}

} // namespace

QRect zirkPrintTarget(const QRect& viewport, int width, int height, int dpiX, int dpiY)
{
    QRect t(0, 0, width, height);
    t.setWidth(dpiX * width / 96);
    t.setHeight(dpiY * height / 96);
    // A view larger than the printable area shrinks, in proportion, until it
    // fits: a printout that cuts the drawing off helps nobody.
    if (t.width() > viewport.width() || t.height() > viewport.height()) {
        const double s =
            std::min(double(viewport.width()) / t.width(), double(viewport.height()) / t.height());
        t.setWidth(std::clamp(int(std::lround(t.width() * s)), 1, std::max(1, viewport.width())));
        t.setHeight(std::clamp(int(std::lround(t.height() * s)), 1, std::max(1, viewport.height())));
    }
    t.translate((viewport.left() + viewport.right()) / 2 - (t.left() + t.right()) / 2,
                (viewport.top() + viewport.bottom()) / 2 - (t.top() + t.bottom()) / 2);
    return t;
}

ZirkTransform zirkFitTransform(const QRect& worldBounds, const QSize& size)
{
    ZirkTransform t;
    if (worldBounds.isEmpty() || size.isEmpty())
        return t;
    const double w = worldBounds.width();
    const double h = worldBounds.height();
    t.zoom = std::min(size.height() / (h * 1.05), size.width() / (w * 1.05));
    const QPointF centre = QRectF(worldBounds).center();
    t.offsetX = (size.width() / 2) / t.zoom - centre.x();
    t.offsetY = (size.height() / 2) / t.zoom - centre.y();
    return t;
}

QSize zirkNaturalSize(const QRect& worldBounds)
{
    if (worldBounds.isEmpty())
        return QSize(400, 300);
    const int w = int(std::ceil(worldBounds.width() * 1.05));
    const int h = int(std::ceil(worldBounds.height() * 1.05));
    return QSize(std::max(w, 16), std::max(h, 16));
}

namespace {

// Something drawn at a fixed size in pixels next to a point of the drawing:
// a label, or the text of a measurement or calculation. It reaches from
// anchor * zoom by before.x(), before.y() to the left and top and by
// after.x(), after.y() to the right and bottom.
struct TextItem
{
    QPointF anchor;
    QPointF before;
    QPointF after;
};

bool shown(const G_ref* r)
{
    return r->exists && r->visible && !r->deleted && r->object;
}

// The rectangle of the geometry (which scales with the zoom) and the texts
// (which do not).
QRectF drawingParts(ZirkDocument& doc, QList<TextItem>* texts)
{
    QRectF geometry;
    for (G_ref* r : doc.allRefs) {
        if (!shown(r))
            continue;
        if (r->type & G_TEXT) {
            const QRect e = r->object->getExtents();
            if (!e.isEmpty())
                texts->append({QPointF(e.topLeft()), QPointF(0, 0), QPointF(e.width(), e.height())});
            continue;
        }
        const QRect e = r->object->getExtents();
        if (!e.isNull())
            geometry = geometry.united(QRectF(e));
        if (r->labelVisible && (r->type & (G_POINT | G_CURVE))) {
            const G_point a = r->label.anchor();
            const QRect l = r->label.boundingRect();
            if (std::abs(a.x) < 1e37 && std::abs(a.y) < 1e37 && !l.isEmpty())
                texts->append({QPointF(a.x, a.y), QPointF(a.x - l.left(), a.y - l.top()),
                               QPointF(l.left() + l.width() - a.x, l.top() + l.height() - a.y)});
        }
    }
    if (geometry.isEmpty()) {
        // Only texts: their anchors span the drawing.
        for (const TextItem& t : *texts)
            geometry = geometry.united(QRectF(t.anchor, QSizeF(1, 1)));
    }
    return geometry;
}

// How far the texts reach beyond the geometry's rectangle at zoom, in pixels.
QMarginsF overhang(const QRectF& geometry, const QList<TextItem>& texts, double zoom)
{
    QMarginsF m;
    for (const TextItem& t : texts) {
        m.setLeft(std::max(m.left(), (geometry.left() - t.anchor.x()) * zoom + t.before.x()));
        m.setTop(std::max(m.top(), (geometry.top() - t.anchor.y()) * zoom + t.before.y()));
        m.setRight(std::max(m.right(), (t.anchor.x() - geometry.right()) * zoom + t.after.x()));
        m.setBottom(std::max(m.bottom(), (t.anchor.y() - geometry.bottom()) * zoom + t.after.y()));
    }
    return m;
}

QRect outer(const QRectF& r)
{
    return QRect(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                 QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1));
}

} // namespace

ZirkTransform zirkFitDrawing(ZirkDocument& doc, const QSize& size)
{
    QList<TextItem> texts;
    const QRectF geometry = drawingParts(doc, &texts);
    if (geometry.isEmpty() || size.isEmpty())
        return ZirkTransform();
    // The room the texts need depends on the zoom, which depends on the room
    // left: a few rounds settle it (the margins only grow as the zoom falls).
    ZirkTransform t = zirkFitTransform(outer(geometry), size);
    for (int round = 0; round < 4; ++round) {
        QMarginsF m = overhang(geometry, texts, t.zoom);
        // Texts wider than the picture cannot fit whatever the zoom; then the
        // figure keeps at least half the picture and the texts are cut.
        auto cap = [](double a, double b, int room) {
            const double scale = a + b > room / 2.0 ? room / 2.0 / (a + b) : 1.0;
            return std::pair<double, double>(a * scale, b * scale);
        };
        const auto [l, r] = cap(m.left(), m.right(), size.width());
        const auto [tp, bt] = cap(m.top(), m.bottom(), size.height());
        m = QMarginsF(l, tp, r, bt);
        const QSize inner(std::max(1, size.width() - int(std::ceil(m.left() + m.right()))),
                          std::max(1, size.height() - int(std::ceil(m.top() + m.bottom()))));
        t = zirkFitTransform(outer(geometry), inner);
        // The geometry goes in the part of the picture the texts leave free.
        t.offsetX += std::ceil(m.left()) / t.zoom;
        t.offsetY += std::ceil(m.top()) / t.zoom;
    }
    return t;
}

QSize zirkDrawingSize(ZirkDocument& doc)
{
    QList<TextItem> texts;
    const QRectF geometry = drawingParts(doc, &texts);
    const QSize natural = zirkNaturalSize(outer(geometry));
    if (geometry.isEmpty())
        return natural;
    const QMarginsF m = overhang(geometry, texts, 1.0);
    return natural + QSize(int(std::ceil(m.left() + m.right())), int(std::ceil(m.top() + m.bottom())));
}

QImage zirkRenderImage(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                       const QColor& background, const ZirkGridShown& backdrop)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    drawPicture(painter, doc, transform, size, background, backdrop);
    return image;
}

QImage zirkRenderHighQuality(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                             const QColor& background, const std::function<void(int)>& progress,
                             const ZirkGridShown& backdrop)
{
    const QSize out(4 * ((size.width() + 3) / 4), 4 * ((size.height() + 3) / 4));
    QImage result(out, QImage::Format_RGB32);
    QImage pass(out, QImage::Format_RGB32);
    if (result.isNull() || pass.isNull())
        return QImage();
    // Sixteen samples per pixel: the plain picture drawn sixteen times, each
    // time moved by a quarter pixel more, and averaged. Every line keeps the
    // width and every text the shape it has in the plain picture (drawing
    // at four times the size would thin the lines whose width is given in
    // device pixels and lay the texts out again at another size); only the
    // edges come out smooth.
    const qsizetype pixels = qsizetype(out.width()) * out.height();
    std::vector<quint16> sum(size_t(pixels) * 3, 0);
    const QRect whole(QPoint(0, 0), out);
    int done = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            pass.fill(background);
            {
                QPainter painter(&pass);
                painter.setClipRect(whole);
                painter.translate((i - 1.5) / 4.0, (j - 1.5) / 4.0);
                zirkPaintGrid(painter, transform, QRectF(whole), backdrop);
                doc.printDraw(painter, transform);
            }
            quint16* s = sum.data();
            for (int y = 0; y < out.height(); ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(pass.constScanLine(y));
                for (int x = 0; x < out.width(); ++x, s += 3) {
                    s[0] += quint16(qRed(line[x]));
                    s[1] += quint16(qGreen(line[x]));
                    s[2] += quint16(qBlue(line[x]));
                }
            }
            if (progress)
                progress(++done);
        }
    }
    const quint16* s = sum.data();
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < out.width(); ++x, s += 3)
            line[x] = qRgb((s[0] + 8) / 16, (s[1] + 8) / 16, (s[2] + 8) / 16);
    }
    return result;
}

QStringList zirkPictureFormats()
{
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    const QStringList common = {QStringLiteral("png"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                QStringLiteral("webp")};
    const QStringList unwanted = {QStringLiteral("cur"), QStringLiteral("ico"), QStringLiteral("xbm"),
                                  QStringLiteral("xpm"), QStringLiteral("jpg"), QStringLiteral("tif")};
    QStringList formats;
    for (const QString& f : common) {
        if (writable.contains(f.toLatin1()))
            formats.append(f);
    }
    for (const QByteArray& f : writable) {
        const QString name = QString::fromLatin1(f).toLower();
        if (!formats.contains(name) && !unwanted.contains(name))
            formats.append(name);
    }
    // Without a jpeg entry (only a jpg one), jpg stands in for it.
    if (!formats.contains(QStringLiteral("jpeg")) && writable.contains("jpg"))
        formats.insert(std::min<qsizetype>(1, formats.size()), QStringLiteral("jpg"));
    return formats;
}

bool zirkSaveImage(const QImage& image, const QString& fileName, const QString& format, QString* error)
{
    QByteArray fmt = format.toLatin1().toLower();
    if (fmt.isEmpty())
        fmt = zirkOutputKind(fileName).toLatin1();
    if (fmt.isEmpty() || !QImageWriter::supportedImageFormats().contains(fmt)) {
        if (error)
            *error =
                writeError(fileName, QCoreApplication::translate("ZirkWindow", "unknown picture format"));
        return false;
    }
    if (image.isNull()) {
        if (error)
            *error =
                writeError(fileName, QCoreApplication::translate("ZirkWindow", "the picture is too large"));
        return false;
    }
    return saveThrough(fileName, error, [&](QIODevice* device) {
        QImageWriter writer(device, fmt);
        return writer.write(image) ? QString() : writer.errorString();
    });
}

bool zirkWriteSvg(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                  const QColor& background, QIODevice* device, const QString& title,
                  const ZirkGridShown& backdrop)
{
    QSvgGenerator svg;
    svg.setOutputDevice(device);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(96);
    svg.setTitle(title);
    svg.setDescription(QStringLiteral("Drawn by ZIRK"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    drawPicture(painter, doc, transform, size, background, backdrop);
    return painter.end();
}

bool zirkSaveSvg(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                 const QColor& background, const QString& fileName, QString* error,
                 const ZirkGridShown& backdrop)
{
    return saveThrough(fileName, error, [&](QIODevice* device) {
        return zirkWriteSvg(doc, transform, size, background, device, drawingTitle(doc, fileName), backdrop)
            ? QString()
            : notConverted();
    });
}

bool zirkSavePdf(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                 const QColor& background, const QString& fileName, QString* error,
                 const ZirkGridShown& backdrop)
{
    return saveThrough(fileName, error, [&](QIODevice* device) {
        QPdfWriter pdf(device);
        pdf.setCreator(QStringLiteral("ZIRK"));
        pdf.setTitle(drawingTitle(doc, fileName));
        pdf.setResolution(96);
        // The page is the picture: 72 points per inch, 96 pixels per inch.
        pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96.0, size.height() * 72.0 / 96.0),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&pdf))
            return notConverted();
        drawPicture(painter, doc, transform, size, background, backdrop);
        painter.end();
        return QString();
    });
}

QString zirkOutputKind(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext.isEmpty())
        return QString();
    if (ext == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (ext == QLatin1String("svg") || ext == QLatin1String("pdf"))
        return ext;
    if (QImageWriter::supportedImageFormats().contains(ext.toLatin1()))
        return ext;
    return QString();
}
