// The preferences dialog with scripted colour answers, and the help window.
#include "app/zirkhelpbrowser.h"
#include "app/zirkpreferencesdialog.h"
#include "app/zirkstartup.h"
#include "config/zirkconfig.h"
#include "dialogs/zirkasker.h"
#include "document/zirkdocument.h"
#include "geometry/drawstyle.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "view/zirkview.h"

#include "tests/support/refs.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Answers colour questions from a list, in order; an invalid colour is Cancel.
class ScriptedAsker : public ZirkAsker
{
public:
    // The answers still to give, used front first; once the list runs out, every further question
    // gets an invalid colour, which the dialog treats as Cancel.
    QList<QColor> colours;
    QList<QColor> asked; // the colour each question started from
    QColor color(QWidget*, const QColor& initial, const QString&) override
    {
        // The starting colour is recorded before an answer is chosen, so a cancelled question
        // still leaves an entry. That is why two background clicks, one of them cancelled, give
        // two entries.
        asked.append(initial);
        return colours.isEmpty() ? QColor() : colours.takeFirst();
    }
};

// Reads the configuration file exactly as it is on disk, for a byte-for-byte comparison. A file
// that cannot be opened gives an empty array, which cancelLeavesTheFileAlone rules out before
// comparing.
QByteArray configBytes()
{
    QFile f(zirkConfig().path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Finds a child widget by object name. findChild returns null when no child of that type has the
// name, and the tests use the result directly, so these names must match the dialog's.
template<class T> T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

// Adds a point at (20, 20) and selects it, so a view of the document has a selection to show in
// border or blinking mode.
G_ref* selectedPoint(ZirkDocument& doc)
{
    G_ref* r = addPoint(doc, 20, 20);
    doc.selection().add(r);
    return r;
}

} // namespace

class tst_Preferences : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layoutAndNames();
    void colourPicturesFitTheLaidOutButtons();
    void acceptWritesThreeKeysAndEveryViewSwitches();
    void cancelLeavesTheFileAlone();
    void spoiledColoursShowAsDefaults();
    void helpReusesOneWindow();
    void helpWindowDoesNotKeepTheProgramAlive();

private:
    // Installed as the program's asker by init and removed by cleanup, so the dialogs take their
    // colours from the list and never open a real colour picker.
    ScriptedAsker asker;
};

void tst_Preferences::init()
{
    // Reset by assignment so that answers and recorded questions left over from the previous test
    // do not carry into this one.
    asker = ScriptedAsker();
    setZirkAsker(&asker);
    // Every test starts from a black foreground, a white background and border selection. These
    // are written to the configuration and then loaded, so the dialog's starting values are known.
    configSet(QStringLiteral("ForegroundColor"), QStringLiteral("#000000"));
    configSet(QStringLiteral("BackgroundColor"), QStringLiteral("#ffffff"));
    configSet(QStringLiteral("SelectType"), QStringLiteral("BorderSelect"));
    // Loads the keys just written into the running program before any dialog is built, as the
    // other tests also do after their own configSet calls.
    zirkLoadPreferences();
}

void tst_Preferences::cleanup()
{
    setZirkAsker(nullptr);
}

void tst_Preferences::layoutAndNames()
{
    // Built but not shown for most checks; only the side-by-side check at the end needs the dialog
    // on screen.
    ZirkPreferencesDialog d;
    QCOMPARE(d.objectName(), QStringLiteral("ZirkPreferencesDialog"));
    QCOMPARE(d.windowTitle(), QStringLiteral("ZIRK Preferences"));
    QVERIFY(d.isModal());
    QVERIFY(d.isSizeGripEnabled());
    // 298 x 200 unless the texts need more room in this font.
    QCOMPARE(d.size(), QSize(298, 200).expandedTo(d.minimumSizeHint()));
    QCOMPARE(child<QLabel>(&d, "BackgroundLabel")->text(), QStringLiteral("Background Color"));
    QCOMPARE(child<QLabel>(&d, "ForegroundLabel")->text(), QStringLiteral("Default Foreground Color"));
    QVERIFY(child<QPushButton>(&d, "BackgroundColorButton")->text().isEmpty());
    QVERIFY(child<QPushButton>(&d, "ForegroundColorButton")->text().isEmpty());
    QCOMPARE(child<QGroupBox>(&d, "SelectionButtonGroup")->title(), QStringLiteral("Selection Display"));
    QCOMPARE(child<QRadioButton>(&d, "BorderSelectButton")->text(), QStringLiteral("Border Selection"));
    QCOMPARE(child<QRadioButton>(&d, "BlinkingSelectButton")->text(), QStringLiteral("Blinking Selection"));
    // Checked because init set SelectType to BorderSelect.
    QVERIFY(child<QRadioButton>(&d, "BorderSelectButton")->isChecked());
    QPushButton* ok = child<QPushButton>(&d, "buttonOk");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // OK is the default button, so pressing Enter accepts the dialog.
    QVERIFY(ok->isDefault());
    QCOMPARE(child<QPushButton>(&d, "buttonCancel")->text(), QStringLiteral("Cancel"));
    // The two radio buttons side by side.
    QRadioButton* border = child<QRadioButton>(&d, "BorderSelectButton");
    QRadioButton* blink = child<QRadioButton>(&d, "BlinkingSelectButton");
    // The layout settles the radio buttons' positions only once the dialog is shown and exposed,
    // so the position checks wait for that.
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(border->y(), blink->y());
    QVERIFY(border->x() < blink->x());
}

void tst_Preferences::colourPicturesFitTheLaidOutButtons()
{
    // A red foreground, so that the centre pixel of the foreground picture can later be compared
    // with a known colour.
    configSet(QStringLiteral("ForegroundColor"), QStringLiteral("#ff0000"));
    zirkLoadPreferences();
    ZirkPreferencesDialog d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The pictures have the size of the laid-out buttons less 10 pixels.
    for (const char* name : {"ForegroundColorButton", "BackgroundColorButton"}) {
        QPushButton* b = child<QPushButton>(&d, name);
        // At least 50 pixels wide, so the picture, 10 pixels smaller each way, is not empty.
        QVERIFY(b->width() >= 50);
        // For example, a button laid out at 60 x 30 shows a 50 x 20 picture.
        QCOMPARE(b->iconSize(), b->size() - QSize(10, 10));
    }
    // Resizing lays the buttons out again. Processing events lets the layout and the picture size
    // follow before they are checked.
    d.resize(500, 300);
    QApplication::processEvents();
    QPushButton* fg = child<QPushButton>(&d, "ForegroundColorButton");
    QCOMPARE(fg->iconSize(), fg->size() - QSize(10, 10));
    const QImage picture = fg->icon().pixmap(fg->iconSize()).toImage();
    // The centre pixel of the picture at its new size still shows the configured red.
    QCOMPARE(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)), QColor(Qt::red));
}

void tst_Preferences::acceptWritesThreeKeysAndEveryViewSwitches()
{
    // Two documents in two views, each with a selected point, to show that accepting the dialog
    // switches every open view and not just one.
    auto* first = new ZirkDocument;
    auto* second = new ZirkDocument;
    selectedPoint(*first);
    selectedPoint(*second);
    ZirkView a(first);
    ZirkView b(second);
    a.resize(200, 150);
    b.resize(200, 150);
    a.show();
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    // Drawn once in border mode, so the test starts with neither view blinking.
    a.redrawBuffer();
    b.redrawBuffer();
    QVERIFY(!a.blinking() && !b.blinking());
    // A snapshot of every configuration key, so that after OK the test can prove only the three
    // preference keys changed.
    const QHash<QString, QString> before = zirkConfig().entries();

    ZirkPreferencesDialog d;
    // Three answers for three questions. The foreground gets #123456. The first background click
    // gets an invalid colour, which cancels and keeps white. The second background click gets
    // #fedcba.
    asker.colours = {QColor(0x12, 0x34, 0x56), QColor(), QColor(0xfe, 0xdc, 0xba)};
    QTest::mouseClick(child<QPushButton>(&d, "ForegroundColorButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&d, "BackgroundColorButton"), Qt::LeftButton); // cancelled
    QCOMPARE(d.background(), QColor(Qt::white));
    QTest::mouseClick(child<QPushButton>(&d, "BackgroundColorButton"), Qt::LeftButton);
    // Both background questions start from white, which shows the cancelled question left the
    // dialog's background unchanged.
    QCOMPARE(asker.asked, (QList<QColor>{QColor(Qt::black), QColor(Qt::white), QColor(Qt::white)}));
    QRadioButton* blink = child<QRadioButton>(&d, "BlinkingSelectButton");
    QTest::mouseClick(blink, Qt::LeftButton, {}, QPoint(5, blink->height() / 2));
    QVERIFY(d.blinking());
    QSignalSpy accepted(&d, &QDialog::accepted);
    QTest::mouseClick(child<QPushButton>(&d, "buttonOk"), Qt::LeftButton);
    // Exactly one accepted signal is emitted for the one OK click.
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(d.result(), int(QDialog::Accepted));

    // take removes each key it checks, so what is left in after must equal the old snapshot minus
    // the same three keys.
    QHash<QString, QString> after = zirkConfig().entries();
    QCOMPARE(after.take(QStringLiteral("ForegroundColor")), QStringLiteral("#123456"));
    QCOMPARE(after.take(QStringLiteral("BackgroundColor")), QStringLiteral("#fedcba"));
    QCOMPARE(after.take(QStringLiteral("SelectType")), QStringLiteral("BlinkingSelect"));
    QHash<QString, QString> rest = before;
    rest.remove(QStringLiteral("ForegroundColor"));
    rest.remove(QStringLiteral("BackgroundColor"));
    rest.remove(QStringLiteral("SelectType"));
    QCOMPARE(after, rest);
    // The file on disk says the same.
    ZirkConfig reread(zirkConfig().path());
    QCOMPARE(reread.get(QStringLiteral("SelectType")), QStringLiteral("BlinkingSelect"));
    // Both views blink at once, with the new background behind them.
    QCOMPARE(ZirkView::paintSettings().selectDisplay, G_paintSettings::BlinkingSelect);
    QVERIFY(a.blinking());
    QVERIFY(b.blinking());
    QCOMPARE(a.blinkInterval(), 319);
    const QImage buffer = a.buffer().toImage();
    // A pixel two in from the bottom-right corner, far from the only point at (20, 20), shows the
    // new background.
    QCOMPARE(QColor(buffer.pixel(buffer.width() - 2, buffer.height() - 2)), QColor(0xfe, 0xdc, 0xba));
    // The documents that are open keep their style; new ones take the new colour.
    QCOMPARE(first->currentDrawstyle()->pen.color(), QColor(Qt::black));
    ZirkDocument fresh;
    QCOMPARE(fresh.currentDrawstyle()->pen.color(), QColor(0x12, 0x34, 0x56));
}

void tst_Preferences::cancelLeavesTheFileAlone()
{
    auto* doc = new ZirkDocument;
    selectedPoint(*doc);
    ZirkView view(doc);
    view.redrawBuffer();
    const G_paintSettings::SelectDisplay mode = ZirkView::paintSettings().selectDisplay;
    // Raw bytes rather than parsed keys, so that any rewrite of the file, even one that only
    // changes formatting or order, counts as a change.
    const QByteArray before = configBytes();
    QVERIFY(!before.isEmpty());
    ZirkPreferencesDialog d;
    // The green and blue answers and the blink choice change everything in the dialog before
    // Cancel. An unchanged file then shows that nothing was applied.
    asker.colours = {QColor(Qt::green), QColor(Qt::blue)};
    QTest::mouseClick(child<QPushButton>(&d, "ForegroundColorButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&d, "BackgroundColorButton"), Qt::LeftButton);
    QRadioButton* blink = child<QRadioButton>(&d, "BlinkingSelectButton");
    QTest::mouseClick(blink, Qt::LeftButton, {}, QPoint(5, blink->height() / 2));
    QTest::mouseClick(child<QPushButton>(&d, "buttonCancel"), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(configBytes(), before);
    // Besides the file, the running program's selection mode is also unchanged.
    QCOMPARE(ZirkView::paintSettings().selectDisplay, mode);
    QVERIFY(!view.blinking());
}

void tst_Preferences::spoiledColoursShowAsDefaults()
{
    // Neither value is a valid colour: one is a word, the other a hex code that is too short.
    configSet(QStringLiteral("BackgroundColor"), QStringLiteral("bluish"));
    configSet(QStringLiteral("ForegroundColor"), QStringLiteral("#12"));
    zirkLoadPreferences();
    ZirkPreferencesDialog d;
    // The dialog falls back to white for the background and black for the foreground.
    QCOMPARE(d.background(), QColor(Qt::white));
    QCOMPARE(d.foreground(), QColor(Qt::black));
    // Accepting writes the fallbacks back, so valid hex codes replace the spoiled entries.
    QTest::mouseClick(child<QPushButton>(&d, "buttonOk"), Qt::LeftButton);
    QCOMPARE(configGet(QStringLiteral("BackgroundColor")), QStringLiteral("#ffffff"));
    QCOMPARE(configGet(QStringLiteral("ForegroundColor")), QStringLiteral("#000000"));
}

void tst_Preferences::helpReusesOneWindow()
{
    QTemporaryDir dir;
    // Two small pages in a temporary folder, each with its own title, so the window title shows
    // which page is loaded.
    for (const char* name : {"a.html", "b.html"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("<html><head><title>Guide ") + name + "</title></head><body>x</body></html>");
    }
    ZirkHelpBrowser* first = ZirkHelpBrowser::showHelp(dir.filePath("a.html"));
    QVERIFY(first);
    QVERIFY(first->isWindow());
    QVERIFY(first->isVisible());
    QCOMPARE(first->size(), QSize(640, 480));
    QCOMPARE(first->windowTitle(), QStringLiteral("Guide a.html"));
    // With WA_QuitOnClose off, this window does not count when Qt decides whether the last window
    // has closed.
    QVERIFY(!first->testAttribute(Qt::WA_QuitOnClose));
    // Resized by hand, to show that a second showHelp keeps the user's size instead of resetting
    // it.
    first->resize(300, 200);
    // A QPointer, so the test can see when the window is deleted after it closes.
    QPointer<ZirkHelpBrowser> again = ZirkHelpBrowser::showHelp(dir.filePath("b.html"));
    QCOMPARE(again.data(), first);
    QCOMPARE(again->windowTitle(), QStringLiteral("Guide b.html"));
    QCOMPARE(again->size(), QSize(300, 200)); // the user's size stays
    // The current instance appears exactly once among the top-level widgets, so no second browser
    // was made.
    QCOMPARE(QApplication::topLevelWidgets().count(ZirkHelpBrowser::instance()), 1);
    // Closing frees it; the next Help makes a new one.
    again->close();
    // Deletion happens later, from the event loop, so the check retries until the pointer becomes
    // null.
    QTRY_VERIFY(again.isNull());
    QVERIFY(!ZirkHelpBrowser::instance());
}

void tst_Preferences::helpWindowDoesNotKeepTheProgramAlive()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("a.html"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>G</title></head><body>x</body></html>");
    f.close();
    // The only other top-level window, deleted when it is closed.
    auto* sketchWindow = new QWidget;
    sketchWindow->setAttribute(Qt::WA_DeleteOnClose);
    sketchWindow->show();
    QPointer<ZirkHelpBrowser> help = ZirkHelpBrowser::showHelp(dir.filePath("a.html"));
    // Counts emissions of lastWindowClosed during the run.
    QSignalSpy last(qApp, &QGuiApplication::lastWindowClosed);
    // The program as it runs: closing the last sketch window ends the event
    // loop although the guide is still open, and the guide goes with it.
    bool timedOut = false;
    // Queued, so the close happens only after exec has started the event loop.
    QTimer::singleShot(0, sketchWindow, &QWidget::close);
    // A guard that ends the loop after ten seconds if the close does not, and records the
    // time-out.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(10000);
    // Runs the application's real event loop. It returns only when quit is called, either because
    // the last window closed or because the guard fired.
    QApplication::exec();
    QVERIFY(!timedOut);
    // One signal: the open help window did not stop the sketch window's close from counting as the
    // last.
    QCOMPARE(last.count(), 1);
    QVERIFY(help.isNull());
}

QTEST_MAIN(tst_Preferences)
#include "preferences_test.moc"
