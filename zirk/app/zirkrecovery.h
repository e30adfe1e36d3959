#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;
class QWidget;
class ZirkDocument;

// Keeps a copy of every modified document in a folder of the user's, so that
// a crash or a kill loses at most the last minute of work. A document is
// written a minute after its last change (at the latest five minutes after
// its first unsaved one), and at once when the program receives a signal it
// can catch (SIGTERM, SIGINT, SIGHUP). Copies go through an atomic save and
// never over the user's own file; a saved or closed document's copy is
// removed.
//
// Each running program writes into a session folder of its own, guarded by a
// lock file; at the next start the folders of programs that are no longer
// running are offered back.
class ZirkRecovery : public QObject
{
    Q_OBJECT

public:
    struct Recovered
    {
        QString copy;         // the recovery file
        QString originalName; // the document's own file name, empty when untitled
        QString session;      // the session folder it was found in
        bool isConstruction = false;
    };

    // The keeper of this program (the first one made), or null; start-up
    // makes it in ~/.zirk-recovery.
    static ZirkRecovery* current();
    static QString defaultFolder();

    explicit ZirkRecovery(const QString& folder, QObject* parent = nullptr);
    ~ZirkRecovery() override;

    QString folder() const { return mFolder; }
    QString sessionFolder() const { return mSession; }

    // Delays in milliseconds (tests shorten them).
    int delay = 60 * 1000;
    int maxDelay = 5 * 60 * 1000;

    // Starts watching a document (idempotent).
    void watch(ZirkDocument* document);
    // Writes every modified watched document now; false if one could not be
    // written.
    bool writeAll();
    // The copy of a document, empty when none is on disk.
    QString copyOf(ZirkDocument* document) const;

    // Copies left behind by programs that are no longer running, oldest
    // session first.
    QList<Recovered> orphans();
    // Removes a copy (and its session folder once that is empty).
    void discard(const Recovered& recovered);
    // Asks about each orphan through the program's answerer. An accepted
    // one is read into a new document, which keeps its original file name,
    // is marked modified and is handed to show (which makes its window); its
    // old copy is then removed. A declined one is removed. Answers how many
    // documents were shown.
    int offerOrphans(const std::function<void(ZirkDocument*)>& show);
    // Reads a copy into a new document as offerOrphans does; null (with a
    // message) when it cannot be read.
    static ZirkDocument* load(const Recovered& recovered, QString* message);

    // Catches SIGTERM, SIGINT and SIGHUP: on one of them every modified
    // document is written and the program then ends by that signal.
    void catchSignals();

private slots:
    void changed();
    void saved();
    void timeout();
    void signalArrived();

private:
    struct Entry
    {
        QTimer* timer = nullptr;
        QString copy;
        QElapsedTimer firstChange;
        int number = 0;
    };
    void schedule(ZirkDocument* document);
    bool ensureSession();
    bool write(ZirkDocument* document, Entry& entry);
    void writeFailed(ZirkDocument* document);
    void remove(Entry& entry);
    void forget(QObject* document);

    QString mFolder;
    QString mSession;
    std::unique_ptr<QLockFile> mLock;
    QHash<ZirkDocument*, Entry> mEntries;
    int mNext = 0;
    bool mFailureShown = false; // since the last copy that was written
    QSocketNotifier* mNotifier = nullptr;
};
