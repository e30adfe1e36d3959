// The window's figure exports with scripted answers: TikZ of the visible
// area, and the selected points on curves as an animated GIF or SVG.
#include "tests/output/outputfixture.h"

#include "app/zirkwindow.h"
#include "config/zirkconfig.h"
#include "dialogs/zirkasker.h"
#include "view/zirkview.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Scripted answers for the export commands. Save questions get fileAnswer and have their filter
// recorded. Open questions get an empty name. Messages are logged and answered with their default
// button. Every dialog is rejected.
class Asker : public ZirkAsker
{
public:
    QString fileAnswer;
    QString filter;
    QStringList messages; // caption: text

    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString& f) override
    {
        // Keeps the filter of the last save question, to check which format was offered.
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
    int exec(QDialog*, const std::function<int()>& = {}) override { return QDialog::Rejected; }
};

} // namespace

class tst_WindowFigures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tikzOfTheVisibleArea();
    void animationNeedsAPointOnACurve();
    void animatedGifAndSvg_data();
    void animatedGifAndSvg();

private:
    ZirkWindow* window();
    Asker asker;
    QTemporaryDir dir;
    // The point on the segment made by window(), used by the animation tests; each call to
    // window() replaces it.
    G_ref* runner = nullptr;
};

void tst_WindowFigures::init()
{
    asker = Asker();
    setZirkAsker(&asker);
    configInstallDefaults();
}

void tst_WindowFigures::cleanup()
{
    setZirkAsker(nullptr);
    // Deletes every window made during the test, then delivers the deferred deletions, so nothing
    // carries over into the next test.
    for (ZirkWindow* w : ZirkWindow::windows())
        delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A segment with a point on it (not selected).
ZirkWindow* tst_WindowFigures::window()
{
    auto* w = new ZirkWindow;
    w->resize(500, 400);
    w->show();
    // Returns null when the window is never exposed; each test checks this with QVERIFY before
    // using the window.
    if (!QTest::qWaitForWindowExposed(w))
        return nullptr;
    ZirkDocument* doc = w->document();
    G_ref* s =
        make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {freePoint(*doc, 60, 60), freePoint(*doc, 300, 120)});
    runner = make(*doc, G_POINT, G_POINT_ON_CURVE, {s});
    // Creating the objects may leave some of them selected. The selection is cleared so each test
    // sets it for itself.
    doc->selection().clear();
    // Announces the change so the window and view take in the new objects.
    emit doc->documentChanged();
    return w;
}

void tst_WindowFigures::tikzOfTheVisibleArea()
{
    ZirkWindow* w = window();
    QVERIFY(w);
    asker.fileAnswer = dir.filePath("figure");
    w->fileExportToTikz();
    // The answer has no extension; the filter shows a TeX file was asked for, and the file is
    // found with .tex added.
    QCOMPARE(asker.filter, QStringLiteral("*.tex"));
    QFile tex(dir.filePath("figure.tex"));
    QVERIFY(tex.open(QIODevice::ReadOnly));
    const QByteArray text = tex.readAll();
    const QSize visible = w->view()->visibleSize();
    // The output names the visible area's size in pixels, for example "500 x 400 pixels".
    QVERIFY(text.contains(
        QStringLiteral("%1 x %2 pixels").arg(visible.width()).arg(visible.height()).toLatin1()));
    QVERIFY(text.contains("\\end{document}"));
    QVERIFY(asker.messages.isEmpty());
}

void tst_WindowFigures::animationNeedsAPointOnACurve()
{
    ZirkWindow* w = window();
    QVERIFY(w);
    asker.fileAnswer = dir.filePath("nothing.gif");
    w->fileExportAnimatedGif();
    // With nothing selected, the GIF export shows one message and writes no file.
    QCOMPARE(asker.messages.size(), 1);
    QVERIFY(!QFile::exists(asker.fileAnswer));
}

void tst_WindowFigures::animatedGifAndSvg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // Each row gives the file name and the bytes the written file must start with.
    QTest::newRow("gif") << "moving.gif" << QByteArray("GIF89a");
    QTest::newRow("svg") << "moving.svg" << QByteArray("<?xml");
}

void tst_WindowFigures::animatedGifAndSvg()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    ZirkWindow* w = window();
    QVERIFY(w);
    w->document()->selection().selectOnly(G_refs{runner});
    // Remembered, to check that the animation puts the point back when it is done.
    const G_point before = runner->object->getPoint();
    asker.fileAnswer = dir.filePath(name);
    if (name.endsWith(QLatin1String(".gif")))
        w->fileExportAnimatedGif();
    else
        w->fileExportAnimatedSvg();
    QVERIFY2(asker.messages.isEmpty(), qPrintable(asker.messages.join('\n')));
    QFile f(asker.fileAnswer);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(magic.size()), magic);
    if (name.endsWith(QLatin1String(".gif")))
        QVERIFY(QImageReader(asker.fileAnswer).imageCount() > 1);
    // The point is back where it was.
    QCOMPARE(runner->object->getPoint().x, before.x);
    QCOMPARE(runner->object->getPoint().y, before.y);
}

QTEST_MAIN(tst_WindowFigures)
#include "windowfigures_test.moc"
