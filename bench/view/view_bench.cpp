// The view on the offscreen platform at 1600 x 1200: a full repaint of a
// sketch of 1,000 and 10,000 mixed objects, one drag frame (mouse move ->
// drag -> updateAll -> repaint) of a point with 1,000 and 10,000 dependants
// alone and within a mixed sketch, a frame of an animated point, a
// right-click that makes a point, and a redraw of the construction list with
// 10,000 rows.
#include "tests/support/mixedsketch.h"
#include "tests/support/refs.h"

#include "document/zirkanimator.h"
#include "document/zirkconstruction.h"
#include "document/zirkfile.h"
#include "view/zirkconstructionlist.h"
#include "view/zirkview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int width = 1600;
constexpr int height = 1200;

// CPU seconds of every thread of the process: the time column is the main
// thread's, and repaints also run on the thread pool.
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Reports the process's CPU time per iteration since start, in ms.
void reportProcessCpu(benchmark::State& state, double start)
{
    state.counters["allThreadsCpuMs"] =
        benchmark::Counter(1e3 * (processSeconds() - start), benchmark::Counter::kAvgIterations);
}

// n objects in the proportions of a busy sketch (see mixedsketch.h); every
// tenth point or curve shows its label; every twentieth object is selected.
void fill(ZirkDocument* doc, int n)
{
    DocumentRefs refs{*doc};
    buildMixedSketch(refs, n, 20241214, width, height);
    int k = 0;
    for (G_ref* r : doc->allRefs) {
        if ((r->type & (G_POINT | G_CURVE)) && k++ % 10 == 0)
            r->labelVisible = true;
    }
    for (int i = 0; i < doc->allRefs.count(); i += 20)
        doc->selection().add(doc->allRefs.at(i));
}

std::unique_ptr<ZirkView> makeView(ZirkDocument* doc)
{
    auto view = std::make_unique<ZirkView>(doc);
    // VIEW_BENCH_BANDS=n repaints in n bands, 0 on the main thread alone.
    if (const QByteArray bands = qgetenv("VIEW_BENCH_BANDS"); !bands.isEmpty())
        view->setRepaintBands(bands.toInt());
    const int sbw = ZirkView::scrollBarWidth();
    view->resize(width + sbw, height + sbw);
    view->show();
    QApplication::processEvents();
    return view;
}

void BM_ViewRepaint(benchmark::State& state)
{
    auto* doc = new ZirkDocument;
    fill(doc, int(state.range(0)));
    auto view = makeView(doc);
    // 1: the identity transform; 2: panned and zoomed, so that every object
    // is mapped to the widget and put back.
    if (state.range(1) == 2)
        view->setTransform(-40, -30, 1.05);
    for (auto _ : state)
        view->redrawBuffer();
    state.counters["objects"] = doc->allRefs.count();
    // For comparing the pixels of two builds: VIEW_BENCH_GRAB=prefix saves
    // each sketch's last repaint as prefix-<objects>-<transform>.png.
    if (const QByteArray prefix = qgetenv("VIEW_BENCH_GRAB"); !prefix.isEmpty())
        view->grab().save(QStringLiteral("%1-%2-%3.png")
                              .arg(QString::fromLocal8Bit(prefix))
                              .arg(state.range(0))
                              .arg(state.range(1)));
}
BENCHMARK(BM_ViewRepaint)
    ->ArgNames({"objects", "transform"})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->Unit(benchmark::kMillisecond);

// A free point with n dependants (segments to other points and their
// midpoints, half and half) in a sketch of those objects only; each frame is
// one mouse move of a held press on the point, handled as the user's would be.
void BM_DragFrame(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto* doc = new ZirkDocument;
    DocumentRefs b{*doc};
    G_ref* p = b.point(800, 600);
    for (int i = 0; i < n / 2; ++i) {
        const double a = 2 * M_PI * i / (n / 2);
        G_ref* q = b.point(800 + 500 * std::cos(a), 600 + 500 * std::sin(a));
        G_ref* s = b.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, q});
        b.make(G_POINT, G_POINT_MIDPOINT, {s});
    }
    auto view = makeView(doc);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    };
    send(QEvent::MouseButtonPress, QPoint(800, 600), Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        ++step;
        send(QEvent::MouseMove, QPoint(800 + step % 2, 600), Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, QPoint(800, 600), Qt::LeftButton, Qt::NoButton);
    state.counters["dependants"] = n;
    state.counters["objects"] = doc->allRefs.count();
}
BENCHMARK(BM_DragFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same frame in a busy sketch: `objects` objects in all, of which a free
// point and its `moving` dependants (segments and their midpoints) move and
// the rest of the mixed sketch stands still.
void BM_DragFrameInSketch(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const int moving = int(state.range(1));
    auto* doc = new ZirkDocument;
    fill(doc, objects - moving - 1);
    doc->selection().clear();
    DocumentRefs b{*doc};
    G_ref* p = b.point(800, 600);
    for (int i = 0; i < moving / 3; ++i) {
        const double a = 2 * M_PI * i / (moving / 3);
        G_ref* q = b.point(800 + 300 * std::cos(a), 600 + 300 * std::sin(a));
        G_ref* s = b.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, q});
        b.make(G_POINT, G_POINT_MIDPOINT, {s});
    }
    auto view = makeView(doc);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    };
    send(QEvent::MouseButtonPress, QPoint(800, 600), Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        ++step;
        send(QEvent::MouseMove, QPoint(800 + step % 2, 600), Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, QPoint(800, 600), Qt::LeftButton, Qt::NoButton);
    state.counters["objects"] = doc->allRefs.count();
    // VIEW_BENCH_SAVE=prefix keeps each sketch as prefix-<objects>-<moving>.zrk,
    // to be opened in zirk.
    if (const QByteArray prefix = qgetenv("VIEW_BENCH_SAVE"); !prefix.isEmpty())
        saveZirkFile(
            *doc,
            QStringLiteral("%1-%2-%3.zrk").arg(QString::fromLocal8Bit(prefix)).arg(objects).arg(moving));
    if (const QByteArray prefix = qgetenv("VIEW_BENCH_GRAB"); !prefix.isEmpty())
        view->grab().save(
            QStringLiteral("%1-drag-%2-%3.png").arg(QString::fromLocal8Bit(prefix)).arg(objects).arg(moving));
}
BENCHMARK(BM_DragFrameInSketch)
    ->Name("DragFrame")
    ->Args({10000, 1000})
    ->Args({10000, 100})
    ->Args({1000, 100})
    ->Unit(benchmark::kMillisecond);

// One frame of an animated point in the mixed sketch: `objects` objects in
// all, of which a point on a circle drives `dependants` objects (segments to
// points of their own and the segments' midpoints, half and half). A frame
// is the clock's step: the point moves on, its dependants update and the
// view draws them over its cached picture of the rest. Each repetition is
// one frame; the table's median is over the repetitions.
void BM_AnimationFrame(benchmark::State& state)
{
    struct Fixture
    {
        ZirkDocument* doc = new ZirkDocument;
        std::unique_ptr<ZirkView> view;
        ZirkAnimator* animator = nullptr;
        double now = 0;
    };
    // Built once for all repetitions, and kept to the end of the program
    // (the view must not outlive the application object).
    static std::map<std::pair<int64_t, int64_t>, Fixture*> fixtures;
    Fixture*& f = fixtures[{state.range(0), state.range(1)}];
    if (!f) {
        const int objects = int(state.range(0));
        const int dependants = int(state.range(1));
        f = new Fixture;
        fill(f->doc, objects - dependants - dependants / 2 - 4);
        f->doc->selection().clear();
        DocumentRefs b{*f->doc};
        G_ref* circle = b.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {b.point(800, 600), b.point(950, 600)});
        G_ref* p = b.make(G_POINT, G_POINT_ON_CURVE, {circle});
        for (int i = 0; i < dependants / 2; ++i) {
            const double a = 2 * M_PI * i / (dependants / 2);
            G_ref* q = b.point(800 + 500 * std::cos(a), 600 + 400 * std::sin(a));
            G_ref* s = b.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {p, q});
            b.make(G_POINT, G_POINT_MIDPOINT, {s});
        }
        f->view = makeView(f->doc);
        f->animator = ZirkAnimator::of(f->doc);
        f->animator->setManual(true);
        Fixture* raw = f;
        f->animator->setClock([raw] { return raw->now; });
        f->animator->animate(p, f->view->visibleWorldRect(), ZirkView::animationPixelsPerSecond);
        // The first frame draws the cached picture.
        raw->now += 1.0 / 60;
        f->animator->step();
    }
    for (auto _ : state) {
        f->now += 1.0 / 60;
        f->animator->step();
    }
    state.counters["objects"] = f->doc->allRefs.count();
    state.counters["moving"] = f->animator->moving().count();
}
BENCHMARK(BM_AnimationFrame)
    ->Name("AnimationFrame")
    ->Args({10000, 1000})
    ->Iterations(1)
    ->Repetitions(30)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// A full repaint of the mixed sketch, panned and zoomed.
void BM_FullRepaint(benchmark::State& state)
{
    auto* doc = new ZirkDocument;
    fill(doc, int(state.range(0)));
    auto view = makeView(doc);
    view->setTransform(-40, -30, 1.05);
    const double start = processSeconds();
    for (auto _ : state)
        view->redrawBuffer();
    reportProcessCpu(state, start);
}
BENCHMARK(BM_FullRepaint)->Name("FullRepaint")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A right-click on empty space of the mixed sketch that makes a point, from
// the press to the repainted widget. The point is undone outside the timing.
void BM_RightClickPoint(benchmark::State& state)
{
    auto* doc = new ZirkDocument;
    fill(doc, int(state.range(0)));
    auto view = makeView(doc);
    view->setTransform(-40, -30, 1.05);
    // A spot where the click makes a point: nothing there (a free point),
    // else a single curve (a point on it).
    QPoint at(-1, -1);
    for (int pass = 0; pass < 2 && at.x() < 0; ++pass) {
        for (int y = 11; y < height && at.x() < 0; y += 13) {
            for (int x = 11; x < width && at.x() < 0; x += 13) {
                const G_refs hits = view->objectsAt(QPoint(x, y), true);
                if (hits.isEmpty() || (pass == 1 && hits.count() == 1 && (hits.at(0)->type & G_CURVE)))
                    at = QPoint(x, y);
            }
        }
    }
    // Each timed click starts from what the previous one left after its
    // undo: nothing selected. (A click that deselects others repaints the
    // whole view, as FullRepaint measures.)
    doc->selection().clear();
    doc->commit();
    const int before = doc->allRefs.count();
    QCoreApplication::sendPostedEvents(view.get(), QEvent::UpdateRequest);
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::RightButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    };
    for (auto _ : state) {
        send(QEvent::MouseButtonPress, Qt::RightButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        // The frame as the event loop paints it: what the click asked to
        // update, nothing more.
        QCoreApplication::sendPostedEvents(view.get(), QEvent::UpdateRequest);
        state.PauseTiming();
        if (doc->allRefs.count() == before) {
            state.ResumeTiming();
            state.SkipWithError("no point was made");
            break;
        }
        doc->editUndo();
        QCoreApplication::sendPostedEvents(view.get(), QEvent::UpdateRequest);
        state.ResumeTiming();
    }
}
// Each click is followed by an untimed undo and its full repaint, so the
// iterations are fixed rather than grown to fill a minimum timed span.
BENCHMARK(BM_RightClickPoint)
    ->Name("RightClickPoint")
    ->Arg(10000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_ConstructionListRedraw(benchmark::State& state)
{
    ZirkConstruction c;
    DocumentRefs b{c};
    for (int i = 0; i < state.range(0); ++i)
        b.point(i % 1000, i / 1000);
    ZirkConstructionList list(&c);
    list.resize(600, 1200);
    list.show();
    QApplication::processEvents();
    for (auto _ : state)
        list.redrawBuffer();
    state.counters["rows"] = double(list.rowBottoms().size());
}
BENCHMARK(BM_ConstructionListRedraw)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
