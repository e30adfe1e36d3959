/*
 * Checks that the dialogs opened by menu commands are answered through the fixture's
 * ScriptedAsker. Each handler queued in asker.dialogs receives the dialog, fills it in and returns
 * its result code. asker.asked then counts the questions that were asked. Each test installs the
 * dialogs before it creates its window.
 */
#include "app/zirkmenumaintainer.h"
#include "app/zirkstartup.h"
#include "tests/app/appfixture.h"

#include "dialogs/zirkcalculateeditor.h"
#include "dialogs/zirkdialogs.h"
#include "dialogs/zirklabeldialog.h"
#include "formula/edit/kformulaedit.h"
#include "graph/g_valueobject.h"

#include <QMenu>

namespace {

// Does the same slot lookup as the other menu tests, but returns the item's action directly, or
// nullptr when no slot matches.
QAction* actionFor(ZirkWindow* w, const char* slot)
{
    for (ZirkMenuItem* item : w->menuMaintainer()->allItems()) {
        if (item->slot() && qstrcmp(item->slot(), slot) == 0)
            return item->action();
    }
    return nullptr;
}

// The dialogs behind menu commands ask through the answerer like every other
// question: a test answers them without a person.
TEST_F(AppTest, ChangeLabelAsksThroughTheAnswerer)
{
    zirkInstallDialogs();
    auto* w = new ZirkWindow;
    w->show();
    ZirkDocument* doc = w->document();
    G_ref* p = freePoint(*doc, 40, 40);
    doc->selection().selectOnly({p});
    w->updateMenus();
    // The handler is queued before trigger, because the dialog is answered during trigger. If the
    // cast fails, the handler rejects instead of using a null dialog.
    asker.dialogs.enqueue([](QDialog* d) {
        auto* dialog = qobject_cast<ZirkLabelDialog*>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->editor()->setText("Q");
        return int(QDialog::Accepted);
    });
    QAction* change = actionFor(w, "editChangeLabel()");
    ASSERT_NE(change, nullptr);
    ASSERT_TRUE(change->isEnabled());
    change->trigger();
    EXPECT_EQ(p->label.text(), "Q");
    // Cancelled: nothing changes.
    asker.dialogs.enqueue([](QDialog* d) { return d->metaObject() ? int(QDialog::Rejected) : 0; });
    change->trigger();
    EXPECT_EQ(p->label.text(), "Q");
    EXPECT_EQ(asker.asked.size(), 2);
}

TEST_F(AppTest, CalculateAsksThroughTheAnswererAndMakesTheCalculation)
{
    zirkInstallDialogs();
    auto* w = new ZirkWindow;
    w->show();
    ZirkDocument* doc = w->document();
    doc->selection().clear();
    w->updateMenus();
    asker.dialogs.enqueue([](QDialog* d) {
        auto* editor = qobject_cast<ZirkCalculateEditor*>(d);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        editor->editor()->setText("1+2");
        // OKClicked runs before Accepted is returned so that the editor takes "1+2". The command
        // then appends exactly one G_CALCULATE ref at the end of allRefs.
        editor->OKClicked();
        return int(QDialog::Accepted);
    });
    const int before = doc->allRefs.count();
    actionFor(w, "measureCalculate()")->trigger();
    ASSERT_EQ(doc->allRefs.count(), before + 1);
    auto* value = dynamic_cast<G_valueObject*>(doc->allRefs.last()->object);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(doc->allRefs.last()->type, G_CALCULATE);
    EXPECT_EQ(asker.asked.size(), 1);
}

} // namespace
