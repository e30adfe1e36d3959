// The program's start-up to its first painted window, opening a sketch of
// 100,000 objects to its first paint, and refreshing every menu and toolbar
// after a selection change. Runs on the offscreen platform with a home of
// its own.
#include "app/zirkmenumaintainer.h"
#include "app/zirkstartup.h"
#include "app/zirkwindow.h"

#include "config/zirkconfig.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QTemporaryDir* gHome = nullptr;

// Counts paint events of one widget.
struct PaintWatch : QObject
{
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

void waitForPaint(QWidget* view)
{
    PaintWatch watch;
    view->installEventFilter(&watch);
    while (watch.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    view->removeEventFilter(&watch);
}

void closeAll()
{
    for (ZirkWindow* w : ZirkWindow::windows())
        delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_StartUpToFirstPaintedWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const QList<ZirkWindow*> shown = zirkStart({}, ZirkStartOptions{false, false});
        waitForPaint(shown.first()->view());
        state.PauseTiming();
        closeAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstPaintedWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

QString bigSketch()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = gHome->filePath("big.zrk");
    ZirkDocument doc;
    G_ref* previous = nullptr;
    for (int i = 0; i < 50000; ++i) {
        G_ref* p = doc.createRef(G_POINT, G_POINT_FREE, {});
        static_cast<G_pointObject*>(p->object)->point = G_point(i % 1000, i / 1000 * 10);
        p->update();
        if (previous)
            doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {previous, p});
        previous = p;
    }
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
        G_ref* p = doc->createRef(G_POINT, G_POINT_FREE, {});
        static_cast<G_pointObject*>(p->object)->point = G_point(i, (i * 37) % 500);
        p->update();
        points.append(p);
    }
    const G_refs two{points.at(0), points.at(1)};
    const G_refs three{points.at(2), points.at(3), points.at(4)};
    int items = 0;
    for (ZirkMenuItem* item : w->menuMaintainer()->allItems())
        items += item->action() != nullptr;
    bool flip = false;
    for (auto _ : state) {
        doc->selectOnly((flip = !flip) ? two : three);
        w->updateMenus();
    }
    state.counters["entries"] = items;
    closeAll();
}
BENCHMARK(BM_RefreshMenusAfterSelectionChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    gHome = &home;
    qputenv("HOME", home.path().toLocal8Bit());
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    std::printf("creating the application: %.1f ms\n", clock.nsecsElapsed() / 1e6);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
