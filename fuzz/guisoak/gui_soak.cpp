// A seeded soak of the window program on the offscreen platform: clicks,
// Shift and Control clicks, drags and rubber bands, right clicks that make
// points, label drags and double clicks, every menu command through its
// action, undo and redo storms, styles, constructions recorded and played
// at random depths, the construction list, the label and calculate editors,
// new windows and views of one document, every question answered at random.
// Every few hundred steps each open document must save, load and save again
// to the same bytes, undo back to where it started and redo to where it was;
// no internal consistency check may complain.
//
//   gui-soak --seed S (--steps N | --minutes M) [--check-every K] [--mix 1|2]
//            [--replay-out FILE] [--trace on]
//   gui-soak --replay FILE [--trace on] [--replay-out FILE]
// A failure (a broken rule, or a sanitizer's report) prints the seed and the
// step and writes a replay file: the arguments that run the same steps again.
#include "soak.h"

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

#include "tests/support/documentbytes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// The sanitizers' hooks exist only in a build that links their runtime; the
// header alone is installed with the compiler either way.
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_HAS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define SOAK_HAS_SANITIZER 1
#endif
#endif
#ifdef SOAK_HAS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace soak {

std::mt19937_64 gRandom;
quint64 gSeed = 1;
qint64 gStep = 0;
int gMix = latestMix;
QString gScratch;

namespace {

QString gReplayOut = QStringLiteral("gui-soak.replay");
int gEvery = 200;
bool gTrace = false; // --trace: every step on stderr

void writeReplay()
{
    QFile f(gReplayOut);
    QString args = QStringLiteral("--seed %1 --steps %2").arg(gSeed).arg(gStep + 1);
    if (gMix != 1)
        args += QStringLiteral(" --mix %1").arg(gMix);
    if (gEvery != 200)
        args += QStringLiteral(" --check-every %1").arg(gEvery);
    if (f.open(QIODevice::WriteOnly))
        f.write((args + QLatin1Char('\n')).toUtf8());
    std::fprintf(stderr, "gui-soak: failed at seed %llu, step %lld; replay: %s\n",
                 static_cast<unsigned long long>(gSeed), static_cast<long long>(gStep),
                 qPrintable(gReplayOut));
}

} // namespace

void trace(const QString& what)
{
    if (gTrace)
        std::fprintf(stderr, "step %lld: %s\n", static_cast<long long>(gStep), qPrintable(what));
}

void fail(const QString& what)
{
    std::fprintf(stderr, "gui-soak: %s\n", qPrintable(what));
    writeReplay();
    std::_Exit(1);
}

} // namespace soak

using namespace soak;

namespace {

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

} // namespace

void soak::noteNewDocuments()
{
    for (ZirkWindow* w : ZirkWindow::windows()) {
        ZirkDocument* doc = w->document();
        if (doc && !gStart.contains(doc) && doc->undoStack().isEmpty() && doc->redoStack().isEmpty()) {
            gStart.insert(doc, documentBytes(*doc));
            QObject::connect(doc, &QObject::destroyed, [doc] { gStart.remove(doc); });
        }
    }
}

namespace {

#ifdef SOAK_HAS_SANITIZER
void onSanitizerDeath()
{
    writeReplay();
}
#endif

// The program's internal consistency checks write their complaint and go
// on; in the soak each one is a failure.
QtMessageHandler gPreviousHandler = nullptr;
void watchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (gMix >= 2 && message.startsWith(QLatin1String("ASSERT:")))
        fail(QStringLiteral("an internal check failed: ") + message);
}

} // namespace

int main(int argc, char** argv)
{
    // The same seed must take the same steps: no per-run hashing order.
    qputenv("QT_HASH_SEED", "0");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --replay FILE stands for the arguments the file holds; options given
    // beside it (--trace on, --replay-out) still count.
    bool replay = false;
    if (const qsizetype at = args.indexOf(QStringLiteral("--replay")); at >= 0 && at + 1 < args.size()) {
        QFile f(args.at(at + 1));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "gui-soak: cannot read %s\n", qPrintable(args.at(at + 1)));
            return 2;
        }
        const QStringList held = QString::fromUtf8(f.readAll()).simplified().split(QLatin1Char(' '));
        args = args.mid(0, at) + held + args.mid(at + 2);
        replay = true;
    }
    qint64 steps = -1;
    double minutes = 0;
    // A replay file without a table was written by the first one.
    gMix = replay ? 1 : latestMix;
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
            gEvery = qMax(1, v.toInt());
        else if (k == QLatin1String("--mix"))
            gMix = qBound(1, v.toInt(), latestMix);
        else if (k == QLatin1String("--replay-out"))
            gReplayOut = v;
        else if (k == QLatin1String("--trace"))
            gTrace = v == QLatin1String("on");
    }
    if (steps < 0 && minutes <= 0) {
        std::fprintf(stderr,
                     "usage: gui-soak --seed S (--steps N | --minutes M) [--check-every K]"
                     " [--mix 1|2] [--replay-out FILE] [--trace on]\n       gui-soak --replay FILE\n");
        return 2;
    }
    QTemporaryDir scratch;
    gScratch = scratch.path();
    qputenv("HOME", gScratch.toUtf8()); // the soak's preferences are its own
    gRandom.seed(gSeed);
    // Plays put new free points at random: the same seed, the same places.
    if (gMix >= 2)
        std::srand(unsigned(gSeed));
#ifdef SOAK_HAS_SANITIZER
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
    gPreviousHandler = qInstallMessageHandler(watchMessages);
    setZirkAsker(randomAsker());
    configInstallDefaults();
    zirkInstallDialogs();

    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qint64(minutes * 60 * 1000);
    { // the first window, seen before its first change
        auto* w = new ZirkWindow;
        w->resize(640, 480);
        w->show();
    }
    for (gStep = 0; steps >= 0 ? gStep < steps : clock.elapsed() < limit; ++gStep) {
        noteNewDocuments();
        if (gMix == 1)
            stepFirstMix();
        else
            stepLatestMix();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if ((gStep + 1) % gEvery == 0)
            check();
    }
    check();
    std::printf("gui-soak: seed %llu, mix %d, %lld steps in %.1f s (%.1f steps/s); %lld document "
                "checks, up to %lld objects\n",
                static_cast<unsigned long long>(gSeed), gMix, static_cast<long long>(gStep),
                clock.elapsed() / 1000.0, gStep * 1000.0 / qMax<qint64>(1, clock.elapsed()),
                static_cast<long long>(gChecked), static_cast<long long>(gMostObjects));
    for (ZirkWindow* w : ZirkWindow::windows())
        delete w;
    setZirkAsker(nullptr);
    return 0;
}
