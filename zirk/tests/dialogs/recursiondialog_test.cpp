/*
 * Tests the recursion-depth dialog against a Sierpinski corner-triangle construction built by the
 * support helpers. The fixture rebuilds the construction and resets the dialog's static remembered
 * depth before each test, so no test sees a depth left by another. The tests check that the status
 * label and OK button follow the spin box and that accepting an oversized depth is refused. They
 * also check that the installed dialog hook asks exactly once, plays to the chosen depth and
 * remembers it for the next question.
 */
#include "dialogs/zirkdialogs.h"
#include "dialogs/zirkrecursiondialog.h"
#include "tests/support/scriptedasker.h"

#include "tests/support/sierpinski.h"

#include "document/zirkconstruction.h"
#include "document/zirkdialoghooks.h"
#include "document/zirkplay.h"
#include "graph/g_pointobject.h"
#include "view/zirkview.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The corner-triangle construction makes 6 (3^(d+1) - 1) / 2 + 3^d objects
// at depth d (see support/sierpinski.h).
qint64 sierpinskiObjects(int d)
{
    qint64 p = 1;
    for (int i = 0; i < d; ++i)
        p *= 3;
    // Worked example: d=0 gives p=1 and 6*(3-1)/2+1 = 7, the count the hook test expects; d=2
    // gives p=9 and 6*26/2+9 = 87.
    return 6 * (3 * p - 1) / 2 + p;
}

struct RecursionDialogTest : ::testing::Test
{
    ZirkConstruction construction;
    void SetUp() override
    {
        buildSierpinski(construction);
        // The remembered depth is static, so it is reset here; otherwise the check after a refused
        // accept could see a depth an earlier test left.
        ZirkRecursionDialog::setRememberedDepth(0);
    }
};

TEST_F(RecursionDialogTest, StatusFollowsTheSpinBox)
{
    ZirkRecursionDialog dialog;
    dialog.construction(&construction);
    EXPECT_EQ(dialog.spinBox()->minimum(), 0);
    EXPECT_EQ(dialog.spinBox()->maximum(), 10000);
    for (int d : {0, 1, 2, 5}) {
        dialog.spinBox()->setValue(d);
        EXPECT_EQ(dialog.statusLabel()->text(), QString("Will produce %1 objects.").arg(sierpinskiObjects(d)))
            << d;
        EXPECT_TRUE(dialog.okButton()->isEnabled());
    }
    // Three recursion objects: depth 31 is too many at once, and so is 12.
    for (int d : {12, 31, 10000}) {
        dialog.spinBox()->setValue(d);
        EXPECT_EQ(dialog.statusLabel()->text(), "Will produce too many objects.");
        EXPECT_FALSE(dialog.okButton()->isEnabled());
    }
}

TEST_F(RecursionDialogTest, EnterOnTooManyDoesNotAccept)
{
    ZirkRecursionDialog dialog;
    dialog.construction(&construction);
    dialog.spinBox()->setValue(40);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(ZirkRecursionDialog::rememberedDepth(), 0);
}

TEST_F(RecursionDialogTest, TheHookAsksAndThePlayGoesToTheChosenDepth)
{
    ScriptedAsker asker;
    zirkInstallDialogs();
    // Each queued function plays the user's part for one dialog and returns that dialog's result.
    asker.dialogs.enqueue([](QDialog* d) {
        auto* dialog = static_cast<ZirkRecursionDialog*>(d);
        EXPECT_EQ(dialog->statusLabel()->text(), "Will produce 7 objects.");
        dialog->spinBox()->setValue(2);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        return dialog->result();
    });
    ZirkDocument sketch;
    for (auto [x, y] : {std::pair{10.0, 300.0}, {400.0, 300.0}, {200.0, 20.0}}) {
        sketch.selection().add(addPoint(sketch, x, y));
    }
    // The count is taken first so that the difference counts only the objects the play adds.
    const int before = sketch.allRefs.count();
    const int which = ZirkConstruction::openConstructions().indexOf(&construction);
    sketch.doPlay(which);
    // Just what the dialog announced.
    EXPECT_EQ(sketch.allRefs.count() - before, sierpinskiObjects(2));
    EXPECT_EQ(ZirkRecursionDialog::rememberedDepth(), 2);
    ASSERT_EQ(asker.asked.size(), 1);
    EXPECT_EQ(asker.asked[0].text, "ZirkRecursionDialog");

    // The next question starts at the remembered depth; cancelling plays
    // nothing.
    asker.dialogs.enqueue([](QDialog* d) {
        EXPECT_EQ(static_cast<ZirkRecursionDialog*>(d)->spinBox()->value(), 2);
        d->reject();
        return d->result();
    });
    const int after = sketch.allRefs.count();
    // The play again takes the first three objects as its selection.
    sketch.selection().selectOnly({sketch.allRefs.at(0), sketch.allRefs.at(1), sketch.allRefs.at(2)});
    sketch.doPlay(which);
    EXPECT_EQ(sketch.allRefs.count(), after);
    // Restores the default hooks and program state so that later tests do not see installed
    // dialogs.
    zirkDialogHooks() = ZirkDialogHooks();
    ZirkView::resetProgramState();
}

} // namespace
