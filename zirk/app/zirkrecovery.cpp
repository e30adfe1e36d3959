/*
 * Keeps crash-recovery copies of modified documents in a per-process session folder, offers copies
 * left by programs that ended at start-up, and writes every copy when a termination signal
 * arrives. watch() ties a document's change, save and destroy signals to an entry holding a
 * single-shot timer; a change schedules the timer, its timeout writes the copy beside a name file,
 * and a save or the document's end removes them. The session folder is made on the first write and
 * holds a lock file; session folders whose lock can be taken belong to ended programs and count as
 * orphans. Signals reach the event loop through a socket pair.
 */
#include "app/zirkrecovery.h"

#include "app/zirkwindow.h"
#include "dialogs/zirkasker.h"

#include "document/zirkdocument.h"
#include "document/zirkfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The lock file's name inside every session folder, shared by ensureSession() and orphans().
const char* const kLockName = "lock";
// The signals catchSignals() routes through the pipe.
const int kCaught[] = {SIGTERM, SIGINT, SIGHUP};

// The signal handler only writes the signal number into this pipe; the work
// is done by the event loop.
int gSignalPipe[2] = {-1, -1};

// Runs inside the signal handler, so it does nothing but write one byte; the signal number is cast
// to one byte, and signalArrived() raises it again from that byte.
void onSignal(int sig)
{
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (gSignalPipe[1] >= 0) [[maybe_unused]]
        ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

// Beside each copy "N.zrk" (or "N.zrc") lies "N.name": the document's own
// file name, empty for an untitled one.
QString nameFileOf(const QString& copy)
{
    // For ".../session-x/3.zrc" this gives ".../session-x/3.name": completeBaseName drops only the
    // last suffix.
    const QFileInfo c(copy);
    return c.path() + QLatin1Char('/') + c.completeBaseName() + QStringLiteral(".name");
}

} // namespace

namespace {
// The first instance made becomes current; later ones do not replace it, and only the current one
// clears it on destruction.
ZirkRecovery* gCurrent = nullptr;
}

ZirkRecovery* ZirkRecovery::current()
{
    return gCurrent;
}

QString ZirkRecovery::defaultFolder()
{
    return QDir::homePath() + QStringLiteral("/.zirk-recovery");
}

ZirkRecovery::ZirkRecovery(const QString& folder, QObject* parent) : QObject(parent), mFolder(folder)
{
    if (!gCurrent)
        gCurrent = this;
}

ZirkRecovery::~ZirkRecovery()
{
    if (gCurrent == this)
        gCurrent = nullptr;
    // On a normal end every copy is removed, so only a program that did not reach this leaves
    // orphans; each document is disconnected first so its signals no longer reach this object.
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        disconnect(it.key(), nullptr, this, nullptr);
        remove(it.value());
    }
    if (mLock) {
        mLock->unlock();
        mLock.reset();
        // rmdir only removes an empty folder, so a session that still holds files stays on disk.
        QDir().rmdir(mSession);
    }
}

// Called from write(), so no folder exists until the first copy; on any failure mLock stays empty
// and the next write tries again. The name joins the process id and the current milliseconds, so
// two runs do not share a folder.
bool ZirkRecovery::ensureSession()
{
    if (mLock)
        return true;
    if (!QDir().mkpath(mFolder))
        return false;
    // Only the user may read what they were working on.
    QFile::setPermissions(mFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString name = QStringLiteral("session-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    const QString session = QDir(mFolder).filePath(name);
    if (!QDir().mkpath(session))
        return false;
    auto lock = std::make_unique<QLockFile>(QDir(session).filePath(QLatin1String(kLockName)));
    lock->setStaleLockTime(0); // stale only when its program is gone
    if (!lock->tryLock(0))
        return false;
    mSession = session;
    mLock = std::move(lock);
    return true;
}

void ZirkRecovery::watch(ZirkDocument* document)
{
    // A null or already watched document is ignored, so each document has one entry; numbers come
    // from ++mNext, so the first is 1 and none repeats within this object.
    if (!document || mEntries.contains(document))
        return;
    Entry& entry = mEntries[document];
    entry.timer = new QTimer(this);
    entry.timer->setSingleShot(true);
    entry.number = ++mNext;
    connect(entry.timer, &QTimer::timeout, this, &ZirkRecovery::timeout);
    // The timer carries its document, because timeout() only sees the timer as sender.
    entry.timer->setProperty("zirkDocument", QVariant::fromValue<QObject*>(document));
    connect(document, &ZirkDocument::documentChanged, this, &ZirkRecovery::changed);
    connect(document, &ZirkDocument::documentModified, this, &ZirkRecovery::changed);
    connect(document, &ZirkDocument::documentSaved, this, &ZirkRecovery::saved);
    // The slot gets a plain QObject pointer, as by then the document part is already gone.
    connect(document, &QObject::destroyed, this, [this](QObject* o) { forget(o); });
    // Scheduled at once, so a document that is already modified gets a copy; schedule() skips it
    // otherwise.
    schedule(document);
}

void ZirkRecovery::changed()
{
    schedule(qobject_cast<ZirkDocument*>(sender()));
}

void ZirkRecovery::schedule(ZirkDocument* document)
{
    auto it = mEntries.find(document);
    // Changes of unwatched or unmodified documents start nothing.
    if (it == mEntries.end() || !document->isModified())
        return;
    Entry& entry = it.value();
    if (!entry.firstChange.isValid())
        entry.firstChange.start();
    // A minute after the last change, but someone who never pauses still
    // gets a copy every few minutes.
    const qint64 left = maxDelay - entry.firstChange.elapsed();
    // Each change restarts the timer for min(delay, time left until maxDelay); once the window has
    // run out and the timer is running, further changes leave it alone so it fires. If the timer
    // is idle by then it starts at 0 and fires on the next pass of the event loop.
    if (left <= 0 && entry.timer->isActive())
        return;
    entry.timer->start(int(std::max<qint64>(0, std::min<qint64>(delay, left))));
}

void ZirkRecovery::saved()
{
    auto* document = qobject_cast<ZirkDocument*>(sender());
    auto it = mEntries.find(document);
    if (it == mEntries.end())
        return;
    // The saved file now holds the work, so the pending copy and the one on disk are dropped.
    it->timer->stop();
    it->firstChange.invalidate();
    remove(it.value());
}

void ZirkRecovery::timeout()
{
    auto* document = qobject_cast<ZirkDocument*>(sender()->property("zirkDocument").value<QObject*>());
    auto it = mEntries.find(document);
    if (it == mEntries.end())
        return;
    // A write that succeeds resets mFailureShown, so a later failure is reported again; a document
    // that is no longer modified loses its copy instead.
    if (document->isModified()) {
        if (write(document, it.value()))
            mFailureShown = false;
        else
            writeFailed(document);
    } else
        remove(it.value());
}

bool ZirkRecovery::write(ZirkDocument* document, Entry& entry)
{
    // Cleared first, even when the write fails, so the next change opens a new window.
    entry.firstChange.invalidate();
    if (!ensureSession())
        return false;
    // The copy's name comes from the entry number and kind: entry 3 of a construction becomes
    // "3.zrc". The name file is committed before the copy is saved, so any copy orphans() finds
    // has its name file beside it.
    const QString base = QDir(mSession).filePath(QString::number(entry.number));
    const QString copy =
        base + (document->isConstruction() ? QStringLiteral(".zrc") : QStringLiteral(".zrk"));
    QSaveFile name(nameFileOf(copy));
    if (!name.open(QIODevice::WriteOnly))
        return false;
    name.write(document->fileName().toUtf8());
    if (!name.flush() || !name.commit())
        return false;
    if (!saveZirkFile(*document, copy))
        return false;
    entry.copy = copy;
    return true;
}

void ZirkRecovery::writeFailed(ZirkDocument* document)
{
    // Said once in the status bar, not in a box on every change: the user
    // can go on working, and saving still works where the disk allows it.
    if (mFailureShown)
        return;
    mFailureShown = true;
    const QString text = tr("No recovery copy could be written to %1. Save your work.").arg(mFolder);
    // The message goes to every window that shows this document.
    for (ZirkWindow* window : ZirkWindow::windows())
        if (window->document() == document)
            window->statusBarMessage(text);
}

void ZirkRecovery::remove(Entry& entry)
{
    // An empty path means nothing of this entry is on disk.
    if (entry.copy.isEmpty())
        return;
    QFile::remove(entry.copy);
    QFile::remove(nameFileOf(entry.copy));
    entry.copy.clear();
}

void ZirkRecovery::forget(QObject* document)
{
    // The document is being destroyed: only its address is still good.
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (static_cast<QObject*>(it.key()) == document) {
            // Returns after the first match, since watch() keeps one entry per document.
            delete it->timer;
            remove(it.value());
            mEntries.erase(it);
            return;
        }
    }
}

bool ZirkRecovery::writeAll()
{
    bool ok = true;
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (it.key()->isModified()) {
            it->timer->stop();
            // write() comes before && so every modified document is written even after a failure;
            // timers are stopped so none writes a second time.
            ok = write(it.key(), it.value()) && ok;
        }
    }
    return ok;
}

QString ZirkRecovery::copyOf(ZirkDocument* document) const
{
    const auto it = mEntries.constFind(document);
    return it == mEntries.constEnd() ? QString() : it->copy;
}

QList<ZirkRecovery::Recovered> ZirkRecovery::orphans()
{
    QList<Recovered> found;
    QDir folder(mFolder);
    const QFileInfoList sessions = folder.entryInfoList(
        {QStringLiteral("session-*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    for (const QFileInfo& s : sessions) {
        const QString path = s.absoluteFilePath();
        if (path == mSession)
            continue;
        // A session whose lock is held belongs to a program still running.
        QLockFile lock(QDir(path).filePath(QLatin1String(kLockName)));
        lock.setStaleLockTime(0);
        // The lock is taken only to learn that its program has ended, and is released at once.
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        const QFileInfoList copies = QDir(path).entryInfoList(
            {QStringLiteral("*.zrk"), QStringLiteral("*.zrc")}, QDir::Files, QDir::Name);
        for (const QFileInfo& c : copies) {
            Recovered r;
            r.copy = c.absoluteFilePath();
            r.session = path;
            r.isConstruction = c.suffix() == QLatin1String("zrc");
            QFile name(nameFileOf(r.copy));
            if (name.open(QIODevice::ReadOnly))
                r.originalName = QString::fromUtf8(name.read(64 * 1024));
            found.append(r);
        }
        if (copies.isEmpty())
            QDir(path).removeRecursively(); // nothing left to offer
    }
    return found;
}

// The session folder, lock file included, goes only once it holds no copies.
void ZirkRecovery::discard(const Recovered& recovered)
{
    QFile::remove(recovered.copy);
    QFile::remove(nameFileOf(recovered.copy));
    QDir session(recovered.session);
    if (session.entryList({QStringLiteral("*.zrk"), QStringLiteral("*.zrc")}, QDir::Files).isEmpty())
        session.removeRecursively();
}

ZirkDocument* ZirkRecovery::load(const Recovered& recovered, QString* message)
{
    ZirkDocument* document = loadZirkFile(recovered.copy, message);
    if (!document)
        return nullptr;
    // The original name makes Save go to the file the work came from; an empty name leaves the
    // document untitled. Marking it modified keeps the recovered work unsaved.
    document->setFileName(recovered.originalName);
    document->setModified(true);
    return document;
}

// For each orphan: No deletes it; Yes with a load failure keeps it; Yes with a loaded document
// shows it and deletes the old copy, unless the document is watched and its new copy cannot be
// written. Returns how many documents were shown.
int ZirkRecovery::offerOrphans(const std::function<void(ZirkDocument*)>& show)
{
    int shown = 0;
    for (const Recovered& r : orphans()) {
        const QString what =
            r.originalName.isEmpty() ? tr("an untitled document") : QFileInfo(r.originalName).fileName();
        // The time offered is the copy's last modification.
        const QString when = QFileInfo(r.copy).lastModified().toString(Qt::TextDate);
        const QString text = tr("zirk ended before %1 was saved. A copy from %2 was kept.\n\n"
                                "Would you like to open it? If not, the copy is deleted.")
                                 .arg(what, when);
        const auto answer = zirkAsker().message(nullptr, QMessageBox::Question, tr("Recover Work"), text,
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            QString message;
            ZirkDocument* document = load(r, &message);
            if (!document) {
                zirkWarning(nullptr, tr("Recover Work"), message);
                continue; // keep the copy: it may still be of use by hand
            }
            show(document);
            ++shown;
            // The old copy goes below: put the work on disk under this
            // session first, or a kill within the next minute would lose it.
            const auto it = mEntries.find(document);
            if (it != mEntries.end()) {
                it->timer->stop();
                if (!write(document, it.value()))
                    continue; // keep the old copy: it is the only one
            }
        }
        discard(r);
    }
    return shown;
}

void ZirkRecovery::catchSignals()
{
    // Runs once; if the socket pair cannot be made, the signals keep their default handling.
    if (mNotifier)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
        return;
    mNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &ZirkRecovery::signalArrived);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by a caught signal resume.
    action.sa_flags = SA_RESTART;
    for (int sig : kCaught)
        sigaction(sig, &action, nullptr);
}

void ZirkRecovery::signalArrived()
{
    unsigned char byte = 0;
    // One byte is one signal; a failed read does nothing.
    if (::read(gSignalPipe[0], &byte, 1) != 1)
        return;
    writeAll();
    // End as the signal asked, without running destructors that would
    // remove the copies just written.
    signal(byte, SIG_DFL);
    raise(byte);
}
