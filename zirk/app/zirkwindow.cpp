/*
 * Main windows, each showing one view of a document; a construction also gets a list beside its
 * view in a splitter. A static list of all live windows lets a new window cascade from the newest
 * visible one and lets opening find a window that already shows a file. Opening a file goes
 * through four checks in order: the file exists, no window shows it yet, it can be read, and it
 * looks like a sketch. Only then is it fully loaded into a new or reused window. Saving writes
 * through saveZirkFile, then clears the modified flag and emits documentSaved. The style and font
 * commands pass their values to the document and refresh the menus.
 */
#include "app/zirkwindow.h"

#include "app/zirkmenumaintainer.h"
#include "app/zirkrecovery.h"
#include "dialogs/zirkasker.h"
#include "app/zirkwindowgrid.h"

#include "config/zirkconfig.h"
#include "document/zirkconstruction.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "document/zirkplay.h"
#include "document/zirkstyles.h"
#include "graph/g_ref.h"
#include "view/zirkconstructionlist.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Windows in creation order: the constructor appends and the destructor removes, so the list holds
// exactly the live windows.
QList<ZirkWindow*>& windowList()
{
    static QList<ZirkWindow*> list;
    return list;
}

// One Quick Play folder is shared by all windows; each new window reloads it from the
// configuration.
QString& quickPlayDir()
{
    static QString dir;
    return dir;
}

// Two names of one file compare equal however they were written.
QString canonical(const QString& name)
{
    // canonicalFilePath is empty for a file that does not exist, so the absolute path is used
    // instead; "a/../b.zrk" and "b.zrk" give the same result either way.
    const QFileInfo info(name);
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? info.absoluteFilePath() : c;
}

// Whether file starts like a sketch or a construction. When the file
// cannot be read at all, *reason says why, in words for the user.
bool testZirkFile(QFile& file, QString* reason)
{
    const QFileInfo info(file.fileName());
    // A folder gets a reason of its own instead of whatever opening it would report.
    if (info.isDir()) {
        *reason = ZirkWindow::tr("it is a folder, not a file");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.error() == QFileDevice::PermissionsError || !info.isReadable()
            ? ZirkWindow::tr("you are not allowed to read it")
            : file.errorString();
        return false;
    }
    // A read error during the test overrides its verdict. The caller tells an unreadable file
    // (reason set) from an invalid one (false with an empty reason).
    const bool valid = quickFileTest(file).valid;
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    return valid;
}

} // namespace

ZirkWindow::ZirkWindow(ZirkDocument* document)
{
    // Closing deletes the window, and the destructor then takes it out of the window list.
    setAttribute(Qt::WA_DeleteOnClose);
    quickPlayDir() = configGet(QStringLiteral("QuickPlayDirectory"));
    // A null document means a new empty sketch, which this window then holds.
    if (!document)
        document = new ZirkDocument;
    setIconSize(QSize(32, 32));
    // Placed before the layout is built, so the width buildLayout reads for the construction list
    // is the placed width.
    placeWindow();
    buildLayout(document);
    setCaption();
    // The menus are built only after the view exists, since their entries look at it.
    mMaintainer = std::make_unique<ZirkMenuMaintainer>(this);
    mZoomLabel = new QLabel(this);
    mZoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    statusBar()->addPermanentWidget(mZoomLabel);
    statusBar()->show();
    statusBarMessage(QString());
    windowList().append(this);
    // Windows made before any keeper exists are not watched.
    if (ZirkRecovery* recovery = ZirkRecovery::current())
        recovery->watch(document);
    updateMenus();
}

ZirkWindow::~ZirkWindow()
{
    windowList().removeAll(this);
    // The menus first: their entries look at the view while they go.
    mMaintainer.reset();
}

void ZirkWindow::buildLayout(ZirkDocument* document)
{
    if (document->isConstruction()) {
        auto* splitter = new QSplitter(Qt::Horizontal, this);
        splitter->setOpaqueResize(true);
        // A handle wide enough to find and grab.
        splitter->setHandleWidth(std::max(splitter->handleWidth(), 8));
        mView = new ZirkView(document, splitter);
        // The cast relies on isConstruction being true only for a ZirkConstruction.
        mList = new ZirkConstructionList(static_cast<ZirkConstruction*>(document), splitter);
        splitter->addWidget(mView);
        splitter->addWidget(mList);
        mList->resize(60, 600);
        // The list keeps the width the user last dragged it to (narrow but
        // readable at first); the view takes the rest, and only the view
        // grows with the window.
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 0);
        splitter->setChildrenCollapsible(false);
        // A remembered "300" in an 800-pixel window stays 300, giving sizes {500, 300}; max(1, …)
        // keeps the view's share positive in a very narrow window.
        const int list = zirkListWidth(configGet(QStringLiteral("ConstructionListWidth")), width());
        splitter->setSizes({std::max(1, width() - list), list});
        // Remembered once the dragging has stopped, not at every step of it.
        auto* remember = new QTimer(splitter);
        remember->setSingleShot(true);
        remember->setInterval(400);
        // Each move restarts the single-shot timer, so the width is saved 400 ms after the last
        // move.
        connect(splitter, &QSplitter::splitterMoved, remember, qOverload<>(&QTimer::start));
        connect(remember, &QTimer::timeout, splitter, [splitter] {
            const QList<int> sizes = splitter->sizes();
            // Only a list with a real width is saved, so a zero size never becomes the remembered
            // width.
            if (sizes.size() == 2 && sizes.at(1) > 0)
                configSet(QStringLiteral("ConstructionListWidth"), QString::number(sizes.at(1)));
        });
        setCentralWidget(splitter);
    } else {
        mList = nullptr;
        mView = new ZirkView(document, this);
        setCentralWidget(mView);
    }
    connect(mView, &ZirkView::statusBarMessage, this, &ZirkWindow::statusBarMessage);
    connect(mView, &ZirkView::updateMenus, this, &ZirkWindow::updateMenus);
    mView->setGridShown(zirkGridPreferences());
}

// --- Size and place -------------------------------------------------------------------

QSize zirkWindowSize(const QString& remembered, const QSize& available)
{
    // 800x600 unless "WxH" parses to two positive numbers. "1024x 700" gives 1024x700, "100x100"
    // is raised to 320x240, and "abc" stays 800x600. The result is then bounded to the screen, one
    // dimension at a time.
    QSize size(800, 600);
    const QStringList parts = remembered.split(QLatin1Char('x'));
    if (parts.size() == 2) {
        bool okW = false, okH = false;
        const int w = parts.at(0).trimmed().toInt(&okW);
        const int h = parts.at(1).trimmed().toInt(&okH);
        if (okW && okH && w > 0 && h > 0)
            size = QSize(std::max(w, 320), std::max(h, 240));
    }
    if (available.isValid())
        size = size.boundedTo(available);
    return size;
}

QPoint zirkCascadePosition(const QRect& previous, const QSize& size, const QRect& available)
{
    // A previous window at (100,100) with an 800x600 size on a 1280x1024 screen gives (130,130).
    // From x = 500, the check 530+800 > 1280 sends x back to the left edge. The +1 is needed
    // because QRect's right() and bottom() are inclusive.
    const int step = 30;
    QPoint at = previous.topLeft() + QPoint(step, step);
    if (available.isValid()) {
        // Back to the top left of the screen when the next step would push
        // the window off it.
        if (at.x() + size.width() > available.right() + 1)
            at.setX(available.left());
        if (at.y() + size.height() > available.bottom() + 1)
            at.setY(available.top());
    }
    return at;
}

int zirkListWidth(const QString& remembered, int windowWidth)
{
    bool ok = false;
    const int w = remembered.trimmed().toInt(&ok);
    // Anything unparsable or not positive falls back to 240 pixels.
    const int chosen = ok && w > 0 ? w : 240;
    // The view keeps at least half the window.
    return std::clamp(chosen, 40, std::max(40, windowWidth / 2));
}

void ZirkWindow::placeWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the rectangle is invalid, and nothing below is bounded to it.
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Beside an open window: its size, a step below and to the right of it,
    // so that none hides another exactly.
    for (auto it = windowList().crbegin(); it != windowList().crend(); ++it) {
        const ZirkWindow* w = *it;
        // Maximized, minimized or full-screen windows are skipped, because their size is not a
        // normal window size to copy.
        if (w != this && w->isVisible() && !w->isMaximized() && !w->isMinimized() && !w->isFullScreen()) {
            resize(w->size().boundedTo(available.isValid() ? available.size() : w->size()));
            move(zirkCascadePosition(w->frameGeometry(), w->frameGeometry().size(), available));
            return;
        }
    }
    // Otherwise the size (and state) of the last window closed; the window
    // system chooses the place.
    resize(zirkWindowSize(configGet(QStringLiteral("WindowSize")), available.size()));
    if (configGet(QStringLiteral("WindowMaximized")) == QLatin1String("true"))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void ZirkWindow::rememberPlace()
{
    const bool maximized = isMaximized();
    // Stored as "true" or an empty string, the two values placeWindow tells apart.
    configSet(QStringLiteral("WindowMaximized"), maximized ? QStringLiteral("true") : QString());
    // A maximized or full-screen window remembers its normal size, so that un-maximizing a new
    // window restores something sensible.
    const QSize size = maximized || isFullScreen() ? normalGeometry().size() : this->size();
    // An empty size is never stored, so placeWindow keeps its default instead.
    if (size.isValid() && !size.isEmpty())
        configSet(QStringLiteral("WindowSize"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
}

ZirkDocument* ZirkWindow::document() const
{
    // mView is null only while setDocument swaps layouts.
    return mView ? mView->document() : nullptr;
}

bool ZirkWindow::menusActive() const
{
    // The menus stay inactive while the view is in the middle of an interaction, so no command
    // starts halfway through one.
    return mView && mView->interactionState() == ZirkView::Idle && mView->menusEnabled();
}

void ZirkWindow::setCaption()
{
    ZirkDocument* doc = document();
    if (doc && !doc->fileName().isEmpty())
        setWindowTitle(QStringLiteral("zirk: ") + doc->fileName());
    else
        setWindowTitle(tr("zirk: Untitled"));
    // A document that arrives modified (a recovered copy, a new view of
    // unsaved work) says so at once.
    if (doc && doc->isModified() && mView)
        mView->documentModified();
}

QList<ZirkWindow*> ZirkWindow::windows()
{
    return windowList();
}

// Untitled documents never match, and an empty name matches nothing; names are compared in
// canonical form.
ZirkWindow* ZirkWindow::windowShowing(const QString& fileName)
{
    if (fileName.isEmpty())
        return nullptr;
    const QString wanted = canonical(fileName);
    for (ZirkWindow* w : windowList()) {
        ZirkDocument* doc = w->document();
        if (doc && !doc->fileName().isEmpty() && canonical(doc->fileName()) == wanted)
            return w;
    }
    return nullptr;
}

QString ZirkWindow::quickPlayDirectory()
{
    return quickPlayDir();
}

// --- Windows --------------------------------------------------------------------------

void ZirkWindow::newSketch()
{
    (new ZirkWindow)->show();
}

void ZirkWindow::newConstruction()
{
    (new ZirkWindow(new ZirkConstruction))->show();
}

// The new window shares this document; askToSave counts such views before asking.
void ZirkWindow::newView()
{
    if (document())
        (new ZirkWindow(document()))->show();
}

void ZirkWindow::statusBarMessage(const QString& text)
{
    statusBar()->showMessage(text);
    // The zoom is rounded to the nearest percent: 1.235 gives floor(123.5 + 0.5) = 124%.
    const double zoom = mView ? mView->zoom() : 1.0;
    const QString label = tr("Zoom:") + QLatin1Char(' ')
        + QString::number(qint64(std::floor(zoom * 100 + 0.5))) + QLatin1Char('%');
    // repaint draws the label at once, and only when its text changed.
    if (mZoomLabel && mZoomLabel->text() != label) {
        mZoomLabel->setText(label);
        mZoomLabel->repaint();
    }
}

void ZirkWindow::updateMenus()
{
    if (mMaintainer)
        mMaintainer->update();
}

void ZirkWindow::setDocument(ZirkDocument* document)
{
    // The old menus stay aside until the new ones are built.
    std::unique_ptr<ZirkMenuMaintainer> old = std::move(mMaintainer);
    // The bar is emptied first, so the new maintainer builds into an empty bar.
    menuBar()->clear();
    QWidget* central = takeCentralWidget();
    // Pointers are cleared before the old widgets are deleted, so document() returns null rather
    // than a dangling view meanwhile.
    mView = nullptr;
    mList = nullptr;
    delete central; // the old view gives up its share of the old document
    buildLayout(document);
    setCaption();
    // Shown at once, so the new view sizes itself and draws from the new document.
    centralWidget()->show();
    mMaintainer = std::make_unique<ZirkMenuMaintainer>(this);
    old.reset();
    // Each document that enters a window is watched; watching is idempotent for one already known.
    if (ZirkRecovery* recovery = ZirkRecovery::current())
        recovery->watch(document);
    statusBarMessage(QString());
    updateMenus();
}

// --- Opening -------------------------------------------------------------------------------

bool ZirkWindow::openFile(const QString& fileName, ZirkWindow* window)
{
    // window may be null (from start-up), and the warnings then have no parent.
    if (!QFileInfo::exists(fileName)) {
        zirkWarning(window, tr("File Not Found"),
                    tr("Sorry, I am afraid that file %1 does not exist.").arg(fileName));
        return false;
    }
    // One file, one document: two documents of one file would overwrite
    // each other's saves.
    if (ZirkWindow* showing = windowShowing(fileName)) {
        // The existing window is brought forward; nothing is reloaded and the call counts as a
        // success.
        showing->show();
        showing->raise();
        showing->activateWindow();
        return true;
    }
    {
        // A file that cannot be read says why (the user can mend that);
        // only a file that reads and is no sketch is called invalid.
        QFile file(fileName);
        QString reason;
        const bool valid = testZirkFile(file, &reason);
        if (!reason.isEmpty()) {
            zirkWarning(window, tr("Cannot Read File"),
                        tr("Sorry, the file %1 cannot be read: %2.").arg(fileName, reason));
            return false;
        }
        if (!valid) {
            zirkWarning(window, tr("Invalid file"),
                        tr("The file %1 does not look like a valid ZIRK file.").arg(fileName));
            return false;
        }
    }
    QString message;
    // The full load can still fail after a good quick test; its message is shown as it stands.
    ZirkDocument* doc = loadZirkFile(fileName, &message);
    if (!doc) {
        zirkWarning(window, tr("Invalid file"), message);
        return false;
    }
    if (window)
        window->setDocument(doc);
    else
        window = new ZirkWindow(doc);
    // The loaded document takes the name as given, is marked unmodified, and announces the file
    // the same way saveTo does after a save.
    doc->setFileName(fileName);
    doc->setModified(false);
    emit doc->documentSaved(fileName);
    // Showing sizes the new view, which draws its buffer from the document
    // then (setDocument shows it at once): drawing it again here would paint
    // a large sketch twice before it appears.
    window->show();
    return true;
}

void ZirkWindow::openDialog()
{
    const QString name = zirkAsker().openFileName(this, tr("Open"), QString(), QStringLiteral("*.zrk *.zrc"));
    if (name.isEmpty())
        return;
    // Into this window: ask about the changes first, but keep the document
    // until the new one has been read.
    if (!openInNewWindow && !askToSave())
        return;
    ZirkConfig& config = zirkConfig();
    compactRecentFiles();
    const int n = config.recentListSize();
    // A file already in the recent list goes through fileOpenRecent, so that list's bookkeeping
    // applies. Entry k maps to id 78+k, which fileOpenRecent turns back into entry k: k = 1 gives
    // id 79, then n = 0, then recentFile(1).
    for (int k = 1; k <= n; ++k) {
        if (config.recentFile(k) == name) {
            fileOpenRecent(78 + k);
            return;
        }
    }
    // Only a successful open goes into the recent list.
    if (openFile(name, openInNewWindow ? nullptr : this))
        pushRecentFile(name);
}

void ZirkWindow::fileOpen()
{
    // The flag is false only for this one call and is then set back to its default of true.
    openInNewWindow = false;
    openDialog();
    openInNewWindow = true;
}

void ZirkWindow::fileOpenInNewWindow()
{
    openInNewWindow = true;
    openDialog();
}

void ZirkWindow::fileOpenRecent(int id)
{
    // Ids from 79 upward map to entries 1…n; any other id does nothing.
    const int n = id - 79;
    ZirkConfig& config = zirkConfig();
    if (n < 0 || n >= config.recentListSize())
        return;
    const QString path = config.recentFile(n + 1);
    if (path.isEmpty())
        return;
    // Success and failure are both reported back to the recent list.
    if (openFile(path, openInNewWindow ? nullptr : this))
        config.recentFileOpened(n + 1);
    else
        config.recentFileFailed(n + 1);
}

// --- Closing and saving ------------------------------------------------------------------

bool ZirkWindow::askToSave()
{
    ZirkDocument* doc = document();
    // A document that is unmodified, or still shown in another window, closes without a question.
    if (!doc || !doc->isModified() || ZirkView::viewsHolding(doc) > 1)
        return true;
    const auto answer = zirkAsker().message(
        this, QMessageBox::Warning, tr("Save?"), tr("Would you like to save your changes?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return true;
    // Cancel or a dismissed box keeps the window open.
    if (answer != QMessageBox::Yes)
        return false;
    fileSave();
    // A failed save or a cancelled Save As leaves the document modified, so the window stays open.
    return !doc->isModified();
}

bool ZirkWindow::queryClose()
{
    if (!askToSave())
        return false;
    if (mView)
        mView->windowClosing();
    return true;
}

void ZirkWindow::closeEvent(QCloseEvent* event)
{
    // The place is remembered only when the close is accepted, so a cancelled close changes
    // nothing.
    if (queryClose()) {
        rememberPlace();
        event->accept();
    } else
        event->ignore();
}

bool ZirkWindow::saveTo(const QString& name)
{
    ZirkDocument* doc = document();
    if (!doc)
        return false;
    // On failure the document keeps its old name and stays modified.
    if (!saveZirkFile(*doc, name)) {
        zirkWarning(this, tr("Save Failed"),
                    tr("The file %1 could not be written. Your changes are still here: "
                       "save them under another name or in another folder.")
                        .arg(name));
        return false;
    }
    doc->setFileName(name);
    doc->setModified(false);
    emit doc->documentSaved(name);
    return true;
}

void ZirkWindow::fileSave()
{
    ZirkDocument* doc = document();
    if (!doc)
        return;
    // An untitled document goes through Save As to get a name.
    if (doc->fileName().isEmpty())
        fileSaveAs();
    else
        saveTo(doc->fileName());
}

void ZirkWindow::fileSaveAs()
{
    ZirkDocument* doc = document();
    if (!doc)
        return;
    const bool construction = doc->isConstruction();
    QString name = zirkAsker().saveFileName(this, tr("Save As"), doc->fileName(),
                                            construction ? QStringLiteral("*.zrc") : QStringLiteral("*.zrk"));
    if (name.isEmpty())
        return;
    // An extension is added only when the file's own name has no dot: "circle" becomes
    // "circle.zrc", while "my.sketch" is kept as typed.
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += construction ? QStringLiteral(".zrc") : QStringLiteral(".zrk");
    // The name is final only now: confirm replacing what is there.
    ZirkWindow* other = windowShowing(name);
    // Another view of this same document may save over its file; a different document's file may
    // not.
    if (other && other->document() != doc) {
        zirkWarning(this, tr("File In Use"),
                    tr("The file %1 is open in another window. Close that window first, or "
                       "choose another name.")
                        .arg(name));
        return;
    }
    // Replacing the document's own file needs no confirmation; for any other existing file, "No"
    // is the default.
    if (QFileInfo::exists(name) && canonical(name) != canonical(doc->fileName())
        && zirkAsker().message(this, QMessageBox::Warning, tr("Replace File?"),
                               tr("The file %1 already exists. Do you want to replace it?").arg(name),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    if (saveTo(name))
        pushRecentFile(name);
}

void ZirkWindow::fileCopyAsConstruction()
{
    ZirkDocument* doc = document();
    if (!doc)
        return;
    // A null result means the sketch could not be converted.
    std::unique_ptr<ZirkConstruction> construction = copyAsConstruction(*doc);
    if (!construction) {
        zirkWarning(this, tr("Copy As Construction"),
                    tr("The sketch could not be copied into a construction."));
        return;
    }
    // Marked modified so that closing the new window asks to save it.
    construction->setModified(true);
    (new ZirkWindow(construction.release()))->show();
}

// --- Styles ------------------------------------------------------------------------------------

void ZirkWindow::setColor(const QColor& color)
{
    // The menus are refreshed even without a document, so their checked entries match the current
    // state.
    if (ZirkDocument* doc = document())
        doc->setColor(color);
    updateMenus();
}

void ZirkWindow::setPenStyle(int style)
{
    if (ZirkDocument* doc = document())
        doc->setPenStyle(style);
    updateMenus();
}

void ZirkWindow::setPenWidth(int width)
{
    if (ZirkDocument* doc = document())
        doc->setPenWidth(width);
    updateMenus();
}

void ZirkWindow::setPointStyle(int style)
{
    if (ZirkDocument* doc = document())
        doc->setPointStyle(style);
    updateMenus();
}

void ZirkWindow::editColorBlack()
{
    setColor(QColor(Qt::black));
}
void ZirkWindow::editColorGray()
{
    setColor(QColor(Qt::gray));
}
void ZirkWindow::editColorRed()
{
    setColor(QColor(Qt::red));
}
void ZirkWindow::editColorGreen()
{
    setColor(QColor(Qt::green));
}
void ZirkWindow::editColorBlue()
{
    setColor(QColor(Qt::blue));
}
void ZirkWindow::editColorYellow()
{
    setColor(QColor(Qt::yellow));
}
void ZirkWindow::editColorMagenta()
{
    setColor(QColor(Qt::magenta));
}
void ZirkWindow::editColorCyan()
{
    setColor(QColor(Qt::cyan));
}

void ZirkWindow::editColorOther()
{
    ZirkDocument* doc = document();
    if (!doc)
        return;
    // A cancelled dialog returns an invalid colour, and the document is left unchanged.
    const QColor color = zirkAsker().color(this, currentColor(*doc), tr("Color"));
    if (color.isValid())
        doc->setColor(color);
    updateMenus();
}

void ZirkWindow::editPointstyleLargecircle()
{
    setPointStyle(3);
}
void ZirkWindow::editPointstyleMediumcircle()
{
    setPointStyle(2);
}
void ZirkWindow::editPointstyleSmallcircle()
{
    setPointStyle(1);
}
void ZirkWindow::editLinestyleSolid()
{
    setPenStyle(Qt::SolidLine);
}
void ZirkWindow::editLinestyleDashed()
{
    setPenStyle(Qt::DashLine);
}
void ZirkWindow::editLinestyleDotted()
{
    setPenStyle(Qt::DotLine);
}
void ZirkWindow::editLinestyleThin()
{
    // A pen width of 0 is Qt's cosmetic line, one pixel wide at any zoom.
    setPenWidth(0);
}
void ZirkWindow::editLinestyleNormal()
{
    setPenWidth(2);
}
void ZirkWindow::editLinestyleThick()
{
    setPenWidth(3);
}

void ZirkWindow::editFont(int size)
{
    if (ZirkDocument* doc = document())
        doc->setFontSize(size);
    updateMenus();
}

void ZirkWindow::editFontFont()
{
    ZirkDocument* doc = document();
    if (!doc)
        return;
    QFont font = currentFont(*doc);
    // The font is applied only when the dialog is accepted.
    if (zirkAsker().font(this, &font, tr("Font")))
        doc->setFont(font);
    updateMenus();
}

// --- Quick Play -------------------------------------------------------------------------------

void ZirkWindow::quickPlay(int index)
{
    // The submenu is found by its text, and the cast assumes it is a ZirkQuickPlayMenu.
    auto* menu = static_cast<ZirkQuickPlayMenu*>(mMaintainer ? mMaintainer->submenu("&Quick Play") : nullptr);
    // An index outside the listing only logs a warning.
    if (!menu || index < 0 || index >= menu->listing().size()) {
        qWarning("quickPlay: no construction file %d", index);
        return;
    }
    quickPlayFile(menu->listing().at(index));
}

bool ZirkWindow::quickPlayFile(const QString& path)
{
    ZirkDocument* doc = document();
    if (!doc || !mView)
        return false;
    // Any result from fileMatch other than 2 stops here with a warning and false.
    if (fileMatch(path, doc->selection().refs()) != 2) {
        qWarning("quickPlay: %s does not match the selection", qPrintable(path));
        return false;
    }
    // Play only what reads completely, not what its header promises.
    QString message;
    ZirkDocument* loaded = loadZirkFile(path, &message);
    // qobject_cast is null for a sketch or a failed load, and the delete below handles both cases.
    auto* construction = qobject_cast<ZirkConstruction*>(loaded);
    if (!construction) {
        delete loaded;
        qWarning("quickPlay: %s cannot be read", qPrintable(path));
        return false;
    }
    // The construction's place among the open constructions selects what to play, and canPlay
    // decides whether the selection allows it.
    const int which = ZirkConstruction::openConstructions().indexOf(construction);
    const bool playable = doc->canPlay(which);
    if (playable)
        mView->playConstruction(which);
    else
        qWarning("quickPlay: %s cannot be played on the selection", qPrintable(path));
    // The loaded construction is deleted as soon as the play call returns, whether or not it
    // played.
    delete construction;
    updateMenus();
    return playable;
}

void ZirkWindow::quickPlaySetDirectory()
{
    const QString dir = zirkAsker().directory(this, tr("Quick Play Directory"), quickPlayDirectory());
    if (dir.isEmpty())
        return;
    // The shared folder and the configuration both change, so this window and later ones agree.
    quickPlayDir() = dir;
    configSet(QStringLiteral("QuickPlayDirectory"), dir);
}

// --- Keys ----------------------------------------------------------------------------------------

void ZirkWindow::passModifiers(QKeyEvent* event, bool pressed)
{
    Qt::KeyboardModifiers mods = event->modifiers();
    Qt::KeyboardModifier changed = Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Shift:
        changed = Qt::ShiftModifier;
        break;
    case Qt::Key_Control:
        changed = Qt::ControlModifier;
        break;
    case Qt::Key_Alt:
        changed = Qt::AltModifier;
        break;
    default:
        break;
    }
    // The state after the event, whatever the platform reports with it.
    if (changed != Qt::NoModifier)
        mods = pressed ? (mods | changed) : (mods & ~changed);
    if (mView)
        mView->updateStatus(mods);
}

void ZirkWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape in the view stops every animation of its document.
    if (event->key() == Qt::Key_Escape && mView)
        mView->stopAnimations();
    QMainWindow::keyPressEvent(event);
    // The base class handles the key first; the view's status is updated after it.
    passModifiers(event, true);
}

void ZirkWindow::keyReleaseEvent(QKeyEvent* event)
{
    QMainWindow::keyReleaseEvent(event);
    passModifiers(event, false);
}
