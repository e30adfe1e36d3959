// The window's output commands with scripted answers: printing to a PDF
// file, the picture export dialog, SVG, PDF and the clipboard, the language
// choice, the user guide and the about box.
#include "tests/output/outputfixture.h"

#include "app/zirkhelpbrowser.h"
#include "app/zirkpreferencesdialog.h"
#include "app/zirkstartup.h"
#include "app/zirkwindow.h"
#include "app/zirkwindowoutput.h"
#include "config/zirkconfig.h"
#include "dialogs/zirkasker.h"
#include "output/zirklanguage.h"
#include "output/zirkoutput.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Answers from what the test put in; every question is recorded.
class Asker : public ZirkAsker
{
public:
    QString fileAnswer;
    QString startedAt;
    QString filter;
    // Rejects by default, so a test that does not script the dialog sees the command cancelled.
    std::function<int(QDialog*)> dialog = [](QDialog*) { return int(QDialog::Rejected); };
    QStringList messages; // caption: text

    QString openFileName(QWidget*, const QString&, const QString& dir, const QString& f) override
    {
        // startedAt keeps the folder or file the question opened at, checked by the language
        // tests.
        startedAt = dir;
        filter = f;
        return fileAnswer;
    }
    QString saveFileName(QWidget*, const QString&, const QString& dir, const QString& f) override
    {
        startedAt = dir;
        filter = f;
        return fileAnswer;
    }
    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton def) override
    {
        messages.append(caption + QStringLiteral(": ") + text);
        return def;
    }
    // Every modal dialog the window runs comes here instead of entering its own loop. The test can
    // inspect or script the dialog and choose the result.
    int exec(QDialog* d, const std::function<int()>& = {}) override { return dialog(d); }
};

// Non-white pixels' bounding box.
QRect drawnArea(const QImage& image)
{
    // Starts as an empty rectangle, and each matching pixel is united in. An image with no ink
    // leaves it empty, which the callers check.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0xffffff)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

// Where the ink is: the box of the pixels clearly darker than white (the
// faintest fringes of the two rasterisers differ; the strokes do not).
QRect inkBox(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 224)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

// The box of the pixels where two pictures of one size clearly differ.
QRect differenceBox(const QImage& a, const QImage& b)
{
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 100)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

// The first page of a PDF at 96 dots per inch, as pdftoppm draws it.
QImage renderPdf(const QString& pdf)
{
    // findExecutable gives an empty string when pdftoppm is not installed; the tests skip before
    // reaching this.
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QProcess p;
    const QString base = pdf + QStringLiteral("-page");
    p.start(pdftoppm,
            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, base});
    // A time-out or a failed run returns a null image, which the callers check with isNull.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    // Converted to RGB32, so pixel comparisons with the rendered screen images use the same
    // format.
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_WindowOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void printGoesToTheCentreOfThePage();
    void printedPageMatchesThePicture_data();
    void printedPageMatchesThePicture();
    void cancelledPrintPrintsNothing();
    void printPreviewShowsThePage();
    void exportDialog();
    void exportSizes_data();
    void exportSizes();
    void highQualityExportGivesTheCursorBack();
    void failedExportIsReported();
    void svgAndPdfGetTheirExtension();
    void clipboardHoldsPictureAndSvg();
    void chooseLanguage();
    void englishCanBeChosenAgain();
    void unusableLanguageChangesNothing();
    void helpFindsThePageOrSaysWhichIsMissing();
    void preferencesFromTheMenu();
    void aboutBox();

private:
    // Three points by default; window(0) gives an empty document for the menu commands that do not
    // need a drawing.
    ZirkWindow* window(int points = 3);
    Asker asker;
    QTemporaryDir dir;
};

void tst_WindowOutput::init()
{
    asker = Asker();
    setZirkAsker(&asker);
    configInstallDefaults();
    // The background is set to white explicitly, because drawnArea treats white as empty.
    configSet(QStringLiteral("BackgroundColor"), QStringLiteral("#ffffff"));
    zirkLoadPreferences();
}

void tst_WindowOutput::cleanup()
{
    setZirkAsker(nullptr);
    for (ZirkWindow* w : ZirkWindow::windows())
        delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The help browser is a top-level window outside every ZirkWindow, so it is deleted
    // separately.
    delete ZirkHelpBrowser::instance();
}

// Points lie at x = 60, 130, 200, … with y alternating between 50 and 90, e.g. (60,50), (130,90),
// (200,50) for three. A segment joins the first two whenever there are at least two.
ZirkWindow* tst_WindowOutput::window(int points)
{
    auto* w = new ZirkWindow;
    w->resize(500, 400);
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return nullptr;
    ZirkDocument* doc = w->document();
    G_refs made;
    for (int i = 0; i < points; ++i)
        made.append(freePoint(*doc, 60 + 70 * i, 50 + 40 * (i % 2)));
    if (points >= 2)
        make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {made.at(0), made.at(1)});
    emit doc->documentChanged();
    return w;
}

void tst_WindowOutput::printGoesToTheCentreOfThePage()
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        QSKIP("pdftoppm is not installed");
    ZirkWindow* w = window();
    QVERIFY(w);
    const QString out = dir.filePath("printed.pdf");
    // The print dialog is scripted to write a PDF file on A4 at 600 dpi; any other dialog is
    // cancelled.
    asker.dialog = [&](QDialog* d) {
        auto* p = qobject_cast<QPrintDialog*>(d);
        if (!p)
            return int(QDialog::Rejected);
        p->printer()->setOutputFormat(QPrinter::PdfFormat);
        p->printer()->setOutputFileName(out);
        p->printer()->setPageSize(QPageSize(QPageSize::A4));
        p->printer()->setResolution(600);
        return int(QDialog::Accepted);
    };
    w->filePrint();
    QVERIFY(QFile::exists(out));
    // The printer stays with the document: the next dialog starts from it.
    QCOMPARE(zirkDocumentPrinter(w->document())->outputFileName(), out);
    // The printed page is rendered back at 96 dpi, the resolution the screen comparison assumes.
    QProcess p;
    p.start(pdftoppm,
            {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), out, dir.filePath("printed")});
    QVERIFY(p.waitForFinished(30000));
    const QImage page(dir.filePath("printed.png"));
    QVERIFY(!page.isNull());
    // At 96 dpi the page shows the drawing at screen size, the visible area
    // centred on the printable part.
    const QImage screen =
        zirkRenderImage(*w->document(), w->view()->transform(), w->view()->visibleSize(), Qt::white);
    const QRect onScreen = drawnArea(screen);
    const QRect onPaper = drawnArea(page);
    QVERIFY(!onPaper.isEmpty());
    // The drawing's size on paper is within 3 pixels of its size on screen, so the print scale is
    // 1 at 96 dpi.
    QVERIFY2(std::abs(onPaper.width() - onScreen.width()) <= 3,
             qPrintable(QStringLiteral("%1 %2").arg(onPaper.width()).arg(onScreen.width())));
    QVERIFY(std::abs(onPaper.height() - onScreen.height()) <= 3);
    // shift maps screen coordinates to page coordinates. Applied to the visible area's centre, it
    // must land within 12 pixels of the page's centre.
    const QPoint shift = onPaper.topLeft() - onScreen.topLeft();
    const QSize visible = w->view()->visibleSize();
    const QPoint centreOfVisible = QPoint(visible.width() / 2, visible.height() / 2) + shift;
    QVERIFY(std::abs(centreOfVisible.x() - page.width() / 2) <= 12);
    QVERIFY(std::abs(centreOfVisible.y() - page.height() / 2) <= 12);
}

void tst_WindowOutput::printedPageMatchesThePicture_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QSize>("windowSize");
    // The last row makes the view 1100 pixels wide. An A4 portrait page at 96 dpi is about 794
    // pixels wide, so the picture has to shrink.
    QTest::newRow("600 dpi, portrait") << 600 << false << QSize(500, 400);
    QTest::newRow("1200 dpi, landscape") << 1200 << true << QSize(500, 400);
    QTest::newRow("view wider than the page") << 1200 << false << QSize(1100, 500);
}

// Printing through the dialog's own path (a high-resolution printer writing
// PDF) gives the picture of the view: the drawing in the same proportions,
// the labels as large against the drawing as on screen, the whole visible
// area on the page, centred.
void tst_WindowOutput::printedPageMatchesThePicture()
{
    QFETCH(int, resolution);
    QFETCH(bool, landscape);
    QFETCH(QSize, windowSize);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is not installed");
    auto* w = new ZirkWindow;
    w->resize(windowSize);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    ZirkDocument* doc = w->document();
    buildTriangle(*doc);
    // One large label, so that its height is measured to a few percent.
    G_ref* a = doc->allRefs.first();
    doc->selection().selectOnly({a});
    // The font size applies to the selection, so only A's label becomes 30. The selection is then
    // emptied again.
    doc->setFontSize(30);
    doc->selection().selectOnly({});
    emit doc->documentChanged();
    // The refs with visible labels, collected once so their labels can be turned off and back on.
    const QList<G_ref*> labelled = [&] {
        QList<G_ref*> l;
        for (G_ref* r : doc->allRefs)
            if (r->labelVisible)
                l.append(r);
        return l;
    }();

    int printed = 0;
    // Each call writes a new numbered PDF through the scripted print dialog and returns its first
    // page at 96 dpi.
    auto print = [&] {
        const QString out = dir.filePath(QStringLiteral("printed%1.pdf").arg(++printed));
        asker.dialog = [&](QDialog* d) {
            auto* p = qobject_cast<QPrintDialog*>(d);
            if (!p)
                return int(QDialog::Rejected);
            p->printer()->setOutputFormat(QPrinter::PdfFormat);
            p->printer()->setOutputFileName(out);
            p->printer()->setPageSize(QPageSize(QPageSize::A4));
            p->printer()->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            p->printer()->setResolution(resolution);
            return int(QDialog::Accepted);
        };
        w->filePrint();
        return renderPdf(out);
    };
    // The picture as on screen, with the view's transform and visible size, on white.
    auto picture = [&] {
        return zirkRenderImage(*doc, w->view()->transform(), w->view()->visibleSize(), Qt::white);
    };
    const QImage page = print();
    const QImage screen = picture();
    // Three pairs of pictures are made: all labels, no labels, and A's label only. The differences
    // between them isolate the text.
    for (G_ref* r : labelled)
        r->labelVisible = false;
    const QImage pageBare = print();
    const QImage screenBare = picture();
    for (G_ref* r : labelled)
        r->labelVisible = r == a;
    const QImage pageOneLabel = print();
    const QImage screenOneLabel = picture();
    QVERIFY(!page.isNull() && !pageBare.isNull() && !pageOneLabel.isNull());
    QVERIFY(asker.messages.isEmpty());
    // A landscape page is wider than it is tall, and a portrait page is not.
    QCOMPARE(page.width() > page.height(), landscape);

    // The drawing: the same shape, at one scale both ways.
    const QRect paperFigure = inkBox(pageBare);
    const QRect screenFigure = inkBox(screenBare);
    QVERIFY(!paperFigure.isEmpty() && !screenFigure.isEmpty());
    // scale is paper pixels per screen pixel, taken from the widths of the bare drawings. The
    // heights must give the same value within 3 percent.
    const double scale = double(paperFigure.width()) / screenFigure.width();
    QVERIFY2(std::abs(double(paperFigure.height()) / screenFigure.height() - scale) < 0.03 * scale,
             qPrintable(QStringLiteral("%1 %2").arg(paperFigure.height()).arg(screenFigure.height())));
    // The visible area fits on the page (shrunk only when it would not).
    const QSize visible = w->view()->visibleSize();
    QVERIFY(visible.width() * scale <= page.width() + 2);
    QVERIFY(visible.height() * scale <= page.height() + 2);
    // When the visible area takes up less than 80 percent of the page each way, no shrinking is
    // expected. For example, a 500 x 400 view on a page about 794 x 1123 keeps a scale near 1.
    if (visible.width() < page.width() * 0.8 && visible.height() < page.height() * 0.8)
        QVERIFY2(std::abs(scale - 1.0) < 0.02, qPrintable(QString::number(scale)));
    // Centred: the visible area's centre at the page's centre.
    const QPointF centre = QPointF(paperFigure.topLeft())
        + (QPointF(visible.width(), visible.height()) / 2.0 - QPointF(screenFigure.topLeft())) * scale;
    QVERIFY(std::abs(centre.x() - page.width() / 2.0) <= 12);
    QVERIFY(std::abs(centre.y() - page.height() / 2.0) <= 12);

    // The text: as high against the drawing, in the same place, as on screen.
    const QRect paperLabel = differenceBox(pageOneLabel, pageBare);
    const QRect screenLabel = differenceBox(screenOneLabel, screenBare);
    QVERIFY(!paperLabel.isEmpty() && !screenLabel.isEmpty());
    // The label height on paper must equal its screen height times scale, within 5 percent plus
    // one pixel.
    QVERIFY2(std::abs(paperLabel.height() - screenLabel.height() * scale)
                 <= 0.05 * screenLabel.height() * scale + 1,
             qPrintable(QStringLiteral("label %1 px high on paper, %2 on screen, scale %3")
                            .arg(paperLabel.height())
                            .arg(screenLabel.height())
                            .arg(scale)));
    // The label's centre is measured from the figure's corner on both sides; after scaling, the
    // two offsets must agree within 3 pixels.
    const QPointF paperOffset = QPointF(paperLabel.center() - paperFigure.topLeft());
    const QPointF screenOffset = QPointF(screenLabel.center() - screenFigure.topLeft()) * scale;
    QVERIFY(std::abs(paperOffset.x() - screenOffset.x()) <= 3);
    QVERIFY(std::abs(paperOffset.y() - screenOffset.y()) <= 3);
    // Every label on the page, and nothing cut off at the edges.
    const QRect paperAll = differenceBox(page, pageBare);
    const QRect screenAll = differenceBox(screen, screenBare);
    QVERIFY(std::abs(paperAll.width() - screenAll.width() * scale) <= 0.05 * screenAll.width() * scale + 2);
    QVERIFY(std::abs(paperAll.height() - screenAll.height() * scale)
            <= 0.05 * screenAll.height() * scale + 2);
}

void tst_WindowOutput::cancelledPrintPrintsNothing()
{
    ZirkWindow* w = window();
    const QString out = dir.filePath("never.pdf");
    // A file name is set in advance on the document's printer; the default dialog rejects, so the
    // file must never be written.
    zirkDocumentPrinter(w->document())->setOutputFileName(out);
    w->filePrint(); // the dialog answers Cancel
    QVERIFY(!QFile::exists(out));
    QVERIFY(asker.messages.isEmpty());
}

void tst_WindowOutput::printPreviewShowsThePage()
{
    ZirkWindow* w = window();
    QString title;
    int pages = -1;
    // Renders the preview by hand and counts its pages, then closes the dialog.
    asker.dialog = [&](QDialog* d) {
        title = d->windowTitle();
        auto* preview = d->findChild<QPrintPreviewWidget*>();
        if (!preview)
            return int(QDialog::Rejected);
        preview->updatePreview();
        pages = preview->pageCount();
        return int(QDialog::Rejected);
    };
    w->filePrintPreview();
    QCOMPARE(title, QStringLiteral("Print Preview..."));
    QCOMPARE(pages, 1);
    QVERIFY(asker.messages.isEmpty());
}

void tst_WindowOutput::exportDialog()
{
    ZirkWindow* w = window();
    QStringList items;
    bool pngCurrent = false, hqOff = false, okDefault = false;
    QString title;
    // Records the title, the format list, whether png is current, the high-quality box and whether
    // OK is the default button, then cancels.
    asker.dialog = [&](QDialog* d) {
        title = d->windowTitle();
        auto* list = d->findChild<QListWidget*>(QStringLiteral("formatList"));
        for (int i = 0; list && i < list->count(); ++i)
            items << list->item(i)->text();
        pngCurrent = list && list->currentItem() && list->currentItem()->text() == QLatin1String("png");
        auto* box = d->findChild<QCheckBox*>(QStringLiteral("highQualityBox"));
        hqOff = box && !box->isChecked() && box->text() == QLatin1String("High Quality Image");
        for (QPushButton* b : d->findChildren<QPushButton*>())
            okDefault |= b->text() == QLatin1String("OK") && b->isDefault();
        return int(QDialog::Rejected);
    };
    w->fileExportToImage();
    QCOMPARE(title, QStringLiteral("Export To Image..."));
    // Rejecting the dialog leaves the save question unasked, so no filter was recorded.
    QVERIFY(asker.filter.isEmpty());
    // Cancel closes the dialog without asking for a file.
    asker.dialog = [&](QDialog* d) {
        auto* cancel = d->findChild<QPushButton*>(QStringLiteral("buttonCancel"));
        if (!cancel || cancel->text() != QLatin1String("Cancel"))
            return int(QDialog::Accepted);
        d->setResult(QDialog::Accepted);
        cancel->click();
        return d->result();
    };
    w->fileExportToImage();
    // The formats a teacher wants come first; cursor, icon and X bitmap
    // formats are not offered.
    QVERIFY(items.size() >= 2);
    QCOMPARE(items.at(0), QStringLiteral("png"));
    QVERIFY(items.at(1) == QLatin1String("jpeg") || items.at(1) == QLatin1String("jpg"));
    for (const char* unwanted : {"cur", "ico", "xbm", "xpm"})
        QVERIFY2(!items.contains(QLatin1String(unwanted)), unwanted);
    // removeDuplicates returns 0, so each format is listed only once.
    QCOMPARE(items.removeDuplicates(), 0);
    QVERIFY(pngCurrent);
    QVERIFY(hqOff);
    QVERIFY(okDefault);
    // Cancelled: no file question was asked.
    QVERIFY(asker.filter.isEmpty());
}

void tst_WindowOutput::exportSizes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("highQuality");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written");
    // A name without an extension gets the format's; one with its own keeps it.
    QTest::newRow("png") << "png" << false << "*.png"
                         << "picture"
                         << "picture.png";
    QTest::newRow("png, high quality") << "png" << true << "*.png"
                                       << "picture"
                                       << "picture.png";
    QTest::newRow("jpeg") << "jpeg" << false << "*.jpg"
                          << "picture"
                          << "picture.jpg";
    QTest::newRow("own extension") << "png" << false << "*.png"
                                   << "picture.old"
                                   << "picture.old";
}

void tst_WindowOutput::exportSizes()
{
    QFETCH(QString, format);
    QFETCH(bool, highQuality);
    QFETCH(QString, filter);
    QFETCH(QString, answer);
    QFETCH(QString, written);
    ZirkWindow* w = window();
    const QSize visible = w->view()->visibleSize();
    // Picks the row's format in the list, sets the high-quality box, then accepts.
    asker.dialog = [&](QDialog* d) {
        auto* list = d->findChild<QListWidget*>(QStringLiteral("formatList"));
        const QList<QListWidgetItem*> found = list->findItems(format, Qt::MatchExactly);
        if (found.isEmpty())
            return int(QDialog::Rejected);
        list->setCurrentItem(found.first());
        d->findChild<QCheckBox*>(QStringLiteral("highQualityBox"))->setChecked(highQuality);
        return int(QDialog::Accepted);
    };
    asker.fileAnswer = dir.filePath(answer);
    w->fileExportToImage();
    QCOMPARE(asker.filter, filter);
    QVERIFY2(asker.messages.isEmpty(), qPrintable(asker.messages.join('\n')));
    // Either the name kept its own extension and is the written file, or nothing was written under
    // the bare name.
    QVERIFY(answer == written || !QFile::exists(dir.filePath(answer)));
    const QImage image(dir.filePath(written), format.toLatin1());
    const QSize expected =
        highQuality ? QSize(4 * ((visible.width() + 3) / 4), 4 * ((visible.height() + 3) / 4)) : visible;
    QCOMPARE(image.size(), expected);
    // The points span x from 60 to 200, so the ink is more than 100 pixels wide.
    QVERIFY(drawnArea(image).width() > 100);
}

void tst_WindowOutput::highQualityExportGivesTheCursorBack()
{
    ZirkWindow* w = window();
    asker.dialog = [&](QDialog* d) {
        d->findChild<QCheckBox*>(QStringLiteral("highQualityBox"))->setChecked(true);
        return int(QDialog::Accepted);
    };
    asker.fileAnswer = dir.filePath("hq.png");
    // The window gets a cursor of its own, to check that the export restores it and does not leave
    // the wait cursor.
    w->setCursor(Qt::CrossCursor);
    w->fileExportToImage();
    QCOMPARE(w->cursor().shape(), Qt::CrossCursor);
    // Nor is the wait cursor left behind on a window without a cursor of its own.
    w->unsetCursor();
    w->fileExportToImage();
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(QFile::exists(asker.fileAnswer));
}

void tst_WindowOutput::failedExportIsReported()
{
    ZirkWindow* w = window();
    // The export dialog is accepted with its defaults. The answer points into a folder that does
    // not exist, so the write fails.
    asker.dialog = [](QDialog*) { return int(QDialog::Accepted); };
    asker.fileAnswer = dir.filePath("no/such/folder/p.png");
    w->fileExportToImage();
    QCOMPARE(asker.messages.size(), 1);
    QVERIFY2(asker.messages.first().startsWith(QLatin1String("Export Failed: ")),
             qPrintable(asker.messages.first()));
    QVERIFY(asker.messages.first().contains(QLatin1String("p.png")));
    asker.messages.clear();
    asker.fileAnswer = dir.filePath("no/such/folder/p.svg");
    w->fileExportToSvg();
    asker.fileAnswer = dir.filePath("no/such/folder/p.pdf");
    w->fileExportToPdf();
    // SVG and PDF each report their own failure, giving two more messages.
    QCOMPARE(asker.messages.size(), 2);
}

void tst_WindowOutput::svgAndPdfGetTheirExtension()
{
    ZirkWindow* w = window();
    asker.fileAnswer = dir.filePath("drawing");
    w->fileExportToSvg();
    QCOMPARE(asker.filter, QStringLiteral("*.svg"));
    // The same bare answer, so PDF gets its extension added as well.
    w->fileExportToPdf();
    QCOMPARE(asker.filter, QStringLiteral("*.pdf"));
    QFile svg(dir.filePath("drawing.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray bytes = svg.readAll();
    QVERIFY(bytes.contains("<svg"));
    const QSize visible = w->view()->visibleSize();
    // The SVG's viewBox spans exactly the visible area.
    QVERIFY(bytes.contains(
        QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(visible.width()).arg(visible.height()).toLatin1()));
    QFile pdf(dir.filePath("drawing.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // A name with an extension of its own is kept.
    asker.fileAnswer = dir.filePath("drawing.old");
    w->fileExportToSvg();
    QVERIFY(QFile::exists(dir.filePath("drawing.old")));
    QVERIFY(asker.messages.isEmpty());
}

void tst_WindowOutput::clipboardHoldsPictureAndSvg()
{
    ZirkWindow* w = window();
    w->fileCopyToClipboard();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    QCOMPARE(image.size(), w->view()->visibleSize());
    // The clipboard also carries SVG data under its own MIME type.
    QVERIFY(data->data(QStringLiteral("image/svg+xml")).contains("<svg"));
}

void tst_WindowOutput::chooseLanguage()
{
    ZirkWindow* w = window(0);
    // An earlier language is set, so the file question can be seen to start from it.
    configSet(QStringLiteral("Language"), QStringLiteral("zirk_fr.qm"));
    // ZIRK_TEST_LANG_DIR is a macro naming the folder of test translations.
    asker.fileAnswer = QStringLiteral(ZIRK_TEST_LANG_DIR "/zirk_de.qm");
    w->fileChooseLanguage();
    QCOMPARE(asker.filter, QStringLiteral("*.qm"));
    QVERIFY2(asker.startedAt.endsWith(QLatin1String("/zirk_fr.qm")), qPrintable(asker.startedAt));
    // The folder and the file name are stored as separate keys.
    QCOMPARE(configGet(QStringLiteral("LanguageDir")), QStringLiteral(ZIRK_TEST_LANG_DIR));
    QCOMPARE(configGet(QStringLiteral("Language")), QStringLiteral("zirk_de.qm"));
    QCOMPARE(
        asker.messages,
        QStringList{
            "Language Change: You will need to restart ZIRK for the language change to fully take effect."});
    // Texts made from now on are translated.
    QCOMPARE(ZirkWindow::tr("&File"), QStringLiteral("&Datei (Test)"));
    // Qt's own texts, such as dialog buttons, are translated as well.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // Back to no language, as the other tests expect.
    configSet(QStringLiteral("Language"), QString());
    zirkLoadTranslation();
    QCOMPARE(ZirkWindow::tr("&File"), QStringLiteral("&File"));
}

// The program's own translations: after German, English can be chosen the
// same way, and the texts are English again.
void tst_WindowOutput::englishCanBeChosenAgain()
{
    const QString data = zirkDataDir();
    // If the English translation is missing, the failure message shows the data folder that was
    // searched.
    QVERIFY2(QFile::exists(data + QStringLiteral("/zirk_en.qm")), qPrintable(data));
    ZirkWindow* w = window(0);
    asker.fileAnswer = data + QStringLiteral("/zirk_de.qm");
    w->fileChooseLanguage();
    QVERIFY(ZirkWindow::tr("&File") != QLatin1String("&File"));
    asker.fileAnswer = data + QStringLiteral("/zirk_en.qm");
    w->fileChooseLanguage();
    QCOMPARE(configGet(QStringLiteral("Language")), QStringLiteral("zirk_en.qm"));
    QCOMPARE(ZirkWindow::tr("&File"), QStringLiteral("&File"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    // Two messages, one for each language change.
    QCOMPARE(asker.messages.size(), 2);
    QVERIFY2(asker.messages.last().startsWith(QLatin1String("Language Change: ")),
             qPrintable(asker.messages.last()));
    configSet(QStringLiteral("Language"), QString());
    zirkLoadTranslation();
}

void tst_WindowOutput::unusableLanguageChangesNothing()
{
    ZirkWindow* w = window(0);
    const QString notATranslation = dir.filePath("zirk_xx.qm");
    {
        QFile f(notATranslation);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a translation");
    }
    const QHash<QString, QString> before = zirkConfig().entries();
    // A file that is not a translation, a file that does not exist, and an empty answer (a
    // cancelled question): none of them touches the configuration or shows a message.
    for (const QString& answer : {notATranslation, dir.filePath("missing.qm"), QString()}) {
        asker.fileAnswer = answer;
        w->fileChooseLanguage();
    }
    QCOMPARE(zirkConfig().entries(), before);
    QVERIFY(asker.messages.isEmpty());
}

void tst_WindowOutput::helpFindsThePageOrSaysWhichIsMissing()
{
    ZirkWindow* w = window(0);
    QTemporaryDir lang;
    // An empty language folder, so the help page cannot be found.
    configSet(QStringLiteral("LanguageDir"), lang.path());
    configSet(QStringLiteral("Language"), QStringLiteral("zirk_fr.qm"));
    w->help();
    // Although the language is French, the page asked for and reported missing is the English one.
    QCOMPARE(
        asker.messages,
        QStringList{QStringLiteral(
                        "File Not Found: Sorry, I am afraid that file %1/zirk_help_en.html does not exist.")
                        .arg(lang.path())});
    QVERIFY(!ZirkHelpBrowser::instance());
    {
        QFile f(lang.filePath("zirk_help_en.html"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>ZIRK User Guide</title></head><body>Guide</body></html>");
    }
    // Called twice, to show that the second call reuses the one window.
    w->help();
    w->help();
    QVERIFY(ZirkHelpBrowser::instance());
    QCOMPARE(ZirkHelpBrowser::instance()->windowTitle(), QStringLiteral("ZIRK User Guide"));
    // Still only the one earlier message; the second help call did not report anything.
    QCOMPARE(asker.messages.size(), 1);
    int browsers = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        browsers += qobject_cast<ZirkHelpBrowser*>(top) != nullptr;
    QCOMPARE(browsers, 1);
    // Restores the language folder to "." and clears the language for the other tests.
    configSet(QStringLiteral("LanguageDir"), QStringLiteral("."));
    configSet(QStringLiteral("Language"), QString());
}

void tst_WindowOutput::preferencesFromTheMenu()
{
    ZirkWindow* w = window();
    bool shown = false;
    asker.dialog = [&](QDialog* d) {
        // Checks that the dialog is the preferences dialog and that its parent is the window.
        shown = qobject_cast<ZirkPreferencesDialog*>(d) != nullptr && d->parent() == w;
        d->findChild<QRadioButton*>(QStringLiteral("BlinkingSelectButton"))->click();
        d->accept();
        return d->result();
    };
    // A point is selected, so the view has something to blink.
    w->document()->selection().add(w->document()->allRefs.first());
    w->editPreferences();
    QVERIFY(shown);
    QCOMPARE(configGet(QStringLiteral("SelectType")), QStringLiteral("BlinkingSelect"));
    QVERIFY(w->view()->blinking());
    // Restores border selection and reloads it, as the other tests expect.
    configSet(QStringLiteral("SelectType"), QStringLiteral("BorderSelect"));
    zirkLoadPreferences();
}

void tst_WindowOutput::aboutBox()
{
    ZirkWindow* w = window(0);
    w->helpAbout();
    QCOMPARE(asker.messages.size(), 1);
    // The about box arrives as a message whose caption is "About ZIRK" and whose text starts with
    // the version.
    QVERIFY2(asker.messages.first().startsWith(QLatin1String("About ZIRK: ZIRK v")),
             qPrintable(asker.messages.first()));
}

QTEST_MAIN(tst_WindowOutput)
#include "windowoutput_test.moc"
