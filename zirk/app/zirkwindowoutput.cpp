// The window's output side: printing, export to a picture, SVG or PDF, the
// clipboard, the language, the preferences, the user guide and the about box.
#include "app/zirkwindowoutput.h"

#include "app/zirkhelpbrowser.h"
#include "app/zirkpreferencesdialog.h"
#include "app/zirkstartup.h"
#include "app/zirkwindow.h"
#include "dialogs/zirkasker.h"

#include "config/zirkconfig.h"
#include "document/zirkpreferences.h"
#include "output/zirklanguage.h"
#include "output/zirkoutput.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTranslator>
#include <QVBoxLayout>

// Keeps one printer per document in a static table. The first call for a document makes a
// high-resolution printer, and later calls return that same one, so the print dialog and preview
// start from the settings last chosen.
QPrinter* zirkDocumentPrinter(ZirkDocument* document)
{
    static QHash<ZirkDocument*, QPrinter*> printers;
    if (QPrinter* p = printers.value(document))
        return p;
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printers.insert(document, printer);
    // When the document is destroyed its printer is taken out of the table and deleted, so a later
    // document at the same address starts with a fresh printer.
    QObject::connect(document, &QObject::destroyed, [document] { delete printers.take(document); });
    return printer;
}

namespace {

// A menu text as a caption: "E&xport To Image..." becomes "Export To Image...".
QString caption(const QString& menuText)
{
    QString s = menuText;
    s.remove(QLatin1Char('&'));
    return s;
}

// The name the user gave, with the extension added when the file name has
// none (as Save As does).
QString withExtension(const QString& name, const QString& extension)
{
    // Only the file-name part is checked, so a dot in a folder name does not count: "/tmp/a.b/pic"
    // with "png" becomes "/tmp/a.b/pic.png", while "pic.old" is kept as typed.
    if (QFileInfo(name).fileName().contains(QLatin1Char('.')))
        return name;
    return name + QLatin1Char('.') + extension;
}

// Asks for the file an export writes, under the menu entry's caption; empty
// when the user cancels.
QString askExportName(ZirkWindow* window, const QString& menuText, const QString& extension)
{
    const QString name =
        zirkAsker().saveFileName(window, caption(menuText), QString(), QStringLiteral("*.") + extension);
    // A cancelled dialog stays empty instead of turning into ".svg" or the like.
    return name.isEmpty() ? name : withExtension(name, extension);
}

using DrawingSaver = bool (*)(ZirkDocument&, const ZirkTransform&, const QSize&, const QColor&,
                              const QString&, QString*, const ZirkGridShown&);

// Export To SVG and Export To PDF: the visible area, under a name the user
// picks, in the format save writes.
void exportDrawing(ZirkWindow* window, const QString& menuText, const QString& extension, DrawingSaver save)
{
    ZirkView* v = window->view();
    ZirkDocument* doc = window->document();
    if (!v || !doc)
        return;
    const QString name = askExportName(window, menuText, extension);
    if (name.isEmpty())
        return;
    QString error;
    // The saver gets the view's transform, visible size and grid choice, but the background comes
    // from the preferences. On failure it fills error with the text the warning shows.
    if (!save(*doc, v->transform(), v->visibleSize(), zirkPreferences().paint.background, name, &error,
              v->gridShown()))
        zirkWarning(window, ZirkWindow::tr("Export Failed"), error);
}

} // namespace

bool zirkPrintView(ZirkDocument& document, const ZirkTransform& transform, const QSize& visible,
                   QPrinter* printer, QString* error, const ZirkGridShown& shown)
{
    // Not full page, so the painter's viewport is the printable part of the page, and the target
    // is fitted into that.
    printer->setFullPage(false);
    // The page counts in screen pixels (96 to the inch), so that labels and
    // measurements, which are laid out in the printer's own metrics, come
    // out at the size the drawing's scale gives them; at the printer's full
    // resolution they would be scaled twice. Lines and points still reach
    // the printer at a finer step than a pixel.
    printer->setResolution(96);
    QPainter painter;
    // A printer that will not start gives a message only when the caller asked for one; the
    // preview passes no error string.
    if (!painter.begin(printer)) {
        if (error)
            *error = ZirkWindow::tr("The printer could not be started.");
        return false;
    }
    // The visible area at screen size, shrunk to the printable part of the
    // page when larger, and centred on it.
    const QRect area(QPoint(0, 0), visible);
    const QRect target = zirkPrintTarget(painter.viewport(), visible.width(), visible.height(),
                                         printer->logicalDpiX(), printer->logicalDpiY());
    // The window is the visible area in screen pixels and the viewport is the fitted target, so
    // the painter scales the view's coordinates onto the page. The clip keeps anything drawn
    // beyond the visible area off it.
    painter.setViewport(target);
    painter.setWindow(area);
    painter.setClipRect(area);
    // The grid is painted first, so the figure lies over it.
    zirkPaintGrid(painter, transform, QRectF(area), shown);
    document.printDraw(painter, transform);
    // end() reports whether the page was really sent; a failure here gets a different message from
    // a failure at start.
    if (!painter.end()) {
        if (error)
            *error = ZirkWindow::tr("The page could not be printed.");
        return false;
    }
    return true;
}

void ZirkWindow::filePrint()
{
    ZirkView* v = view();
    ZirkDocument* doc = document();
    if (!v || !doc)
        return;
    // Uses the document's own printer, so the dialog shows what was chosen for it last time.
    QPrinter* printer = zirkDocumentPrinter(doc);
    QPrintDialog dialog(printer, this);
    // A cancelled dialog prints nothing.
    if (zirkAsker().exec(&dialog) != QDialog::Accepted)
        return;
    QString error;
    if (!zirkPrintView(*doc, v->transform(), v->visibleSize(), printer, &error, v->gridShown()))
        zirkWarning(this, tr("Print Failed"), error);
}

void ZirkWindow::filePrintPreview()
{
    ZirkView* v = view();
    ZirkDocument* doc = document();
    if (!v || !doc)
        return;
    // Shares the document's printer with Print, so settings changed in the preview stay for the
    // next print.
    QPrintPreviewDialog dialog(zirkDocumentPrinter(doc), this);
    dialog.setObjectName(QStringLiteral("PrintPreviewDialog"));
    dialog.setWindowTitle(caption(tr("Print Pre&view...")));
    // The page as it prints; the dialog's own Print button prints it so.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        // The view and document are looked up again each time the preview asks for a page.
        // Failures are silent because no error string is passed.
        ZirkView* shown = view();
        ZirkDocument* d = document();
        if (shown && d)
            zirkPrintView(*d, shown->transform(), shown->visibleSize(), printer, nullptr, shown->gridShown());
    });
    zirkAsker().exec(&dialog);
}

void ZirkWindow::fileExportToImage()
{
    ZirkView* v = view();
    ZirkDocument* doc = document();
    if (!v || !doc)
        return;
    const QString title = caption(tr("E&xport To Image..."));
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ExportImageDialog"));
    dialog.setModal(true);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(5);
    layout->addWidget(new QLabel(tr("Choose the File Format:"), &dialog));
    auto* formats = new QListWidget(&dialog);
    formats->setObjectName(QStringLiteral("formatList"));
    for (const QString& f : zirkPictureFormats())
        formats->addItem(f);
    // png is preselected when it is among the formats; otherwise nothing is current until the user
    // picks one.
    const QList<QListWidgetItem*> png = formats->findItems(QStringLiteral("png"), Qt::MatchExactly);
    if (!png.isEmpty()) {
        formats->setCurrentItem(png.first());
        png.first()->setSelected(true);
    }
    layout->addWidget(formats);
    layout->addSpacing(15);
    auto* quality = new QCheckBox(tr("High Quality Image"), &dialog);
    quality->setObjectName(QStringLiteral("highQualityBox"));
    layout->addWidget(quality);
    layout->addSpacing(15);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(tr("OK"), &dialog);
    ok->setObjectName(QStringLiteral("buttonOk"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    auto* cancel = new QPushButton(tr("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Cancelling, or pressing OK with no format chosen, ends the export before any file name is
    // asked for.
    if (zirkAsker().exec(&dialog) != QDialog::Accepted || !formats->currentItem())
        return;

    const QString format = formats->currentItem()->text();
    // The extension comes from the format name: "PNG" gives "png", and "JPEG" or "jpeg" gives
    // "jpg". The writer still gets the format as listed.
    QString extension = format.toLower();
    if (extension == QLatin1String("jpeg"))
        extension = QStringLiteral("jpg");
    QString name = zirkAsker().saveFileName(nullptr, title, QString(), QStringLiteral("*.") + extension);
    if (name.isEmpty())
        return;
    // A picture without an extension is one no other program recognises.
    name = withExtension(name, extension);

    const QSize visible = v->visibleSize();
    const QColor background = zirkPreferences().paint.background;
    QImage image;
    // The plain path renders once at screen size. The high-quality path can take long, hence the
    // wait cursor and the message.
    if (!quality->isChecked()) {
        image = zirkRenderImage(*doc, v->transform(), visible, background, v->gridShown());
    } else {
        // A wait cursor while the tiles are drawn; afterwards the window gets
        // back whatever cursor it had.
        const bool hadCursor = testAttribute(Qt::WA_SetCursor);
        const QCursor previous = cursor();
        setCursor(Qt::WaitCursor);
        // Redraws the window at once, before the render holds up the event loop.
        repaint();
        statusBar()->showMessage(tr("Exporting, Please wait..."));
        image = zirkRenderHighQuality(*doc, v->transform(), visible, background, {}, v->gridShown());
        if (hadCursor)
            setCursor(previous);
        else
            unsetCursor();
        // Refreshes the view's status with no modifier held, once the render is over.
        v->updateStatus(Qt::NoModifier);
    }
    QString error;
    // The image is written in the format the user picked; a failed write is reported with the
    // saver's message.
    if (!zirkSaveImage(image, name, format, &error))
        zirkWarning(this, tr("Export Failed"), error);
}

void ZirkWindow::fileExportToSvg()
{
    exportDrawing(this, tr("Export To SV&G..."), QStringLiteral("svg"), zirkSaveSvg);
}

void ZirkWindow::fileExportToPdf()
{
    exportDrawing(this, tr("Export To PD&F..."), QStringLiteral("pdf"), zirkSavePdf);
}

void ZirkWindow::fileCopyToClipboard()
{
    ZirkView* v = view();
    ZirkDocument* doc = document();
    if (!v || !doc)
        return;
    const QSize visible = v->visibleSize();
    const QColor background = zirkPreferences().paint.background;
    // The clipboard takes ownership of the mime data, so it is allocated here and never deleted.
    auto* data = new QMimeData;
    data->setImageData(zirkRenderImage(*doc, v->transform(), visible, background, v->gridShown()));
    // The SVG is written to an in-memory buffer. Only when that succeeds does the clipboard get an
    // image/svg+xml copy beside the bitmap, which is always set.
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    if (zirkWriteSvg(*doc, v->transform(), visible, background, &svg, windowTitle(), v->gridShown()))
        data->setData(QStringLiteral("image/svg+xml"), svg.data());
    QApplication::clipboard()->setMimeData(data);
}

void ZirkWindow::fileChooseLanguage()
{
    // The file dialog opens at the current translation file in the language folder.
    const QString start = zirkLanguageDir() + QLatin1Char('/') + configGet(QStringLiteral("Language"));
    const QString chosen =
        zirkAsker().openFileName(this, caption(tr("Choose &Language...")), start, QStringLiteral("*.qm"));
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    const QString dir = info.absolutePath();
    const QString file = info.fileName();
    {
        // Try it first: a file that is no translation changes nothing.
        QTranslator probe;
        // The probe is discarded at the end of the block, and the settings are written only when
        // it loads.
        if (!probe.load(file, dir))
            return;
    }
    // Both settings are stored before zirkLoadTranslation, which is given no file of its own.
    configSet(QStringLiteral("LanguageDir"), dir);
    configSet(QStringLiteral("Language"), file);
    zirkLoadTranslation();
    zirkAsker().message(this, QMessageBox::Information, tr("Language Change"),
                        tr("You will need to restart ZIRK for the language change to fully take effect."),
                        QMessageBox::Ok, QMessageBox::Ok);
}

void ZirkWindow::editPreferences()
{
    ZirkPreferencesDialog dialog(this);
    zirkAsker().exec(&dialog);
}

void ZirkWindow::help()
{
    // The guide's path depends on the language folder and the chosen language; a missing file is
    // reported with the full path.
    const QString path = zirkHelpPath(zirkLanguageDir(), configGet(QStringLiteral("Language")));
    if (QFileInfo(path).isFile()) {
        ZirkHelpBrowser::showHelp(path);
        return;
    }
    zirkWarning(this, tr("File Not Found"), tr("Sorry, I am afraid that file %1 does not exist.").arg(path));
}

void ZirkWindow::helpAbout()
{
    // Falls back to "1.0" when the application has no version set.
    const QString version = QCoreApplication::applicationVersion().isEmpty()
        ? QStringLiteral("1.0")
        : QCoreApplication::applicationVersion();
    zirkAsker().message(
        this, QMessageBox::Information, tr("About ZIRK"),
        tr("ZIRK v%1\n\nPlane geometry: constructions that move, measurements, calculations, "
           "and recorded constructions that play on new figures.\n\nMade by the ZIRK developers. "
           "The user guide (Help, F1) is in %2.")
            .arg(version, QDir::toNativeSeparators(zirkLanguageDir())),
        QMessageBox::Ok, QMessageBox::Ok);
}

// ---------------------------------------------------------------- figures
// TikZ for LaTeX documents, and the selected points on curves running one
// cycle as an animated GIF or SVG.
#include "document/zirkanimation.h"
#include "document/zirkpainting.h"
#include "output/zirkanimatedsvg.h"
#include "output/zirkgif.h"
#include "output/zirktikz.h"

namespace {

// Fits zirkSaveTikz to the DrawingSaver signature, with its extra flag fixed to false, so TikZ
// export can go through exportDrawing.
bool saveTikzDocument(ZirkDocument& doc, const ZirkTransform& t, const QSize& size, const QColor& background,
                      const QString& fileName, QString* error, const ZirkGridShown& shown)
{
    return zirkSaveTikz(doc, t, size, background, false, fileName, error, shown);
}

// Frames of one cycle and their rate in the window's animated exports.
constexpr int animationFrames = 60;
// Both are passed unchanged to the GIF writer and the SVG writer.
constexpr double animationRate = 30;

void exportAnimation(ZirkWindow* window, const QString& menuText, const QString& extension)
{
    ZirkView* v = window->view();
    ZirkDocument* doc = window->document();
    if (!v || !doc)
        return;
    // Only the selected items that ZirkAnimation::animatable accepts move; the rest of the
    // selection is ignored.
    QList<G_ref*> points;
    for (G_ref* r : doc->selection().refs())
        if (ZirkAnimation::animatable(r))
            points.append(r);
    const QSize size = v->visibleSize();
    const ZirkTransform t = v->transform();
    // The view's corners in world coordinates give the area the animation covers. normalized()
    // orders the corners whichever way the transform flips the axes, for example when screen y
    // grows downward and world y upward.
    const G_point topLeft = zirkToWorld(t, G_point(0, 0));
    const G_point bottomRight = zirkToWorld(t, G_point(size.width(), size.height()));
    ZirkAnimation animation(
        points, QRectF(QPointF(topLeft.x, topLeft.y), QPointF(bottomRight.x, bottomRight.y)).normalized());
    // An empty animation is refused before the file name is asked for, with a hint to select
    // points on curves.
    if (animation.isEmpty()) {
        zirkWarning(window, caption(menuText),
                    ZirkWindow::tr("Select the points on curves that should move."));
        return;
    }
    const QString name = askExportName(window, menuText, extension);
    if (name.isEmpty())
        return;
    QString error;
    // The extension chooses the writer: "gif" picks the GIF one, and anything else picks the SVG
    // one.
    const bool written = extension == QLatin1String("gif")
        ? zirkSaveAnimatedGif(*doc, animation, t, size, zirkPreferences().paint.background, animationFrames,
                              animationRate, name, &error, v->gridShown())
        : zirkSaveAnimatedSvg(*doc, animation, t, size, zirkPreferences().paint.background, animationFrames,
                              animationRate, name, &error, v->gridShown());
    // A failure shows the writer's message. Success shows the written file and its size in the
    // status bar, for example "out.gif: 48213 bytes".
    if (!written)
        zirkWarning(window, ZirkWindow::tr("Export Failed"), error);
    else
        window->statusBarMessage(
            ZirkWindow::tr("%1: %2 bytes").arg(QDir::toNativeSeparators(name)).arg(QFileInfo(name).size()));
}

} // namespace

void ZirkWindow::fileExportToTikz()
{
    exportDrawing(this, tr("Export To &TikZ..."), QStringLiteral("tex"), saveTikzDocument);
}

void ZirkWindow::fileExportAnimatedGif()
{
    exportAnimation(this, tr("Export Animated G&IF..."), QStringLiteral("gif"));
}

void ZirkWindow::fileExportAnimatedSvg()
{
    exportAnimation(this, tr("Export Animate&d SVG..."), QStringLiteral("svg"));
}
