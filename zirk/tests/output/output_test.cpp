// Headless output: the printed page's rectangle, pictures plain and high
// quality, SVG and PDF read back, failures reported, colours that fall back.
#include "tests/output/outputfixture.h"

#include "output/zirkoutput.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

// Checks the headless output functions: where a picture lands on a printed page, fitting a drawing
// to a size, plain and tiled high-quality rasters, SVG and PDF export, error reporting on failed
// saves, and the file kind derived from a name. Most tests build a sketch with the fixture's
// buildTriangle or freePoint. Rendered results are compared with each other, with an SVG parse, or
// with a PDF rasterised by the external pdftoppm tool, and that test skips itself when the tool is
// absent. The outputLeavesGeometryExactlyAsItWas test makes sure that rendering with any transform
// never writes back into the document.
class tst_Output : public QObject
{
    Q_OBJECT

private slots:
    void printTarget_data();
    void printTarget();
    void fitShowsTheWholeDrawing();
    void plainSize_data();
    void plainSize();
    void highQualityAgreesWithPlain();
    void highQualityKeepsLineWidthsAndTexts_data();
    void highQualityKeepsLineWidthsAndTexts();
    void outputLeavesGeometryExactlyAsItWas();
    void svgHoldsLinesAndText();
    void svgGrowsByObject();
    void pdfPageMatchesPicture();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void failedSaveKeepsTheOldFile();
    void outputKind_data();
    void outputKind();
};

void tst_Output::printTarget_data()
{
    QTest::addColumn<QRect>("viewport");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("dpiX");
    QTest::addColumn<int>("dpiY");
    QTest::addColumn<QRect>("expected");
    // Screen resolution: the same size, centred on a letter page at 96 dpi.
    QTest::newRow("96 dpi") << QRect(0, 0, 816, 1056) << 401 << 301 << 96 << 96 << QRect(207, 377, 401, 301);
    // 600 dpi: 6.25 times as many device pixels each way.
    QTest::newRow("600 dpi") << QRect(0, 0, 4800, 6600) << 400 << 300 << 600 << 600
                             << QRect(1150, 2362, 2500, 1875);
    // At 192 dpi each picture pixel is 2 device pixels, giving 200x100. It is centred in the
    // printable area and offset by its corner: x = 50 + (1000-200)/2 = 450, y = 40 + (800-100)/2 =
    // 390.
    QTest::newRow("printable area off the corner")
        << QRect(50, 40, 1000, 800) << 100 << 50 << 192 << 192 << QRect(450, 390, 200, 100);
    // Each axis scales by its own resolution: 96 px becomes 300 across and 600 down, centred at
    // (2550-300)/2 = 1125 and (3300-600)/2 = 1350.
    QTest::newRow("unequal resolutions")
        << QRect(0, 0, 2550, 3300) << 96 << 96 << 300 << 600 << QRect(1125, 1350, 300, 600);
    // Larger than the page: shrunk in proportion to the printable width.
    QTest::newRow("wider than the page")
        << QRect(0, 0, 100, 100) << 300 << 10 << 96 << 96 << QRect(0, 48, 100, 3);
    // At 600 dpi the picture would be 2500x1875, wider than 800. Scaling by 800/2500 = 0.32 gives
    // 800x600, centred down at (1000-600)/2 = 200.
    QTest::newRow("larger than the page")
        << QRect(0, 0, 800, 1000) << 400 << 300 << 600 << 600 << QRect(0, 200, 800, 600);
}

void tst_Output::printTarget()
{
    QFETCH(QRect, viewport);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, dpiX);
    QFETCH(int, dpiY);
    QFETCH(QRect, expected);
    QCOMPARE(zirkPrintTarget(viewport, width, height, dpiX, dpiY), expected);
}

void tst_Output::fitShowsTheWholeDrawing()
{
    const QRect bounds(-30, 20, 200, 50);
    for (const QSize size : {QSize(400, 300), QSize(120, 600), QSize(17, 13)}) {
        // The lambda applies the transform the way the renderers use it: add the offset in world
        // units, then multiply by zoom.
        const ZirkTransform t = zirkFitTransform(bounds, size);
        auto toWidget = [&](double x, double y) {
            return QPointF((x + t.offsetX) * t.zoom, (y + t.offsetY) * t.zoom);
        };
        const QRectF mapped(toWidget(bounds.left(), bounds.top()),
                            toWidget(bounds.left() + bounds.width(), bounds.top() + bounds.height()));
        // One pixel of slack allows for rounding at the edges.
        QVERIFY2(QRectF(0, 0, size.width(), size.height()).adjusted(-1, -1, 1, 1).contains(mapped),
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        // One side fills 1/1.05 of the picture, the other no more.
        const double fill = std::max(mapped.width() / size.width(), mapped.height() / size.height());
        // Worked case for 400x300: the 200x50 bounds are limited by width, so zoom =
        // 400/(200*1.05) ≈ 1.905 and the drawing is about 381x95.
        QVERIFY(std::abs(fill - 1 / 1.05) < 0.01);
        // Integer halving of the size is fine within the one-pixel tolerance.
        QVERIFY(std::abs(mapped.center().x() - size.width() / 2) <= 1);
        QVERIFY(std::abs(mapped.center().y() - size.height() / 2) <= 1);
    }
    // Nothing to fit: the drawing stays where it is.
    const ZirkTransform none = zirkFitTransform(QRect(), QSize(100, 100));
    QCOMPARE(none.zoom, 1.0);
    QCOMPARE(none.offsetX, 0.0);
    // The natural size defaults to 400x300 for an empty drawing; otherwise it is the bounds times
    // 1.05 each way, the same margin the fit leaves.
    QCOMPARE(zirkNaturalSize(QRect()), QSize(400, 300));
    QCOMPARE(zirkNaturalSize(QRect(0, 0, 200, 100)), QSize(210, 105));
}

void tst_Output::plainSize_data()
{
    QTest::addColumn<QSize>("visible");
    QTest::addColumn<QSize>("highQuality");
    // The high-quality size rounds each side up to a multiple of 4 (401→404, 301→304, 1→4, 2→4),
    // while the plain size always equals the visible size.
    QTest::newRow("401 x 301") << QSize(401, 301) << QSize(404, 304);
    QTest::newRow("multiple of 4") << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("tiny") << QSize(1, 2) << QSize(4, 4);
}

void tst_Output::plainSize()
{
    QFETCH(QSize, visible);
    QFETCH(QSize, highQuality);
    ZirkDocument doc;
    buildTriangle(doc);
    QCOMPARE(zirkRenderImage(doc, ZirkTransform(), visible, Qt::white).size(), visible);
    QCOMPARE(zirkRenderHighQuality(doc, ZirkTransform(), visible, Qt::white).size(), highQuality);
}

void tst_Output::highQualityAgreesWithPlain()
{
    ZirkDocument doc;
    buildTriangle(doc);
    const QColor background(0x20, 0x40, 0x80);
    const ZirkTransform t{10, 5, 1.25};
    const QSize size(401, 301);
    const QImage plain = zirkRenderImage(doc, t, size, background);
    int tiles = 0;
    // The callback receives a tile count, 16 for this 401x301 picture.
    const QImage hq = zirkRenderHighQuality(doc, t, size, background, [&](int n) { tiles = n; });
    QCOMPARE(tiles, 16);
    const QRgb bg = background.rgb();
    // Both pictures must carry real drawing, so the comparisons below cannot pass on two blank
    // images.
    QVERIFY(countNot(plain, bg) > 500);
    QVERIFY(countNot(hq, bg) > 500);
    // Where the plain picture shows background for 3 pixels around, the
    // high-quality one does too; and the drawing is in the same place.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Each pixel is clear only if the plain picture shows background across the whole 7x7
            // window around it. Where the plain picture has ink nearby, the high-quality one may
            // differ because it smooths differently.
            bool clear = true;
            for (int dy = -3; dy <= 3 && clear; ++dy)
                for (int dx = -3; dx <= 3 && clear; ++dx) {
                    const QPoint q(x + dx, y + dy);
                    // Alpha is masked off so only the colour is compared.
                    if (plain.rect().contains(q) && (plain.pixel(q) & 0xffffff) != (bg & 0xffffff))
                        clear = false;
                }
            // Only the visible area is checked, although the high-quality image may be larger
            // because its sides are rounded up.
            if (clear && (hq.pixel(x, y) & 0xffffff) != (bg & 0xffffff))
                QFAIL(qPrintable(QStringLiteral("stray pixel at %1,%2").arg(x).arg(y)));
        }
    }
    // The three points (filled discs) are in the same places in both.
    for (const QPointF world : {QPointF(40, 30), QPointF(260, 60), QPointF(120, 200)}) {
        const QPoint at(qRound((world.x() + t.offsetX) * t.zoom), qRound((world.y() + t.offsetY) * t.zoom));
        QVERIFY((plain.pixel(at) & 0xffffff) != (bg & 0xffffff));
        QVERIFY((hq.pixel(at) & 0xffffff) != (bg & 0xffffff));
    }
    // An empty sketch is background alone at both qualities.
    ZirkDocument empty;
    QCOMPARE(countNot(zirkRenderHighQuality(empty, t, size, background), bg), 0);
    QCOMPARE(countNot(zirkRenderImage(empty, t, size, background), bg), 0);
}

void tst_Output::highQualityKeepsLineWidthsAndTexts_data()
{
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<bool>("labels");
    QTest::newRow("thin lines") << 0 << false;
    QTest::newRow("normal lines") << 2 << false;
    QTest::newRow("thick lines") << 3 << false;
    QTest::newRow("labels") << 0 << true;
}

// The high-quality picture is the plain one, smoother: as much ink (no line
// thinned to a hairline), over the same area (no text cut off).
void tst_Output::highQualityKeepsLineWidthsAndTexts()
{
    QFETCH(int, penWidth);
    QFETCH(bool, labels);
    ZirkDocument doc;
    buildTriangle(doc);
    // The pen width applies to the selection, so everything is selected, the width set, and the
    // selection cleared again before rendering.
    doc.selection().selectOnly(doc.allRefs);
    doc.setPenWidth(penWidth);
    doc.selection().selectOnly({});
    if (!labels) {
        // Without labels only lines add ink, so the line-width rows measure lines alone.
        for (G_ref* r : doc.allRefs)
            r->labelVisible = false;
    } else {
        // Labels out at the left edge, where a text is first cut.
        for (G_ref* r : doc.allRefs)
            if (r->labelVisible)
                r->label.offset = G_point(-20, 0);
    }
    // The drawing shifted so that A's label begins a few pixels from the edge.
    const ZirkTransform t{-25, 0, 1};
    const QSize size(300, 240);
    const QImage plain = zirkRenderImage(doc, t, size, Qt::white);
    // The high-quality image is cropped to the visible size so both sums cover the same area;
    // 300x240 is already a multiple of 4, so here the crop keeps the size unchanged.
    const QImage hq = zirkRenderHighQuality(doc, t, size, Qt::white).copy(QRect(QPoint(0, 0), size));
    auto ink = [](const QImage& image) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += 255 - qGray(image.pixel(x, y));
        return sum;
    };
    auto inkBox = [](const QImage& image) {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 224)
                    r = r.united(QRect(x, y, 1, 1));
        return r;
    };
    const double plainInk = ink(plain);
    const double hqInk = ink(hq);
    QVERIFY(plainInk > 0);
    // Total ink may differ by under 15%, which a line thinned to a hairline would exceed.
    QVERIFY2(std::abs(hqInk - plainInk) < 0.15 * plainInk,
             qPrintable(QStringLiteral("ink %1 plain, %2 high quality").arg(plainInk).arg(hqInk)));
    const QRect p = inkBox(plain);
    const QRect h = inkBox(hq);
    // Each edge of the inked area may move by at most a pixel, which a cut-off label would exceed.
    QVERIFY2(std::abs(p.left() - h.left()) <= 1 && std::abs(p.top() - h.top()) <= 1
                 && std::abs(p.right() - h.right()) <= 1 && std::abs(p.bottom() - h.bottom()) <= 1,
             qPrintable(QStringLiteral("plain %1,%2 %3x%4; high quality %5,%6 %7x%8")
                            .arg(p.x())
                            .arg(p.y())
                            .arg(p.width())
                            .arg(p.height())
                            .arg(h.x())
                            .arg(h.y())
                            .arg(h.width())
                            .arg(h.height())));
}

void tst_Output::outputLeavesGeometryExactlyAsItWas()
{
    ZirkDocument doc;
    buildTriangle(doc);
    // The serialised document is the reference that every render must leave untouched.
    const QByteArray before = documentBytes(doc);
    // A zoom and offsets that do not round-trip exactly in floating point.
    const ZirkTransform t{13.7, -0.1, 2.9};
    QTemporaryDir dir;
    // Three rounds, so any drift would build up rather than hide in a single rounding.
    for (int i = 0; i < 3; ++i) {
        zirkRenderImage(doc, t, QSize(100, 80), Qt::white);
        zirkRenderHighQuality(doc, t, QSize(50, 40), Qt::white);
        QBuffer svg;
        svg.open(QIODevice::WriteOnly);
        QVERIFY(zirkWriteSvg(doc, t, QSize(100, 80), Qt::white, &svg, QString()));
        QVERIFY(zirkSavePdf(doc, t, QSize(100, 80), Qt::white, dir.filePath("a.pdf"), nullptr));
    }
    QCOMPARE(documentBytes(doc), before);
}

namespace {

// What readSvg tallies from an SVG: drawn shape elements, the text of each text element, and
// whether it parsed.
struct SvgCount
{
    int shapes = 0; // path, line, polyline, polygon, circle, ellipse
    QStringList texts;
    // Set only when an svg root element was seen and the reader raised no error.
    bool ok = false;
};

SvgCount readSvg(const QByteArray& bytes)
{
    SvgCount c;
    QXmlStreamReader xml(bytes);
    bool sawRoot = false;
    while (!xml.atEnd()) {
        // Only start elements are looked at; shapes nested in groups are counted like any other.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView n = xml.name();
        if (n == u"svg")
            sawRoot = true;
        else if (n == u"path" || n == u"line" || n == u"polyline" || n == u"polygon" || n == u"circle"
                 || n == u"ellipse")
            ++c.shapes;
        else if (n == u"text")
            c.texts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
    }
    c.ok = sawRoot && !xml.hasError();
    return c;
}

QByteArray svgOf(ZirkDocument& doc, const QSize& size)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The title "t" is passed through. A failed write yields empty bytes, which readSvg reports as
    // not ok because no root is seen.
    if (!zirkWriteSvg(doc, ZirkTransform(), size, Qt::white, &buffer, QStringLiteral("t")))
        return QByteArray();
    return buffer.data();
}

} // namespace

void tst_Output::svgHoldsLinesAndText()
{
    ZirkDocument doc;
    buildTriangle(doc);
    const QByteArray bytes = svgOf(doc, QSize(320, 240));
    const SvgCount c = readSvg(bytes);
    // On failure, the first 400 bytes are shown.
    QVERIFY2(c.ok, bytes.left(400).constData());
    // Seven objects drawn (three points, three sides, a circle), each at
    // least one shape; the labels are text, not outlines.
    QVERIFY2(c.shapes >= 7, qPrintable(QString::number(c.shapes)));
    QVERIFY2(c.texts.join(QLatin1Char(' ')).contains(QLatin1Char('A')), qPrintable(c.texts.join(',')));
    QVERIFY(c.texts.join(QLatin1Char(' ')).contains(QLatin1Char('C')));
    // With the default transform the viewBox equals the picture size.
    QVERIFY(bytes.contains("viewBox=\"0 0 320 240\""));
    // The SVG must be vector content, with no embedded raster image.
    QVERIFY(!bytes.contains("<image"));
}

void tst_Output::svgGrowsByObject()
{
    // Each further point adds the same number of shapes: one object, one
    // drawing, no re-drawing of what was there.
    QList<int> shapes;
    for (int n : {0, 1, 2, 4}) {
        ZirkDocument doc;
        for (int i = 0; i < n; ++i)
            freePoint(doc, 20 + 30 * i, 40);
        const SvgCount c = readSvg(svgOf(doc, QSize(200, 100)));
        QVERIFY(c.ok);
        shapes.append(c.shapes);
    }
    // The count with no points is the baseline of shapes drawn whatever the content.
    const int perPoint = shapes[1] - shapes[0];
    QVERIFY(perPoint >= 1);
    QCOMPARE(shapes[2] - shapes[0], 2 * perPoint);
    QCOMPARE(shapes[3] - shapes[0], 4 * perPoint);
}

void tst_Output::pdfPageMatchesPicture()
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        QSKIP("pdftoppm is not installed");
    ZirkDocument doc;
    buildTriangle(doc);
    const QSize size(320, 240);
    const ZirkTransform t{0, 0, 1};
    QTemporaryDir dir;
    QString error;
    QVERIFY2(zirkSavePdf(doc, t, size, Qt::white, dir.filePath("page.pdf"), &error), qPrintable(error));
    QProcess p;
    // At 96 dpi a page sized for the picture rasterises to the same pixel size. -singlefile writes
    // page.png with no page-number suffix.
    p.start(pdftoppm,
            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), dir.filePath("page.pdf"), dir.filePath("page")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QImage page = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
    // The PDF page must match the picture's pixel size at 96 dpi.
    QCOMPARE(page.size(), size);
    const QImage plain = zirkRenderImage(doc, t, size, Qt::white);
    // The two rasterisers smooth differently; compare pictures blurred over
    // 5 x 5 pixels, which both must agree on closely.
    auto blurred = [](const QImage& img, int x, int y) {
        int sum = 0, n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint q(x + dx, y + dy);
                if (img.rect().contains(q)) {
                    sum += qGray(img.pixel(q));
                    ++n;
                }
            }
        // Pixels at the edges average over fewer neighbours; even a corner has 9, so n is never
        // zero.
        return double(sum) / n;
    };
    double total = 0, worst = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const double d = std::abs(blurred(page, x, y) - blurred(plain, x, y));
            total += d;
            worst = std::max(worst, d);
        }
    const double mean = total / (size.width() * size.height());
    QVERIFY2(mean < 3.0, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
    QVERIFY2(worst < 90.0, qPrintable(QStringLiteral("worst difference %1").arg(worst)));
    // The rasterised page must not be blank.
    QVERIFY(countNot(page, qRgb(255, 255, 255)) > 300);
}

void tst_Output::failedSaveIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::newRow("missing folder") << QStringLiteral("no/such/folder/x.png") << QStringLiteral("png");
    QTest::newRow("unknown format") << QStringLiteral("x.png") << QStringLiteral("nosuchformat");
    // With neither an extension nor a format given, no image format can be chosen.
    QTest::newRow("no extension, no format") << QStringLiteral("x") << QString();
    // "." names the temporary folder itself, so a folder stands where the file would go.
    QTest::newRow("a folder in the way") << QStringLiteral(".") << QStringLiteral("png");
}

void tst_Output::failedSaveIsReported()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QString error;
    QVERIFY(!zirkSaveImage(image, path, format, &error));
    // The message names the path in native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    ZirkDocument doc;
    // The SVG and PDF savers take no format, so they are checked only on the rows whose failure
    // comes from the path.
    if (format == QLatin1String("png")) {
        error.clear();
        QVERIFY(!zirkSaveSvg(doc, ZirkTransform(), QSize(10, 10), Qt::white, path, &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        QVERIFY(!zirkSavePdf(doc, ZirkTransform(), QSize(10, 10), Qt::white, path, &error));
        QVERIFY(!error.isEmpty());
    }
}

void tst_Output::failedSaveKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.png");
    QImage old(8, 8, QImage::Format_RGB32);
    old.fill(Qt::blue);
    // An empty format falls back to the extension, and a null error pointer is accepted.
    QVERIFY(zirkSaveImage(old, path, QString(), nullptr));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // A picture nothing can hold fails without touching what was there.
    QString error;
    // A null image cannot be saved; the earlier file's bytes must survive unchanged.
    QVERIFY(!zirkSaveImage(QImage(), path, QStringLiteral("png"), &error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void tst_Output::outputKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    // The kind is the lower-case extension of the last path component, with jpeg shortened to jpg.
    // A dot in a folder name or an unknown extension gives an empty kind.
    QTest::newRow("png") << "a.png"
                         << "png";
    QTest::newRow("upper case") << "A.PNG"
                                << "png";
    QTest::newRow("jpeg") << "a.jpeg"
                          << "jpg";
    QTest::newRow("svg") << "dir.x/a.svg"
                         << "svg";
    QTest::newRow("pdf") << "a.Pdf"
                         << "pdf";
    QTest::newRow("none") << "a"
                          << "";
    QTest::newRow("folder with a dot") << "dir.png/a"
                                       << "";
    QTest::newRow("unknown") << "a.doc"
                             << "";
}

void tst_Output::outputKind()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QCOMPARE(zirkOutputKind(name), kind);
}

// QTEST_MAIN creates the application object that the image, SVG and PDF rendering runs under.
QTEST_MAIN(tst_Output)
#include "output_test.moc"
