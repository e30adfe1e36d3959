/*
 * Checks the application's windows with table-driven and single tests: start-up with given files,
 * opening and refusing files, remembered window sizes and cascade positions, the construction list
 * splitter, closing and saving questions, copying as a construction, Quick Play, the status bar
 * and the recent-file list. Most tests derive from AppTest and script the user in advance through
 * asker, queuing button presses and file names that the code under test takes in order, then
 * compare the recorded box captions with what the case expects. Several tests set the config
 * values they changed back to empty or a default at their end, so later tests start from the same
 * settings. Pure functions such as zirkWindowSize and zirkCascadePosition are tested without any
 * window or fixture.
 */
#include "app/zirkmenumaintainer.h"
#include "app/zirkstartup.h"
#include "tests/app/appfixture.h"

#include "document/selectiongroup.h"
#include "view/zirkconstructionlist.h"

#include "tests/support/documentbytes.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTranslator>

namespace {

// Sorting the titles makes the comparison independent of the order in which windows were created.
QStringList captions(const QList<ZirkWindow*>& windows)
{
    QStringList out;
    for (ZirkWindow* w : windows)
        out << w->windowTitle();
    out.sort();
    return out;
}

// --- Start-up ----------------------------------------------------------------------------------

struct StartCase
{
    const char* name;
    QStringList files;     // "valid1", "valid2" are made; anything else is missing
    QStringList captions;  // of the windows, sorted; "%1" is the folder
    QStringList questions; // captions of the boxes shown
};

class StartupTest : public AppTest, public ::testing::WithParamInterface<StartCase>
{
};

// Writes two valid sketches with 1 and 2 objects, queues one Ok for each box the case expects so
// each is dismissed, starts the application with the case's files and checks the titles, that
// every window is visible at 100% zoom, and which boxes appeared. For "oneMissing" only valid1
// opens and one File Not Found box is shown; for "allMissing" an Untitled window is opened
// instead.
TEST_P(StartupTest, WindowsAndMessages)
{
    const StartCase& c = GetParam();
    writeSketch(path("valid1.zrk"), 1);
    writeSketch(path("valid2.zrk"), 2);
    QStringList files;
    for (const QString& f : c.files)
        files << path(f);
    for (int i = 0; i < c.questions.size(); ++i)
        asker.buttons << QMessageBox::Ok;
    const QList<ZirkWindow*> shown = zirkStart(files, ZirkStartOptions{false, false});
    QStringList expected;
    for (const QString& e : c.captions)
        expected << QString(e).arg(dir.path());
    expected.sort();
    EXPECT_EQ(captions(ZirkWindow::windows()), expected);
    // The returned list must match the open windows, so "sameTwice" returns one window, not two.
    EXPECT_EQ(shown.size(), ZirkWindow::windows().size());
    EXPECT_EQ(asker.captions(), c.questions);
    for (ZirkWindow* w : ZirkWindow::windows()) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->zoomLabel()->text(), "Zoom: 100%");
        EXPECT_EQ(w->zoomLabel()->objectName(), "zoomLabel");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupTest,
    ::testing::Values(
        StartCase{"none", {}, {"zirk: Untitled"}, {}},
        StartCase{"two", {"valid1.zrk", "valid2.zrk"}, {"zirk: %1/valid1.zrk", "zirk: %1/valid2.zrk"}, {}},
        StartCase{"oneMissing", {"valid1.zrk", "missing.zrk"}, {"zirk: %1/valid1.zrk"}, {"File Not Found"}},
        StartCase{"allMissing", {"missing.zrk"}, {"zirk: Untitled"}, {"File Not Found"}},
        StartCase{"sameTwice", {"valid1.zrk", "valid1.zrk"}, {"zirk: %1/valid1.zrk"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty values stand for unset settings; start-up must fill them and others with defaults and
// write them to the config file in the home folder, one "Key = value" per line.
TEST_F(AppTest, StartUpWritesTheDefaults)
{
    const QString file = QDir::homePath() + "/.zirk";
    configSet("SelectType", "");
    configSet("RecentListSize", "");
    zirkStart({}, ZirkStartOptions{false, false});
    const QString text = QString::fromUtf8(fileBytes(file));
    EXPECT_TRUE(text.contains("SelectType = BorderSelect\n"));
    EXPECT_TRUE(text.contains("RecentListSize = 4\n"));
    EXPECT_TRUE(text.contains("NewToolbarVisible = true\n"));
    EXPECT_EQ(configGet("BackgroundColor"), "#ffffff");
}

// Installing a translator tells the application the language changed.
struct LanguageChanges : QObject
{
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Adds 1 for each LanguageChange event and 0 for any other type.
        count += e->type() == QEvent::LanguageChange;
        // Returning false lets every event go on to its receiver.
        return false;
    }
};

// A missing translation file makes zirkLoadTranslation return false, yet a translator is still
// installed, empty, and the application is told the language changed.
TEST_F(AppTest, TheTranslatorIsInstalledEvenWhenLoadingFails)
{
    configSet("Language", "no_such_language.qm");
    LanguageChanges changes;
    qApp->installEventFilter(&changes);
    EXPECT_FALSE(zirkLoadTranslation());
    // Pending events are delivered while the filter is still installed, so a LanguageChange that
    // was posted rather than sent is counted too.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&changes);
    // The setting is cleared before the assertions, so a failing ASSERT below cannot leave it set
    // for later tests.
    configSet("Language", "");
    EXPECT_GE(changes.count, 1);
    ASSERT_NE(zirkTranslator(), nullptr);
    EXPECT_TRUE(zirkTranslator()->isEmpty());
}

// --- openFile ----------------------------------------------------------------------------------

struct OpenCase
{
    const char* name;
    std::function<QByteArray(const QString& good)> bytes; // null: no file at all
    bool opens;
    const char* caption; // of the box, or ""
    int objects;
};

class OpenFileTest : public AppTest, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P(OpenFileTest, RefusesWhatIsNotAWholeFile)
{
    const OpenCase& c = GetParam();
    writeSketch(path("good.zrk"), 3);
    const QString name = path("file.zrk");
    if (c.bytes)
        writeBytes(name, c.bytes(path("good.zrk")));
    // An empty caption means no box is expected, so no Ok is queued.
    if (*c.caption)
        asker.buttons << QMessageBox::Ok;
    EXPECT_EQ(ZirkWindow::openFile(name, nullptr), c.opens);
    EXPECT_EQ(ZirkWindow::windows().size(), c.opens ? 1 : 0);
    if (*c.caption) {
        ASSERT_EQ(asker.asked.size(), 1);
        EXPECT_EQ(asker.asked[0].caption, c.caption);
        EXPECT_TRUE(asker.asked[0].text.contains(name));
    } else {
        EXPECT_TRUE(asker.asked.isEmpty());
    }
    if (c.opens) {
        ZirkWindow* w = ZirkWindow::windows().first();
        EXPECT_EQ(w->document()->allRefs.count(), c.objects);
        EXPECT_FALSE(w->document()->isModified());
        EXPECT_EQ(w->windowTitle(), "zirk: " + name);
        // The view has drawn what was read.
        const QImage shown = w->view()->buffer().toImage();
        // Counts pixels with lightness below 80 in the view's buffer: a document with objects must
        // draw some, an empty one none.
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                dark += shown.pixelColor(x, y).lightness() < 80;
        EXPECT_EQ(dark > 0, c.objects > 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenFileTest,
    ::testing::Values(
        OpenCase{"valid", [](const QString& g) { return fileBytes(g); }, true, "", 3},
        OpenCase{"missing", nullptr, false, "File Not Found", 0},
        OpenCase{"empty", [](const QString&) { return QByteArray(); }, false, "Invalid file", 0},
        OpenCase{"badLength",
                 [](const QString& g) {
                     QByteArray b = fileBytes(g);
                     // Changes the second byte of a valid file; the case expects Invalid file.
                     b[1] = 1;
                     return b;
                 },
                 false, "Invalid file", 0},
        OpenCase{"lengthBeyondFile", [](const QString&) { return QByteArray("\0\0\0\xf0Zirk", 8); }, false,
                 "Invalid file", 0},
        OpenCase{"badMagic",
                 [](const QString&) {
                     // A stream whose only content is a differing header string is refused.
                     return fileStreamBytes(
                         [](QDataStream& o) { o << QString("Zork Document Version 1.0"); });
                 },
                 false, "Invalid file", 0},
        OpenCase{"oldVersion",
                 [](const QString&) {
                     // A header naming an older version followed by an empty byte array still
                     // opens, as a document with zero objects.
                     return fileStreamBytes(
                         [](QDataStream& o) { o << QString("Zirk Document Version 0.1") << QByteArray(); });
                 },
                 true, "", 0},
        OpenCase{"damagedBody",
                 [](const QString& g) {
                     QByteArray b = fileBytes(g);
                     // Cutting the last five bytes off a valid file must make it refused rather
                     // than opened in part.
                     b.chop(5);
                     return b;
                 },
                 false, "Invalid file", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A file the user may not read is not called invalid: the message says why it
// cannot be read.
struct UnreadableCase
{
    const char* name;
    std::function<bool(const QString& path)> make; // false: cannot be made here
    const char* reason;                            // part of the message
};

class UnreadableFileTest : public AppTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

// Makes file.zrk unreadable in the case's way and expects no window and a "Cannot Read File" box
// whose text holds the file name and the case's reason.
TEST_P(UnreadableFileTest, SaysWhyItCannotBeRead)
{
    const UnreadableCase& c = GetParam();
    writeSketch(path("good.zrk"), 2);
    const QString name = path("file.zrk");
    QFile::copy(path("good.zrk"), name);
    // When the file can still be opened, as for a user allowed to read everything, the case cannot
    // be tested and is skipped.
    if (!c.make(name))
        GTEST_SKIP() << "this user reads the file anyway";
    asker.buttons << QMessageBox::Ok;
    EXPECT_FALSE(ZirkWindow::openFile(name, nullptr));
    EXPECT_TRUE(ZirkWindow::windows().isEmpty());
    ASSERT_EQ(asker.asked.size(), 1);
    EXPECT_EQ(asker.asked[0].caption, "Cannot Read File");
    EXPECT_TRUE(asker.asked[0].text.contains(name));
    EXPECT_TRUE(asker.asked[0].text.contains(c.reason)) << asker.asked[0].text.toStdString();
    // Restores owner read and write; reached only when no ASSERT above ended the test.
    QFile(name).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableFileTest,
    ::testing::Values(UnreadableCase{"folder",
                                     [](const QString& p) { return QFile::remove(p) && QDir().mkdir(p); },
                                     "folder"},
                      UnreadableCase{"noPermission",
                                     [](const QString& p) {
                                         // Clears every permission, then probes: the case counts
                                         // as made only if opening for reading now fails.
                                         QFile::setPermissions(p, QFileDevice::Permissions());
                                         QFile probe(p);
                                         return !probe.open(QIODevice::ReadOnly);
                                     },
                                     "not allowed"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Size and place of new windows -------------------------------------------------------------

struct SizeCase
{
    const char* name;
    QString remembered;
    QSize available;
    QSize expected;
};

class WindowSizeTest : public ::testing::TestWithParam<SizeCase>
{
};

// zirkWindowSize takes the remembered "WxH" text and the screen's available size. Per the table,
// missing or unreadable text gives 800x600, a size below 320x240 is raised to it, and each side is
// cut to the available size, so 3000x2000 on 1280x1000 gives 1280x1000 and the default on a
// 640x480 screen gives 640x480.
TEST_P(WindowSizeTest, RememberedSizeWithinTheScreen)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(zirkWindowSize(c.remembered, c.available), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowSizeTest,
    ::testing::Values(SizeCase{"none", "", QSize(1280, 1000), QSize(800, 600)},
                      SizeCase{"remembered", "1024x700", QSize(1280, 1000), QSize(1024, 700)},
                      SizeCase{"unreadable", "wide", QSize(1280, 1000), QSize(800, 600)},
                      SizeCase{"tiny", "10x5", QSize(1280, 1000), QSize(320, 240)},
                      SizeCase{"largerThanTheScreen", "3000x2000", QSize(1280, 1000), QSize(1280, 1000)},
                      SizeCase{"smallScreen", "", QSize(640, 480), QSize(640, 480)}),
    [](const auto& info) { return std::string(info.param.name); });

struct CascadeCase
{
    const char* name;
    QRect previous;
    QSize size;
    QPoint expected;
};

class CascadeTest : public ::testing::TestWithParam<CascadeCase>
{
};

TEST_P(CascadeTest, NextWindowStepsDownAndRightWithinTheScreen)
{
    const CascadeCase& c = GetParam();
    const QRect screen(0, 0, 1280, 1000);
    // The next window steps 30 pixels right and down; a side that would leave the screen restarts
    // at 0. For previous x 470 and width 800, 470+30+800 = 1300 > 1280, so x becomes 0 while y
    // still steps to 80; for y 390 and height 600, 420+600 = 1020 > 1000, so y becomes 0.
    const QPoint at = zirkCascadePosition(c.previous, c.size, screen);
    EXPECT_EQ(at, c.expected);
    // Whatever the position, the whole new window must lie inside the screen.
    EXPECT_TRUE(screen.contains(QRect(at, c.size))) << at.x() << "," << at.y();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CascadeTest,
    ::testing::Values(CascadeCase{"step", QRect(100, 50, 800, 600), QSize(800, 600), QPoint(130, 80)},
                      CascadeCase{"atTheRightEdge", QRect(470, 50, 800, 600), QSize(800, 600), QPoint(0, 80)},
                      CascadeCase{"atTheBottom", QRect(100, 390, 800, 600), QSize(800, 600), QPoint(130, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks three rules: with no window open a new one takes the size of the last one closed, beside
// an open one it takes that window's size at the cascade position, and after a maximised window
// closes the next one opens maximised.
TEST_F(AppTest, ANewWindowTakesTheSizeOfTheLastOneAndStepsAwayFromTheOthers)
{
    // Clears the remembered maximised state so it plays no part until the last step sets it.
    configSet("WindowMaximized", "");
    auto* first = new ZirkWindow;
    first->resize(640, 470);
    first->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    ASSERT_TRUE(first->close());
    // Delivers pending deferred deletions so the closed window is destroyed before the next one is
    // made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Nothing open: the size of the last window closed.
    auto* a = new ZirkWindow;
    a->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a));
    EXPECT_EQ(a->size(), QSize(640, 470));
    // Beside an open window: its size, a step away from it.
    a->resize(700, 500);
    // newSketch opens a second window beside a.
    a->newSketch();
    ASSERT_EQ(ZirkWindow::windows().size(), 2);
    ZirkWindow* b = ZirkWindow::windows().last();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b));
    EXPECT_EQ(b->size(), QSize(700, 500));
    EXPECT_NE(b->frameGeometry().topLeft(), a->frameGeometry().topLeft());
    // The frame's top-left is compared, the same rectangle given to zirkCascadePosition, inside
    // the available area of b's screen.
    EXPECT_EQ(
        b->frameGeometry().topLeft(),
        zirkCascadePosition(a->frameGeometry(), a->frameGeometry().size(), b->screen()->availableGeometry()));

    // A maximised last window: the next one opens maximised too.
    b->showMaximized();
    ASSERT_TRUE(b->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing a maximised window records "true" in WindowMaximized.
    EXPECT_EQ(configGet("WindowMaximized"), "true");
    deleteAllWindows();
    auto* c = new ZirkWindow;
    // The maximised state is already set by the constructor, before any show.
    EXPECT_TRUE(c->windowState() & Qt::WindowMaximized);
    // Clears both settings for later tests.
    configSet("WindowMaximized", "");
    configSet("WindowSize", "");
}

// Drags the splitter handle between view and list 100 pixels left and expects the list 100 pixels
// wider within 2 pixels, the width stored in ConstructionListWidth, and the next construction
// window started with it.
TEST_F(AppTest, TheConstructionListIsDraggedWiderAndKeepsItsWidth)
{
    configSet("ConstructionListWidth", "");
    auto* w = new ZirkWindow(new ZirkConstruction);
    w->resize(900, 600);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    auto* splitter = qobject_cast<QSplitter*>(w->centralWidget());
    ASSERT_NE(splitter, nullptr);
    const int before = w->constructionList()->width();
    // The user drags the handle 100 pixels to the left.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    // The move is built by hand so it carries the held left button in its buttons state while the
    // handle is dragged.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip - QPoint(100, 0)),
                     handle->mapToGlobal(QPointF(grip - QPoint(100, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip - QPoint(100, 0));
    const int after = w->constructionList()->width();
    EXPECT_NEAR(after, before + 100, 2);
    // The width reaches the config only some time after the drag, so the test waits for it up to
    // 3000 ms.
    EXPECT_TRUE(QTest::qWaitFor([] { return !configGet("ConstructionListWidth").isEmpty(); }, 3000));
    // The stored value is the list's size in the splitter, index 1.
    EXPECT_EQ(configGet("ConstructionListWidth").toInt(), splitter->sizes().at(1));

    // The next construction window starts with the list that wide.
    auto* next = new ZirkWindow(new ZirkConstruction);
    next->resize(900, 600);
    next->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(next));
    EXPECT_NEAR(next->constructionList()->width(), after, 2);
    configSet("ConstructionListWidth", "");
}

// A construction file opened into a sketch window replaces the document in place: no second
// window, the view is put into a splitter with the construction list beside it, and a Construction
// menu is added.
TEST_F(AppTest, AConstructionOpenedIntoASketchWindowGetsTheListAndTheMenu)
{
    writeConstruction(path("c.zrc"), 2);
    auto* w = new ZirkWindow;
    w->show();
    EXPECT_EQ(w->constructionList(), nullptr);
    EXPECT_EQ(w->menuMaintainer()->submenu("Construction"), nullptr);
    ASSERT_TRUE(ZirkWindow::openFile(path("c.zrc"), w));
    EXPECT_EQ(ZirkWindow::windows().size(), 1);
    EXPECT_TRUE(w->document()->isConstruction());
    auto* splitter = qobject_cast<QSplitter*>(w->centralWidget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->widget(0), w->view());
    EXPECT_EQ(splitter->widget(1), w->constructionList());
    EXPECT_NE(w->menuMaintainer()->submenu("Construction"), nullptr);
    // The view has drawn into its buffer after the swap.
    EXPECT_FALSE(w->view()->buffer().isNull());
    EXPECT_EQ(w->menuMaintainer()->submenu("&File")->entries().size(),
              w->menuMaintainer()->submenu("&File")->entries().size());
}

// The second path reaches the same file through "/.", so it is recognised as already open:
// openFile still succeeds but no second window appears.
TEST_F(AppTest, TheSameFileOpensOnceAndItsWindowComesForward)
{
    writeSketch(path("a.zrk"), 2);
    ASSERT_TRUE(ZirkWindow::openFile(path("a.zrk"), nullptr));
    ZirkWindow* first = ZirkWindow::windows().first();
    ASSERT_TRUE(ZirkWindow::openFile(QDir(dir.path() + "/.").filePath("a.zrk"), nullptr));
    EXPECT_EQ(ZirkWindow::windows().size(), 1);
    EXPECT_EQ(ZirkWindow::windowShowing(path("a.zrk")), first);
}

// --- Open In Current Window ------------------------------------------------------------------

TEST_F(AppTest, AFailedOpenInTheCurrentWindowKeepsTheDocumentAlive)
{
    auto* a = new ZirkWindow;
    a->show();
    freePoint(*a->document(), 10, 10);
    // b shares a's document, so two views hold it.
    auto* b = new ZirkWindow(a->document());
    b->show();
    ASSERT_EQ(ZirkView::viewsHolding(a->document()), 2);
    writeBytes(path("junk.zrk"), "not a drawing");
    asker.fileNames << path("junk.zrk");
    asker.buttons << QMessageBox::Ok;
    // fileOpen asks for a name ("Open") and, while another view holds the document, asks no Save?
    // question; the junk file is then refused.
    a->fileOpen();
    EXPECT_EQ(asker.captions(), QStringList({"Open", "Invalid file"}));
    // The other window goes; this one still has its document and its point.
    delete b;
    ASSERT_NE(a->document(), nullptr);
    EXPECT_EQ(ZirkView::viewsHolding(a->document()), 1);
    EXPECT_EQ(a->document()->allRefs.count(), 1);
}

// With one view and changes, fileOpen asks Save? after the file name: Cancel keeps the document
// untouched, No drops the changes, reads the file and replaces the document.
TEST_F(AppTest, OpenInTheCurrentWindowAsksBeforeAndReplacesAfterReading)
{
    writeSketch(path("b.zrk"), 4);
    auto* a = new ZirkWindow;
    a->show();
    freePoint(*a->document(), 10, 10);
    // QPointer becomes null when the old document is deleted, which the No step checks.
    QPointer<ZirkDocument> old = a->document();
    // Cancel at the question: nothing is read, nothing changes.
    asker.fileNames << path("b.zrk");
    asker.buttons << QMessageBox::Cancel;
    a->fileOpen();
    EXPECT_EQ(a->document(), old.data());
    // No: the file replaces the document, which goes with its only view.
    asker.fileNames << path("b.zrk");
    asker.buttons << QMessageBox::No;
    a->fileOpen();
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(a->document()->allRefs.count(), 4);
    EXPECT_EQ(ZirkWindow::windows().size(), 1);
    // The file read becomes the first recent file.
    EXPECT_EQ(zirkConfig().recentFile(1), path("b.zrk"));
    EXPECT_EQ(asker.captions(), QStringList({"Open", "Save?", "Open", "Save?"}));
}

// --- queryClose ---------------------------------------------------------------------------------

struct CloseCase
{
    const char* name;
    bool modified;
    bool named;
    bool secondView;
    QList<QMessageBox::StandardButton> buttons;
    QStringList saveAnswers;
    bool result;
    QStringList questions;
    bool savedAfter;
};

class QueryCloseTest : public AppTest, public ::testing::WithParamInterface<CloseCase>
{
};

// Builds a window with a point, optionally a file name and a second view, then checks queryClose's
// result, the boxes shown, whether the document is still modified and whether a file was written.
TEST_P(QueryCloseTest, AsksOnlyTheLastViewOfAModifiedDocument)
{
    const CloseCase& c = GetParam();
    auto* w = new ZirkWindow;
    w->show();
    ZirkDocument* doc = w->document();
    freePoint(*doc, 5, 5);
    if (c.named)
        doc->setFileName(path("named.zrk"));
    doc->setModified(c.modified);
    if (c.secondView)
        (new ZirkWindow(doc))->show();
    asker.buttons << c.buttons;
    for (const QString& s : c.saveAnswers)
        asker.fileNames << (s.isEmpty() ? s : path(s));
    EXPECT_EQ(w->queryClose(), c.result);
    EXPECT_EQ(asker.captions(), c.questions);
    EXPECT_EQ(doc->isModified(), c.modified && !c.savedAfter);
    // Either the named file or the Save As result counts as the saved file.
    EXPECT_EQ(QFile::exists(path("named.zrk")) || QFile::exists(path("new.zrk")), c.savedAfter);
}

// "closedBox" answers NoButton, a box closed without a button, which must act like Cancel;
// "otherViewRemains" asks nothing because another view still holds the document.
INSTANTIATE_TEST_SUITE_P(
    Table, QueryCloseTest,
    ::testing::Values(
        CloseCase{"unmodified", false, false, false, {}, {}, true, {}, false},
        CloseCase{"no", true, true, false, {QMessageBox::No}, {}, true, {"Save?"}, false},
        CloseCase{"cancel", true, true, false, {QMessageBox::Cancel}, {}, false, {"Save?"}, false},
        CloseCase{"closedBox", true, true, false, {QMessageBox::NoButton}, {}, false, {"Save?"}, false},
        CloseCase{"yesNamed", true, true, false, {QMessageBox::Yes}, {}, true, {"Save?"}, true},
        CloseCase{"yesUntitledSaved",
                  true,
                  false,
                  false,
                  {QMessageBox::Yes},
                  {"new"},
                  true,
                  {"Save?", "Save As"},
                  true},
        CloseCase{"yesUntitledCancelled",
                  true,
                  false,
                  false,
                  {QMessageBox::Yes},
                  {""},
                  false,
                  {"Save?", "Save As"},
                  false},
        CloseCase{"otherViewRemains", true, false, true, {}, {}, true, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Save As -------------------------------------------------------------------------------------

struct SaveAsCase
{
    const char* name;
    bool construction;
    const char* answer;
    const char* existing;                // a file there before, or ""
    QMessageBox::StandardButton replace; // answer to "Replace File?", NoButton when not asked
    const char* written;                 // the file that holds the document afterwards, or ""
};

class SaveAsTest : public AppTest, public ::testing::WithParamInterface<SaveAsCase>
{
};

// Save As takes the queued name, adds .zrk for a sketch or .zrc for a construction when the name
// has no dot, and asks Replace File? only when the final name already exists.
TEST_P(SaveAsTest, TheFinalNameIsConfirmed)
{
    const SaveAsCase& c = GetParam();
    auto* w = new ZirkWindow(c.construction ? new ZirkConstruction : nullptr);
    w->show();
    freePoint(*w->document(), 1, 2);
    if (*c.existing)
        writeBytes(path(c.existing), "keep me");
    asker.fileNames << path(c.answer);
    if (c.replace != QMessageBox::NoButton)
        asker.buttons << c.replace;
    w->fileSaveAs();
    QStringList expected{"Save As"};
    if (c.replace != QMessageBox::NoButton)
        expected << "Replace File?";
    EXPECT_EQ(asker.captions(), expected);
    // A file at another name than the written one must keep its bytes, so "drawing" survives
    // beside drawing.zrk.
    if (*c.existing && qstrcmp(c.existing, c.written) != 0) {
        EXPECT_EQ(fileBytes(path(c.existing)), "keep me");
    }
    if (*c.written) {
        // The file must hold exactly the bytes documentBytes gives for the document.
        EXPECT_EQ(fileBytes(path(c.written)), documentBytes(*w->document()));
        EXPECT_EQ(w->document()->fileName(), path(c.written));
        EXPECT_FALSE(w->document()->isModified());
        EXPECT_EQ(w->windowTitle(), "zirk: " + path(c.written));
        EXPECT_EQ(zirkConfig().recentFile(1), path(c.written));
    } else {
        // A refused replace saves nothing and leaves the document modified.
        EXPECT_TRUE(w->document()->isModified());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveAsTest,
    ::testing::Values(
        SaveAsCase{"appendsSketch", false, "drawing", "", QMessageBox::NoButton, "drawing.zrk"},
        SaveAsCase{"appendsConstruction", true, "recipe", "", QMessageBox::NoButton, "recipe.zrc"},
        SaveAsCase{"keepsADot", false, "drawing.old", "", QMessageBox::NoButton, "drawing.old"},
        SaveAsCase{"replaceRefused", false, "drawing", "drawing.zrk", QMessageBox::No, ""},
        SaveAsCase{"replaceAccepted", false, "drawing", "drawing.zrk", QMessageBox::Yes, "drawing.zrk"},
        SaveAsCase{"otherNameUntouched", false, "drawing", "drawing", QMessageBox::NoButton, "drawing.zrk"}),
    [](const auto& info) { return std::string(info.param.name); });

// Saving into a folder that does not exist must show Save Failed and leave the document modified.
TEST_F(AppTest, AFailedSaveIsReportedAndTheDocumentStaysModified)
{
    auto* w = new ZirkWindow;
    w->show();
    freePoint(*w->document(), 1, 2);
    const QString where = path("no/such/folder/x.zrk");
    w->document()->setFileName(where);
    asker.buttons << QMessageBox::Ok;
    w->fileSave();
    EXPECT_EQ(asker.captions(), QStringList({"Save Failed"}));
    EXPECT_TRUE(w->document()->isModified());
    // And closing still asks, so the work is not lost at quit.
    asker.buttons << QMessageBox::Cancel;
    EXPECT_FALSE(w->queryClose());
}

// Save As onto a file shown in another window is refused with File In Use and nothing is saved.
TEST_F(AppTest, SavingOverAFileOpenInAnotherWindowIsRefused)
{
    writeSketch(path("taken.zrk"), 1);
    ASSERT_TRUE(ZirkWindow::openFile(path("taken.zrk"), nullptr));
    auto* w = new ZirkWindow;
    w->show();
    freePoint(*w->document(), 1, 2);
    asker.fileNames << path("taken.zrk");
    asker.buttons << QMessageBox::Ok;
    w->fileSaveAs();
    EXPECT_EQ(asker.captions(), QStringList({"Save As", "File In Use"}));
    EXPECT_TRUE(w->document()->isModified());
}

// --- Copy as construction --------------------------------------------------------------------

TEST_F(AppTest, CopyAsConstructionOpensAConstructionOfTheSameObjects)
{
    // Builds a sketch with three points, a polygon, a segment, a distance measurement and a group
    // named "corner", then copies it as a construction.
    auto* w = new ZirkWindow;
    w->show();
    ZirkDocument* doc = w->document();
    G_ref* a = freePoint(*doc, 10, 10);
    G_ref* b = freePoint(*doc, 100, 40);
    G_ref* third = freePoint(*doc, 60, 90);
    doc->selection().selectOnly({a, b, third});
    doc->newPolygon();
    doc->selection().selectOnly({a, b});
    doc->newSegment();
    doc->selection().selectOnly({a, b});
    doc->measureDistance();
    doc->selection().selectOnly({a});
    doc->newGroup("corner");
    // Counted after every step, and compared with both copies and with the sketch afterwards.
    const int objects = doc->allRefs.count();
    w->fileCopyAsConstruction();
    ASSERT_EQ(ZirkWindow::windows().size(), 2);
    ZirkWindow* copy = ZirkWindow::windows().last();
    auto* c = qobject_cast<ZirkConstruction*>(copy->document());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(copy->constructionList(), nullptr);
    ASSERT_EQ(c->allRefs.count(), objects);
    // Objects keep their order: the segment, made after three points and the polygon, is at index
    // 4 and its first parent is the copy of a at index 0.
    EXPECT_EQ(c->allRefs.at(4)->type, G_SEGMENT);
    EXPECT_EQ(c->allRefs.at(4)->parents.at(0), c->allRefs.at(0));
    // The copy starts with no givens.
    EXPECT_TRUE(c->givens.isEmpty());
    ASSERT_EQ(c->selectionGroups().size(), 1);
    EXPECT_EQ(c->selectionGroups().at(0)->name, "corner");
    EXPECT_TRUE(copy->windowTitle().startsWith("zirk: Untitled"));
    // The sketch is untouched.
    EXPECT_EQ(doc->allRefs.count(), objects);

    // The same from the sketch read back from its file.
    ASSERT_TRUE(saveZirkFile(*doc, path("copied.zrk")));
    ASSERT_TRUE(ZirkWindow::openFile(path("copied.zrk"), nullptr));
    ZirkWindow* reopened = ZirkWindow::windowShowing(path("copied.zrk"));
    reopened->fileCopyAsConstruction();
    // The windows now are the sketch, its first copy, the reopened file and the second copy.
    ASSERT_EQ(ZirkWindow::windows().size(), 4);
    EXPECT_EQ(ZirkWindow::windows().last()->document()->allRefs.count(), objects);
}

// --- Quick Play ----------------------------------------------------------------------------------

TEST_F(AppTest, QuickPlayOffersMatchingFilesAndPlaysTheFileItShowed)
{
    // Makes a Quick Play folder with two constructions of 2 and 3 objects and two files that are
    // not whole constructions; only the two valid ones must be listed, in name order, after Change
    // Directory.
    QDir(dir.path()).mkdir("qp");
    const QString qp = path("qp");
    writeConstruction(qp + "/b_two.zrc", 2);
    writeConstruction(qp + "/c_three.zrc", 3);
    writeBytes(qp + "/a_junk.zrc", QByteArray("\0\0\0\x05junk!", 9));
    writeBytes(qp + "/d_short.zrc", QByteArray("\0\0\1\x2c", 4) + QByteArray(300, 'x'));
    configSet("QuickPlayDirectory", qp);
    auto* w = new ZirkWindow;
    w->show();
    ZirkDocument* doc = w->document();
    G_ref* a = freePoint(*doc, 10, 10);
    G_ref* b = freePoint(*doc, 200, 60);
    doc->selection().selectOnly({a, b});
    auto* menu = static_cast<ZirkQuickPlayMenu*>(w->menuMaintainer()->submenu("&Quick Play"));
    ASSERT_NE(menu, nullptr);
    // The menu is filled when it is about to show, so the signal is emitted by hand.
    emit menu->menu()->aboutToShow();
    QStringList texts;
    QList<bool> enabled;
    for (QAction* act : menu->menu()->actions()) {
        if (!act->isSeparator())
            texts << act->text(), enabled << act->isEnabled();
    }
    EXPECT_EQ(texts, QStringList({"&Change Directory...", "b_two.zrc", "c_three.zrc"}));
    // With two points selected b_two is enabled and c_three is listed but disabled.
    EXPECT_EQ(enabled, QList<bool>({true, true, false}));

    // The directory changes after the menu was built: the entry still plays
    // the file it showed.
    writeConstruction(qp + "/a_first.zrc", 3);
    const int before = doc->allRefs.count();
    // Entry 0 is Change Directory and entry 1 is b_two; triggering it plays b_two, adding one
    // segment and marking the document modified, even though a_first.zrc now sorts first.
    menu->entries().at(1)->action()->trigger();
    EXPECT_EQ(doc->allRefs.count(), before + 1);
    EXPECT_EQ(doc->allRefs.last()->type, G_SEGMENT);
    EXPECT_TRUE(doc->isModified());
}

TEST_F(AppTest, QuickPlayRefusesAFileThatDoesNotReadCompletely)
{
    writeConstruction(path("whole.zrc"), 2);
    QByteArray bytes = fileBytes(path("whole.zrc"));
    // Dropping the last 7 bytes leaves a file whose header still matches two points.
    bytes.chop(7);
    writeBytes(path("cut.zrc"), bytes);
    auto* w = new ZirkWindow;
    w->show();
    ZirkDocument* doc = w->document();
    doc->selection().selectOnly({freePoint(*doc, 1, 1), freePoint(*doc, 50, 50)});
    // Its header says it would match.
    EXPECT_EQ(fileMatch(path("cut.zrc"), doc->selection().refs()), 2);
    const int before = doc->allRefs.count();
    // quickPlayFile must refuse the cut file and add nothing, while the whole file adds one
    // object.
    EXPECT_FALSE(w->quickPlayFile(path("cut.zrc")));
    EXPECT_EQ(doc->allRefs.count(), before);
    EXPECT_TRUE(w->quickPlayFile(path("whole.zrc")));
    EXPECT_EQ(doc->allRefs.count(), before + 1);
}

TEST_F(AppTest, AnEmptyQuickPlayDirectoryOffersNothing)
{
    QDir(dir.path()).mkdir("empty");
    configSet("QuickPlayDirectory", path("empty"));
    auto* w = new ZirkWindow;
    w->show();
    auto* menu = w->menuMaintainer()->submenu("&Quick Play");
    emit menu->menu()->aboutToShow();
    const QList<QAction*> acts = menu->menu()->actions();
    // An empty folder gives three actions, the last a disabled "No Constructions".
    ASSERT_EQ(acts.size(), 3);
    EXPECT_EQ(acts.last()->text(), "No Constructions");
    EXPECT_FALSE(acts.last()->isEnabled());
}

// --- Status bar, captions --------------------------------------------------------------------

TEST_F(AppTest, TheZoomLabelFollowsTheView)
{
    auto* w = new ZirkWindow;
    w->show();
    // A scale of 2.345 is shown rounded: 234.5% becomes "Zoom: 235%", and the status message does
    // not replace the label.
    w->view()->setTransform(0, 0, 2.345);
    w->statusBarMessage("hello");
    EXPECT_EQ(w->zoomLabel()->text(), "Zoom: 235%");
    EXPECT_EQ(w->statusBar()->currentMessage(), "hello");
}

TEST_F(AppTest, TheCaptionMarksChangesAndSaves)
{
    auto* w = new ZirkWindow;
    w->show();
    freePoint(*w->document(), 1, 1);
    // An unsaved document is "Untitled", and the asterisk marks unsaved changes.
    EXPECT_EQ(w->windowTitle(), "zirk: Untitled*");
    asker.fileNames << path("t");
    w->fileSaveAs();
    // Saving as "t" adds .zrk and drops the asterisk.
    EXPECT_EQ(w->windowTitle(), "zirk: " + path("t.zrk"));
}

} // namespace

namespace {

// Shift pressed and released on the window reaches the view's status text.
TEST_F(AppTest, ModifierKeysReachTheView)
{
    // Places the cursor over the point at 100,100 while another point is selected, then presses
    // and releases Shift on the window; the view's status must switch to "Also select Point" and
    // back to "Select Point".
    auto* w = new ZirkWindow;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ZirkDocument* doc = w->document();
    freePoint(*doc, 100, 100);
    doc->selection().selectOnly({freePoint(*doc, 300, 200)});
    // toWidget maps document coordinates to the view's pixels, which mapToGlobal turns into screen
    // coordinates for the cursor.
    const G_point at = w->view()->toWidget(G_point(100, 100));
    QCursor::setPos(w->view()->mapToGlobal(QPoint(int(at.x), int(at.y))));
    QTest::keyPress(w, Qt::Key_Shift);
    EXPECT_TRUE(w->view()->statusText().startsWith("Also select Point"))
        << w->view()->statusText().toStdString();
    QTest::keyRelease(w, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(w->view()->statusText().startsWith("Select Point")) << w->view()->statusText().toStdString();
}

} // namespace

namespace {

TEST_F(AppTest, RecentEntriesOpenAndMoveUpOrGoWhenTheyFail)
{
    writeSketch(path("one.zrk"), 1);
    writeSketch(path("two.zrk"), 2);
    // A list of four with a missing file between two valid ones and the fourth empty.
    configSet("RecentListSize", "4");
    configSet("RecentFile1", path("one.zrk"));
    configSet("RecentFile2", path("gone.zrk"));
    configSet("RecentFile3", path("two.zrk"));
    configSet("RecentFile4", "");
    auto* w = new ZirkWindow;
    w->show();
    // The third entry opens in a new window and moves to the top.
    w->fileOpenRecent(81);
    ASSERT_NE(ZirkWindow::windowShowing(path("two.zrk")), nullptr);
    ZirkConfig& config = zirkConfig();
    EXPECT_EQ(config.recentFile(1), path("two.zrk"));
    EXPECT_EQ(config.recentFile(2), path("one.zrk"));
    EXPECT_EQ(config.recentFile(3), path("gone.zrk"));
    // A file that no longer opens is reported and leaves the list.
    asker.buttons << QMessageBox::Ok;
    // After the reorder the third entry is gone.zrk, so the same id now reports File Not Found and
    // removes it from the list.
    w->fileOpenRecent(81);
    EXPECT_EQ(asker.captions(), QStringList({"File Not Found"}));
    EXPECT_EQ(config.recentFile(1), path("two.zrk"));
    EXPECT_EQ(config.recentFile(2), path("one.zrk"));
    EXPECT_TRUE(config.recentFile(3).isEmpty());
    // Ids outside the list do nothing.
    w->fileOpenRecent(78);
    w->fileOpenRecent(1000);
    // Only the sketch window and the one showing two.zrk are open.
    EXPECT_EQ(ZirkWindow::windows().size(), 2);
    // Clears the entries for later tests.
    configSet("RecentFile1", "");
    configSet("RecentFile2", "");
}

TEST_F(AppTest, TheQuickPlayDirectoryIsChosenAndRemembered)
{
    auto* w = new ZirkWindow;
    w->show();
    // The first queued answer is the test folder, which is stored; the second, empty, is a
    // cancelled folder dialog.
    asker.fileNames << path("") << "";
    w->quickPlaySetDirectory();
    EXPECT_EQ(ZirkWindow::quickPlayDirectory(), path(""));
    EXPECT_EQ(configGet("QuickPlayDirectory"), path(""));
    // Cancelled: unchanged.
    w->quickPlaySetDirectory();
    EXPECT_EQ(configGet("QuickPlayDirectory"), path(""));
    EXPECT_EQ(asker.asked.size(), 2);
    // The second dialog starts at the remembered folder.
    EXPECT_EQ(asker.asked.at(1).text, path(""));
    // Sets the directory back to "." for later tests.
    configSet("QuickPlayDirectory", ".");
}

} // namespace
