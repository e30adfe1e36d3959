// A seeded soak of the window program on the offscreen platform: clicks,
// Shift and Control clicks, drags and rubber bands, right clicks that make
// points, every menu command through its action, undo and redo storms, new
// windows and views of one document, every question answered at random.
// Every few hundred steps each open document must save, load and save again
// to the same bytes, undo back to where it started and redo to where it was.
//
//   gui-soak --seed S (--steps N | --minutes M) [--check-every K] [--replay-out FILE]
//            [--trace on]
//   gui-soak --replay FILE
// A failure (a broken rule, or a sanitizer's report) prints the seed and the
// step and writes a replay file: the arguments that run the same steps again.
#include "app/zirkmenuitem.h"
#include "app/zirkmenumaintainer.h"
#include "app/zirkstartup.h"
#include "app/zirkwindow.h"

#include "config/zirkconfig.h"
#include "dialogs/zirkasker.h"
#include "dialogs/zirkdialogs.h"
#include "document/zirkconstruction.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "view/zirkview.h"

#include "tests/support/documentbytes.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <random>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define SOAK_HAS_SANITIZER 1
#endif
#endif

namespace {

std::mt19937_64 gRandom;
quint64 gSeed = 1;
qint64 gStep = 0;
QString gReplayOut = QStringLiteral("gui-soak.replay");
QString gScratch;

bool gTrace = false; // --trace: every step on stderr

void trace(const QString& what)
{
    if (gTrace)
        std::fprintf(stderr, "step %lld: %s\n", static_cast<long long>(gStep), qPrintable(what));
}

int pick(int n)
{
    return n <= 0 ? 0 : int(gRandom() % quint64(n));
}

void writeReplay()
{
    QFile f(gReplayOut);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("--seed %1 --steps %2\n").arg(gSeed).arg(gStep + 1).toUtf8());
    std::fprintf(stderr, "gui-soak: failed at seed %llu, step %lld; replay: %s\n",
                 static_cast<unsigned long long>(gSeed), static_cast<long long>(gStep),
                 qPrintable(gReplayOut));
}

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "gui-soak: %s\n", qPrintable(what));
    writeReplay();
    std::_Exit(1);
}

// Answers every question at random, as an impatient person would.
class RandomAsker : public ZirkAsker
{
public:
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString(); // files come from the soak's own saves only
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString& filter) override
    {
        if (pick(3) == 0)
            return QString();
        const QString ext = filter.startsWith(QLatin1String("*.")) ? filter.mid(1) : QString();
        return gScratch + QStringLiteral("/file%1%2").arg(pick(4)).arg(ext);
    }
    QString directory(QWidget*, const QString&, const QString&) override { return QString(); }
    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon, const QString&, const QString&,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton) override
    {
        QList<QMessageBox::StandardButton> offered;
        for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
            if (buttons & b)
                offered << QMessageBox::StandardButton(b);
        return offered.isEmpty() ? QMessageBox::Ok : offered.at(pick(int(offered.size())));
    }
    QColor color(QWidget*, const QColor&, const QString&) override
    {
        return pick(4) == 0 ? QColor() : QColor::fromRgb(QRgb(gRandom() & 0xffffff));
    }
    bool font(QWidget*, QFont*, const QString&) override { return false; }
    int exec(QDialog*, const std::function<int()>&) override
    {
        return pick(2) ? QDialog::Accepted : QDialog::Rejected;
    }
};

// Commands that would end the soak, leave the offscreen platform or wait for
// a printer or a person.
bool skipped(const char* slot)
{
    for (const char* s : {"close()", "closeAllWindows()", "filePrint()", "fileChooseLanguage()", "help()",
                          "quickPlaySetDirectory()", "fileOpenRecent(int)"})
        if (slot && std::strcmp(slot, s) == 0)
            return true;
    return false;
}

ZirkWindow* anyWindow()
{
    const QList<ZirkWindow*> windows = ZirkWindow::windows();
    if (windows.isEmpty()) {
        auto* w = new ZirkWindow;
        w->resize(640, 480);
        w->show();
        return w;
    }
    return windows.at(pick(int(windows.size())));
}

QPoint somewhere(QWidget* view)
{
    return QPoint(pick(qMax(1, view->width())), pick(qMax(1, view->height())));
}

Qt::KeyboardModifiers someModifiers()
{
    switch (pick(4)) {
    case 0:
        return Qt::ShiftModifier;
    case 1:
        return Qt::ControlModifier;
    default:
        return Qt::NoModifier;
    }
}

void step()
{
    ZirkWindow* w = anyWindow();
    ZirkView* view = w->view();
    if (!view)
        return;
    ZirkDocument* doc = w->document();
    switch (pick(14)) {
    case 0:
    case 1:
    case 2:
    case 3: // a point
        QTest::mouseClick(view, Qt::RightButton, someModifiers(), somewhere(view));
        trace(QStringLiteral("right click"));
        break;
    case 4:
    case 5: // select
        QTest::mouseClick(view, Qt::LeftButton, someModifiers(), somewhere(view));
        trace(QStringLiteral("click"));
        break;
    case 6: { // a drag: moves what is under the mouse, or a rubber band
        const Qt::KeyboardModifiers m = someModifiers();
        QPoint p = somewhere(view);
        QTest::mousePress(view, Qt::LeftButton, m, p);
        const int state = view->interactionState();
        for (int i = 0, n = 1 + pick(4); i < n; ++i) {
            p += QPoint(pick(61) - 30, pick(61) - 30);
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, m);
            QApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, m, p);
        trace(QStringLiteral("drag with modifiers %1, view state %2").arg(int(m)).arg(state));
        break;
    }
    case 7:
    case 8:
    case 9: { // a menu command
        w->updateMenus();
        QList<QAction*> actions;
        for (ZirkMenuItem* item : w->menuMaintainer()->allItems())
            if (item->action() && item->action()->isEnabled() && !skipped(item->slot()))
                actions << item->action();
        if (!actions.isEmpty()) {
            QAction* a = actions.at(pick(int(actions.size())));
            trace(QStringLiteral("menu ") + a->text());
            a->trigger();
        }
        break;
    }
    case 10: { // an undo or redo storm
        const bool undo = pick(2);
        trace(undo ? QStringLiteral("undo storm") : QStringLiteral("redo storm"));
        for (int i = 0, n = 1 + pick(8); i < n; ++i) {
            if (undo && doc->canEditUndo())
                doc->editUndo();
            else if (!undo && doc->canEditRedo())
                doc->editRedo();
        }
        break;
    }
    case 11: // another view of this document, or a window less
        if (ZirkWindow::windows().size() < 4 && pick(2)) {
            trace(QStringLiteral("new view"));
            w->newView();
        } else if (ZirkWindow::windows().size() > 1) {
            // Closing asks to save when it is the last view; the asker decides.
            trace(QStringLiteral("close"));
            w->close();
        }
        break;
    default: { // a key the view handles
        static const int keys[] = {Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Up,
                                   Qt::Key_Plus,   Qt::Key_Minus,  Qt::Key_Shift};
        const Qt::KeyboardModifiers m = someModifiers();
        const int key = keys[pick(int(std::size(keys)))];
        trace(QStringLiteral("key %1 %2").arg(QKeySequence(key).toString()).arg(int(m)));
        QTest::keyClick(view, Qt::Key(key), m);
        break;
    }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<ZirkDocument> emptyLike(const ZirkDocument& doc)
{
    if (doc.isConstruction())
        return std::make_unique<ZirkConstruction>();
    return std::make_unique<ZirkDocument>();
}

// Where each document started, as bytes.
QHash<ZirkDocument*, QByteArray> gStart;
qint64 gChecked = 0;     // documents checked, for the summary
qint64 gMostObjects = 0; // the largest document checked

void check()
{
    QList<ZirkDocument*> documents;
    for (ZirkWindow* w : ZirkWindow::windows())
        if (w->document() && !documents.contains(w->document()))
            documents << w->document();
    for (ZirkDocument* doc : documents) {
        if (!gStart.contains(doc))
            continue; // first seen after its first change: nothing to undo to
        const QByteArray bytes = documentBytes(*doc);
        ++gChecked;
        gMostObjects = qMax<qint64>(gMostObjects, doc->allRefs.count());
        auto copy = emptyLike(*doc);
        if (readDocument(bytes, *copy) != QDataStream::Ok)
            fail(QStringLiteral("a saved document does not load"));
        if (documentBytes(*copy) != bytes)
            fail(QStringLiteral("save, load and save again give other bytes"));
        int undone = 0;
        while (doc->canEditUndo() && undone < 100000) {
            doc->editUndo();
            ++undone;
        }
        if (documentBytes(*doc) != gStart.value(doc))
            fail(QStringLiteral("undoing everything does not give back the start (%1 bytes, "
                                "expected %2)")
                     .arg(documentBytes(*doc).size())
                     .arg(gStart.value(doc).size()));
        while (doc->canEditRedo() && undone-- > 0)
            doc->editRedo();
        if (documentBytes(*doc) != bytes)
            fail(QStringLiteral("redoing everything does not give back the last state"));
    }
}

void noteNewDocuments()
{
    for (ZirkWindow* w : ZirkWindow::windows()) {
        ZirkDocument* doc = w->document();
        if (doc && !gStart.contains(doc) && doc->undoStack().isEmpty() && doc->redoStack().isEmpty()) {
            gStart.insert(doc, documentBytes(*doc));
            QObject::connect(doc, &QObject::destroyed, [doc] { gStart.remove(doc); });
        }
    }
}

#ifdef SOAK_HAS_SANITIZER
void onSanitizerDeath()
{
    writeReplay();
}
#endif

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--replay")) {
        QFile f(args[1]);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "gui-soak: cannot read %s\n", qPrintable(args[1]));
            return 2;
        }
        args = QString::fromUtf8(f.readAll()).simplified().split(QLatin1Char(' '));
    }
    qint64 steps = -1;
    double minutes = 0;
    int every = 200;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& k = args[i];
        const QString& v = args[i + 1];
        if (k == QLatin1String("--seed"))
            gSeed = v.toULongLong();
        else if (k == QLatin1String("--steps"))
            steps = v.toLongLong();
        else if (k == QLatin1String("--minutes"))
            minutes = v.toDouble();
        else if (k == QLatin1String("--check-every"))
            every = qMax(1, v.toInt());
        else if (k == QLatin1String("--replay-out"))
            gReplayOut = v;
        else if (k == QLatin1String("--trace"))
            gTrace = v == QLatin1String("on");
    }
    if (steps < 0 && minutes <= 0) {
        std::fprintf(stderr,
                     "usage: gui-soak --seed S (--steps N | --minutes M) [--check-every K]"
                     " [--replay-out FILE]\n       gui-soak --replay FILE\n");
        return 2;
    }
    QTemporaryDir scratch;
    gScratch = scratch.path();
    qputenv("HOME", gScratch.toUtf8()); // the soak's preferences are its own
    gRandom.seed(gSeed);
#ifdef SOAK_HAS_SANITIZER
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
    RandomAsker asker;
    setZirkAsker(&asker);
    configInstallDefaults();
    zirkInstallDialogs();

    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qint64(minutes * 60 * 1000);
    anyWindow(); // the first window, seen before its first change
    for (gStep = 0; steps >= 0 ? gStep < steps : clock.elapsed() < limit; ++gStep) {
        noteNewDocuments();
        step();
        if ((gStep + 1) % every == 0)
            check();
    }
    check();
    std::printf("gui-soak: seed %llu, %lld steps in %.1f s (%.0f steps/s); %lld document "
                "checks, up to %lld objects\n",
                static_cast<unsigned long long>(gSeed), static_cast<long long>(gStep),
                clock.elapsed() / 1000.0, gStep * 1000.0 / qMax<qint64>(1, clock.elapsed()),
                static_cast<long long>(gChecked), static_cast<long long>(gMostObjects));
    for (ZirkWindow* w : ZirkWindow::windows())
        delete w;
    setZirkAsker(nullptr);
    return 0;
}
