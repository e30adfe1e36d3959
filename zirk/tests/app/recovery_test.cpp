/*
 * Tests ZirkRecovery, which watches documents and writes copies of modified ones into a
 * per-session folder after a delay. Copies are removed when a document is saved or deleted.
 * Session folders whose lock file is gone are offered for recovery, and accepted copies reopen
 * modified under their original name. Each test works in a fresh temporary home with short delays;
 * some leave fake sessions behind to stand for killed programs.
 */
#include "app/zirkrecovery.h"
#include "tests/support/scriptedasker.h"

#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"

#include "tests/support/documentbytes.h"
#include "tests/support/files.h"
#include "tests/support/refs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// home is declared before keeper, so the folder exists when keeper's initializer calls folder();
// destruction runs in reverse, keeper first.
struct RecoveryTest : ::testing::Test
{
    QTemporaryDir home;
    QString folder() const { return home.filePath("recovery"); }
    std::unique_ptr<ZirkRecovery> keeper = std::make_unique<ZirkRecovery>(folder());
    void SetUp() override
    {
        // Short delays let the waits below, of up to 2000 ms, observe timer-driven copies.
        keeper->delay = 20;
        keeper->maxDelay = 1000;
    }
};

TEST_F(RecoveryTest, AModifiedDocumentIsCopiedAfterTheDelayAndNotOverItsFile)
{
    const QString own = home.filePath("mine.zrk");
    auto doc = std::make_unique<ZirkDocument>();
    doc->setFileName(own);
    keeper->watch(doc.get());
    freePoint(*doc, 10, 20);
    ASSERT_TRUE(doc->isModified());
    // The copy waits for the delay and is not made at once.
    EXPECT_TRUE(keeper->copyOf(doc.get()).isEmpty()); // not at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keeper->copyOf(doc.get()).isEmpty(); }, 2000));
    const QString copy = keeper->copyOf(doc.get());
    EXPECT_TRUE(copy.startsWith(keeper->sessionFolder()));
    // The document's own file is never written by the keeper.
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_EQ(fileBytes(copy), documentBytes(*doc));

    // A later change is copied again.
    freePoint(*doc, 30, 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileBytes(copy) == documentBytes(*doc); }, 2000));

    // Deleting the document (the user closed it) removes the copy.
    doc.reset();
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(RecoveryTest, SavingRemovesTheCopyAndAnUnmodifiedDocumentGetsNone)
{
    ZirkDocument doc;
    keeper->watch(&doc);
    freePoint(doc, 1, 2);
    // writeAll copies at once, with no timer.
    ASSERT_TRUE(keeper->writeAll());
    const QString copy = keeper->copyOf(&doc);
    ASSERT_TRUE(QFile::exists(copy));
    doc.setModified(false);
    emit doc.documentSaved(home.filePath("saved.zrk"));
    EXPECT_FALSE(QFile::exists(copy));
    // Waits longer than the 20 ms delay, so a pending timer could not bring a copy back for the
    // now unmodified document.
    QTest::qWait(60);
    EXPECT_TRUE(keeper->copyOf(&doc).isEmpty());
}

TEST_F(RecoveryTest, OnlySessionsOfEndedProgramsAreOffered)
{
    ZirkDocument doc;
    doc.setFileName(home.filePath("drawing.zrk"));
    keeper->watch(&doc);
    freePoint(doc, 5, 6);
    ASSERT_TRUE(keeper->writeAll());

    // Another keeper in this very process: our session is alive and locked.
    ZirkRecovery other(folder());
    // A second keeper on the same folder sees the first session's lock and offers nothing.
    EXPECT_TRUE(other.orphans().isEmpty());

    // The program ends without cleaning up: its lock goes away with it.
    const QString session = keeper->sessionFolder();
    // Removing the lock stands in for a program that ended without cleaning up.
    ASSERT_TRUE(QFile::remove(QDir(session).filePath("lock")));
    const QList<ZirkRecovery::Recovered> found = other.orphans();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].originalName, home.filePath("drawing.zrk"));
    EXPECT_FALSE(found[0].isConstruction);
}

// What a killed program leaves behind: a session folder without a live lock,
// holding copies and the names they belong to.
void leaveCopy(const QString& session, int n, ZirkDocument& doc, const QString& name)
{
    // Writes n.zrk and n.name with no lock file; a failed ASSERT returns only from this helper.
    QDir().mkpath(session);
    ASSERT_TRUE(saveZirkFile(doc, QDir(session).filePath(QString("%1.zrk").arg(n))));
    QFile f(QDir(session).filePath(QString("%1.name").arg(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
}

TEST_F(RecoveryTest, AcceptedCopiesOpenModifiedUnderTheirNameDeclinedOnesAreRemoved)
{
    const QString session = QDir(folder()).filePath("session-1-1");
    ZirkDocument a, b;
    freePoint(a, 1, 1);
    freePoint(b, 2, 2);
    freePoint(b, 3, 3);
    leaveCopy(session, 1, a, home.filePath("a.zrk"));
    leaveCopy(session, 2, b, "");

    ScriptedAsker asker;
    // Answers are used in order: copy 1 is accepted and copy 2 declined.
    asker.buttons << QMessageBox::Yes << QMessageBox::No;
    QList<ZirkDocument*> shown;
    // Returns how many copies were shown; the callback receives each opened document and must
    // delete it.
    const int n = keeper->offerOrphans([&](ZirkDocument* d) { shown << d; });
    EXPECT_EQ(n, 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->fileName(), home.filePath("a.zrk"));
    EXPECT_TRUE(shown[0]->isModified());
    EXPECT_EQ(shown[0]->allRefs.count(), 1);
    ASSERT_EQ(asker.asked.size(), 2);
    EXPECT_EQ(asker.asked[0].caption, "Recover Work");
    EXPECT_TRUE(asker.asked[0].text.contains("a.zrk"));
    // An empty stored name is described as "an untitled document".
    EXPECT_TRUE(asker.asked[1].text.contains("an untitled document"));
    // Both copies are gone, and with them the ended session.
    EXPECT_TRUE(keeper->orphans().isEmpty());
    EXPECT_FALSE(QDir(session).exists());
    qDeleteAll(shown);
}

TEST_F(RecoveryTest, AcceptedWorkIsCopiedAgainBeforeItsOldCopyGoes)
{
    const QString session = QDir(folder()).filePath("session-3-3");
    ZirkDocument a;
    freePoint(a, 1, 1);
    freePoint(a, 5, 1);
    leaveCopy(session, 1, a, "");
    // With long delays, only an immediate write by offerOrphans can explain a copy existing right
    // after.
    keeper->delay = 60 * 1000; // no timer helps: a kill may come at once
    keeper->maxDelay = 5 * 60 * 1000;
    ScriptedAsker asker;
    asker.buttons << QMessageBox::Yes;
    std::unique_ptr<ZirkDocument> shown;
    keeper->offerOrphans([&](ZirkDocument* d) {
        shown.reset(d);
        keeper->watch(d);
    });
    ASSERT_TRUE(shown);
    EXPECT_FALSE(QDir(session).exists());
    const QString copy = keeper->copyOf(shown.get());
    ASSERT_FALSE(copy.isEmpty());
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), documentBytes(*shown));
}

TEST_F(RecoveryTest, ADamagedCopyIsReportedAndKept)
{
    const QString session = QDir(folder()).filePath("session-2-2");
    ZirkDocument a;
    freePoint(a, 1, 1);
    leaveCopy(session, 1, a, "");
    const QString copy = QDir(session).filePath("1.zrk");
    // Cutting 3 bytes makes the copy fail to load, so after Yes the second answer, Ok, dismisses
    // the error message.
    QFile::resize(copy, QFileInfo(copy).size() - 3);
    ScriptedAsker asker;
    asker.buttons << QMessageBox::Yes << QMessageBox::Ok;
    int shown = 0;
    EXPECT_EQ(keeper->offerOrphans([&](ZirkDocument* d) { ++shown, delete d; }), 0);
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(asker.asked.size(), 2);
    EXPECT_EQ(asker.asked[1].kind, "message");
    EXPECT_TRUE(QFile::exists(copy));
}

} // namespace
