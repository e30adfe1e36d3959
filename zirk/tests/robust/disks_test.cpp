// zirk on a disk that is full or read-only: saving, exporting, the recovery
// copies and the preferences fail without losing anything. disks.sh mounts a
// small filesystem for this program and names it in ZIRK_ROBUST_DISK; the
// program fills it or turns it read-only around each test.
#include "app/zirkrecovery.h"
#include "app/zirkwindow.h"
#include "tests/support/scriptedasker.h"

#include "config/zirkconfig.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"

#include "tests/support/files.h"
#include "tests/support/refs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

enum class Disk { Full, ReadOnly };

// Returns an empty array when the file cannot be opened, so a file that has gone missing compares
// equal to an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct DiskTest : ::testing::TestWithParam<Disk>
{
    QString disk = qEnvironmentVariable("ZIRK_ROBUST_DISK");
    QString target() const { return disk + QStringLiteral("/target"); }
    QString filler() const { return disk + QStringLiteral("/filler"); }
    ScriptedAsker asker;
    // Set by breakDisk, so TearDown remounts read-write only when this test actually remounted the
    // disk read-only.
    bool broken = false;

    void SetUp() override
    {
        // ZIRK_ROBUST_DISK names the mount point; without it every parameterised test is skipped
        // rather than failed.
        if (disk.isEmpty())
            GTEST_SKIP() << "no small filesystem given (run through disks.sh)";
        // The target folder is emptied and recreated, so files() sees only what the current test
        // wrote.
        QDir(target()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(target()));
    }
    // Fills the disk, or makes it read-only: what is on it now stays.
    void breakDisk()
    {
        if (GetParam() == Disk::ReadOnly) {
            // Remounts the mount point named by disk read-only in place; a failed mount ends the
            // test at once.
            ASSERT_EQ(
                ::mount(nullptr, disk.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
                0);
        } else {
            QFile f(filler());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // Writes 4096-byte blocks until a write comes up short or a flush fails, which leaves
            // the filesystem with no room for anything written later.
            while (f.write(block) == block.size() && f.flush()) {
            }
        }
        broken = true;
    }
    void TearDown() override
    {
        // Windows made by the tests have no other owner; they go here, and the posted
        // DeferredDelete events are delivered so objects deleted later go too.
        for (ZirkWindow* w : ZirkWindow::windows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (broken && GetParam() == Disk::ReadOnly) {
            // MS_REMOUNT without MS_RDONLY makes the disk writable again, so the filler and the
            // target folder can be removed below.
            EXPECT_EQ(::mount(nullptr, disk.toLocal8Bit().constData(), nullptr, MS_REMOUNT, nullptr), 0);
        }
        QFile::remove(filler());
        QDir(target()).removeRecursively();
        // Any answer left over in the asker means a question the test scripted never came.
        EXPECT_EQ(asker.unanswered, 0) << "a question nobody expected";
    }
    // The files in the target folder.
    QStringList files() const { return QDir(target()).entryList(QDir::Files | QDir::Hidden); }
};

// A sketch with enough points that its file needs more than one block.
ZirkDocument* bigSketch(int points)
{
    auto* doc = new ZirkDocument;
    // Points fill rows of 300. For example, point 1999 lands at x = 10 + 199 = 209, y = 10 + 6 =
    // 16.
    for (int i = 0; i < points; ++i)
        freePoint(*doc, 10 + i % 300, 10 + i / 300);
    return doc;
}

TEST_P(DiskTest, SaveFailedKeepsTheDocumentModifiedAndTheOldFileWhole)
{
    // A small file fails only when its last buffer goes out; a large one
    // while it is written.
    for (const int points : {2, 2000}) {
        SCOPED_TRACE(points);
        const QString name = target() + QStringLiteral("/drawing%1.zrk").arg(points);
        {
            // The old file is written with one point while the disk still works, so there is a
            // whole file to check afterwards.
            std::unique_ptr<ZirkDocument> old(bigSketch(1));
            ASSERT_TRUE(saveZirkFile(*old, name));
        }
        // The window is kept alive and found again through ZirkWindow::windows(); TearDown deletes
        // it.
        auto* window = new ZirkWindow(bigSketch(points));
        window->document()->setFileName(name);
        window->document()->setModified(true);
    }
    // Names and contents are taken before the disk breaks and compared at the end.
    const QStringList before = files();
    QList<QByteArray> bytes;
    for (const QString& f : before)
        bytes << bytesOf(target() + QLatin1Char('/') + f);
    breakDisk();

    for (ZirkWindow* window : ZirkWindow::windows()) {
        asker.asked.clear();
        // There are two Ok answers, one for each "Save Failed" message: the one from Save and the
        // one from Save As.
        asker.buttons << QMessageBox::Ok << QMessageBox::Ok;
        window->fileSave();
        EXPECT_EQ(asker.captions(), QStringList{"Save Failed"});
        EXPECT_TRUE(window->document()->isModified());
        // Save As to a new name: nothing appears there.
        asker.fileNames << target() + QStringLiteral("/other.zrk");
        window->fileSaveAs();
        EXPECT_EQ(asker.captions(), QStringList({"Save Failed", "Save As", "Save Failed"}));
        EXPECT_TRUE(window->document()->isModified());
    }
    // No new file and no leftover partial file may appear beside the old ones.
    EXPECT_EQ(files(), before);
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(bytesOf(target() + QLatin1Char('/') + before[i]), bytes[i]) << before[i].toStdString();
}

TEST_P(DiskTest, ExportFailuresAreReported)
{
    auto* window = new ZirkWindow(bigSketch(400));
    window->resize(640, 480);
    window->show();
    breakDisk();
    // A table of export commands, each called through a member pointer with the same scripted
    // answers.
    const struct
    {
        const char* name;
        void (ZirkWindow::*command)();
    } exports[] = {{"drawing.png", &ZirkWindow::fileExportToImage},
                   {"drawing.svg", &ZirkWindow::fileExportToSvg},
                   {"drawing.pdf", &ZirkWindow::fileExportToPdf}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        asker.asked.clear();
        asker.dialogs << [](QDialog*) { return int(QDialog::Accepted); };
        asker.buttons << QMessageBox::Ok;
        asker.fileNames << target() + QLatin1Char('/') + QLatin1String(e.name);
        (window->*e.command)();
        // Only captions containing "Failed" are checked, so the file and option dialogs on the way
        // don't matter.
        EXPECT_EQ(asker.captions().filter("Failed"), QStringList{"Export Failed"});
        asker.dialogs.clear();
        asker.buttons.clear();
    }
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

TEST_P(DiskTest, AFailingRecoveryCopyIsSaidOnceInTheStatusBar)
{
    // The keeper writes its copies onto the broken disk.
    ZirkRecovery keeper(disk + QStringLiteral("/recovery"));
    keeper.delay = 10;
    keeper.maxDelay = 50;
    auto* window = new ZirkWindow(bigSketch(300));
    const QString said = "No recovery copy could be written";
    QStringList messages;
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& m) { messages << m; });
    breakDisk();
    // There are four changes, each followed by 120 ms of event processing, so the keeper can fail
    // more than once. The status bar must still say it only once.
    for (int change = 0; change < 4; ++change) {
        freePoint(*window->document(), 500 + change, 500);
        window->document()->setModified(true);
        emit window->document()->documentModified();
        QTest::qWait(120);
    }
    EXPECT_EQ(messages.filter(said).size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(asker.asked.isEmpty());
    // A failed write leaves no copy recorded for the document.
    EXPECT_TRUE(keeper.copyOf(window->document()).isEmpty());
}

TEST_P(DiskTest, AFailedPreferencesWriteLeavesTheOldOnes)
{
    // The leading dot makes the file hidden, which is why files() lists hidden entries.
    const QString path = target() + QStringLiteral("/.zirk");
    {
        ZirkConfig config(path);
        config.set("SelectType", "BlinkingSelect");
        for (int i = 1; i <= 40; ++i)
            config.set(QStringLiteral("RecentFile%1").arg(i), QStringLiteral("/a/b/%1.zrk").arg(i));
    }
    const QByteArray before = bytesOf(path);
    ZirkConfig config(path);
    breakDisk();
    config.set("SelectType", "BorderSelect");
    // The 3000-character value makes the new contents larger than the old file.
    config.set("BackgroundColor", QString(3000, 'c'));
    // The new value stays in memory even though it cannot be written.
    EXPECT_EQ(config.get("SelectType"), "BorderSelect"); // kept for this run
    EXPECT_EQ(bytesOf(path), before);
    // Only the old file remains, with no temporary file beside it.
    EXPECT_EQ(files(), QStringList{".zirk"});
}

// Names each instance by its parameter, so the test names end in Full or ReadOnly.
INSTANTIATE_TEST_SUITE_P(Disks, DiskTest, ::testing::Values(Disk::Full, Disk::ReadOnly),
                         [](const auto& info) { return info.param == Disk::Full ? "Full" : "ReadOnly"; });

} // namespace
