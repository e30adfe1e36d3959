// What only a real display shows, run under Xvfb: the print dialog is a real
// window that Escape cancels, and the user guide opens in a real top-level
// window of its own, found by its title through the window system.
#include "app/zirkhelpbrowser.h"
#include "app/zirkwindow.h"
#include "app/zirkwindowoutput.h"
#include "config/zirkconfig.h"
#include "output/zirklanguage.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The ids of the visible windows whose name matches, as the window system
// knows them.
QStringList visibleWindows(const QString& name)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name});
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class tst_XvfbOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printDialogOpensAndCancels();
    void helpIsARealTopLevelWindow();
    void cleanupTestCase();

private:
    ZirkWindow* window = nullptr;
};

void tst_XvfbOutput::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    configInstallDefaults();
    window = new ZirkWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_XvfbOutput::printDialogOpensAndCancels()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("never.pdf");
    zirkDocumentPrinter(window->document())->setOutputFileName(out);
    // While the dialog runs its own event loop, look for it every 200 ms and
    // press Escape in it once it is on the screen.
    QStringList seen;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        for (const QString& title : {QStringLiteral("Print"), QStringLiteral("Drucken")}) {
            const QStringList ids = visibleWindows(title);
            if (ids.isEmpty())
                continue;
            seen = ids;
            QProcess::execute(
                QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("--window"), ids.first(), QStringLiteral("Escape")});
            return;
        }
    });
    look.start(200);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    giveUp.start(20000);
    window->filePrint();
    look.stop();
    QVERIFY2(!seen.isEmpty(), "the print dialog never showed on the screen");
    QVERIFY(giveUp.isActive()); // closed by Escape, not by the time limit
    QVERIFY(!QFile::exists(out));
    QTRY_VERIFY(visibleWindows(QStringLiteral("Print")).isEmpty());
}

void tst_XvfbOutput::helpIsARealTopLevelWindow()
{
    QTemporaryDir lang;
    QFile page(lang.filePath("zirk_help_en.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>ZIRK Guide Under Test</title></head><body><h1>Guide</h1></body></html>");
    page.close();
    configSet(QStringLiteral("LanguageDir"), lang.path());
    window->help();
    QVERIFY(ZirkHelpBrowser::instance());
    QVERIFY(QTest::qWaitForWindowExposed(ZirkHelpBrowser::instance()));
    QTRY_COMPARE(visibleWindows(QStringLiteral("ZIRK Guide Under Test")).size(), 1);
    // Help again: still one window.
    window->help();
    QApplication::processEvents();
    QCOMPARE(visibleWindows(QStringLiteral("ZIRK Guide Under Test")).size(), 1);
    configSet(QStringLiteral("LanguageDir"), QStringLiteral("."));
}

void tst_XvfbOutput::cleanupTestCase()
{
    delete ZirkHelpBrowser::instance();
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(tst_XvfbOutput)
#include "xvfb_output_test.moc"
