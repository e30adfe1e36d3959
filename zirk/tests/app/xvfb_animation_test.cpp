// A point animated on a real X display for two seconds, started and stopped
// with real key presses: the picture on the screen changes while it runs,
// the program still answers the keyboard, and after Escape it stands still.
// The screenshots, a second apart, stay in the folder given at build time.
#include "app/zirkwindow.h"
#include "config/zirkconfig.h"
#include "document/zirkdocument.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "view/zirkview.h"

#include "tests/support/refs.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

bool xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

} // namespace

class tst_XvfbAnimation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void animatesForTwoSecondsAndStopsOnEscape();
    void cleanupTestCase();

private:
    QImage shot(const QString& name);

    ZirkWindow* window = nullptr;
    G_ref* point = nullptr;
    QDir out;
};

void tst_XvfbAnimation::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    configInstallDefaults();
    out = QDir(QStringLiteral(ZIRK_SCREENSHOT_DIR));
    QVERIFY(out.mkpath(QStringLiteral(".")));
    window = new ZirkWindow;
    window->resize(900, 700);
    ZirkDocument* doc = window->document();
    // A circle, a point on it, a segment from a free point to it and the
    // segment's midpoint, which traces a circle of its own.
    G_ref* centre = freePoint(*doc, 250, 300);
    G_ref* circle = make(*doc, G_CIRCLE, G_CIRCLE_TWO_POINTS, {centre, freePoint(*doc, 400, 300)});
    point = make(*doc, G_POINT, G_POINT_ON_CURVE, {circle});
    G_ref* a = freePoint(*doc, 600, 150);
    G_ref* segment = make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, point});
    G_ref* middle = make(*doc, G_POINT, G_POINT_MIDPOINT, {segment});
    point->labelVisible = true;
    middle->labelVisible = true;
    doc->commit();
    doc->setModified(false);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The keys go where the window system's focus is.
    QVERIFY(
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId())}));
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 5000);
    doc->selection().selectOnly({middle, segment});
    window->view()->viewTrace();
    doc->selection().selectOnly({point});
    doc->commit();
}

QImage tst_XvfbAnimation::shot(const QString& name)
{
    ZirkView* v = window->view();
    const QImage image = v->screen()->grabWindow(v->winId()).toImage();
    image.save(out.filePath(name));
    return image;
}

void tst_XvfbAnimation::animatesForTwoSecondsAndStopsOnEscape()
{
    ZirkView* v = window->view();
    ZirkDocument* doc = window->document();
    QTest::qWait(300);
    const G_point start = point->object->getPoint();
    const QImage before = shot(QStringLiteral("animation-0s.png"));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+a")}));
    QTRY_VERIFY_WITH_TIMEOUT(v->animating(), 5000);
    QSignalSpy frames(doc, &ZirkDocument::documentChanged);
    QTest::qWait(1000);
    shot(QStringLiteral("animation-1s.png"));
    QTest::qWait(1000);
    const QImage running = shot(QStringLiteral("animation-2s.png"));
    QVERIFY(frames.count() > 1);
    QVERIFY(!(point->object->getPoint() == start));
    QVERIFY(running != before);
    QVERIFY(!doc->isModified());

    // The keyboard still reaches the program while the point runs.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!v->animating(), 5000);
    QVERIFY(doc->isModified());
    QTest::qWait(300);
    const QImage stopped = shot(QStringLiteral("animation-stopped.png"));
    QTest::qWait(500);
    QCOMPARE(shot(QStringLiteral("animation-stopped-later.png")), stopped);
}

void tst_XvfbAnimation::cleanupTestCase()
{
    delete window;
}

QTEST_MAIN(tst_XvfbAnimation)
#include "xvfb_animation_test.moc"
