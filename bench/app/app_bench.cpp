// The program's start-up to its first painted window, opening a sketch of
// 100,000 objects to its first paint, and refreshing every menu and toolbar
// after a selection change. Runs on the offscreen platform with a home of
// its own; the start-up's counter application_ms is the time the
// application object took, made once before every window.
#include "app/zirkmenumaintainer.h"
#include "app/zirkstartup.h"
#include "app/zirkwindow.h"

#include "tests/support/benchmain.h"
#include "tests/support/refs.h"

#include "config/zirkconfig.h"
#include "document/zirkfile.h"
#include "view/zirkview.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

namespace {

// Counts paint events of one widget.
struct PaintWatch : QObject
{
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The comparison gives 1 for a Paint event and 0 for any other, and returning false lets
        // every event go on to the widget.
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

void waitForPaint(QWidget* view)
{
    PaintWatch watch;
    view->installEventFilter(&watch);
    // Runs the event loop in slices of up to 5 ms and returns only once the view has had a paint;
    // the filter comes off before the stack watch goes away.
    while (watch.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    view->removeEventFilter(&watch);
}

void closeAll()
{
    for (ZirkWindow* w : ZirkWindow::windows())
        delete w;
    // Deletions posted with deleteLater during the teardown run now, so nothing from one iteration
    // lingers into the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_StartUpToFirstPaintedWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const QList<ZirkWindow*> shown = zirkStart({}, ZirkStartOptions{false, false});
        // The timed part is the start-up plus the wait for the first returned window's first
        // paint.
        waitForPaint(shown.first()->view());
        state.PauseTiming();
        closeAll();
        state.ResumeTiming();
    }
    state.counters["application_ms"] = applicationStartMilliseconds();
}
BENCHMARK(BM_StartUpToFirstPaintedWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

QString bigSketch()
{
    // The file is written once per process; later calls return the cached path at once.
    static QString path;
    if (!path.isEmpty())
        return path;
    path = QDir::home().filePath("big.zrk");
    ZirkDocument doc;
    G_ref* previous = nullptr;
    // 50,000 points in rows of 1,000, each row 10 higher, so point 1234 lands at (234, 10); each
    // point after the first is joined to the one before, making 49,999 segments.
    for (int i = 0; i < 50000; ++i) {
        G_ref* p = addPoint(doc, i % 1000, i / 1000 * 10);
        if (previous)
            doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {previous, p});
        previous = p;
    }
    // One more segment, from the first object made to the last point, closes the chain and brings
    // the count to 100,000.
    doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {doc.allRefs.at(0), previous});
    saveZirkFile(doc, path);
    return path;
}

void BM_Open100kObjectSketchToFirstPaint(benchmark::State& state)
{
    const QString path = bigSketch();
    for (auto _ : state) {
        ZirkWindow::openFile(path, nullptr);
        waitForPaint(ZirkWindow::windows().first()->view());
        state.PauseTiming();
        // Read with the clock paused, before closeAll removes the window.
        state.counters["objects"] = ZirkWindow::windows().first()->document()->allRefs.count();
        closeAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open100kObjectSketchToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefreshMenusAfterSelectionChange(benchmark::State& state)
{
    auto* w = new ZirkWindow;
    w->show();
    ZirkDocument* doc = w->document();
    G_refs points;
    for (int i = 0; i < 1000; ++i) {
        points.append(addPoint(*doc, i, (i * 37) % 500));
    }
    const G_refs two{points.at(0), points.at(1)};
    const G_refs three{points.at(2), points.at(3), points.at(4)};
    int items = 0;
    for (ZirkMenuItem* item : w->menuMaintainer()->allItems())
        items += item->action() != nullptr;
    bool flip = false;
    for (auto _ : state) {
        // The flag flips before it is tested, so the selection alternates between two and three
        // points and every iteration is a real change.
        doc->selection().selectOnly((flip = !flip) ? two : three);
        w->updateMenus();
    }
    state.counters["entries"] = items;
    closeAll();
}
BENCHMARK(BM_RefreshMenusAfterSelectionChange)->Unit(benchmark::kMicrosecond);

} // namespace
