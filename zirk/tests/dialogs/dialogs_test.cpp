// The document commands that ask the user first (with scripted hooks), the
// calculate editor on a small sketch, and the group, sample and label
// dialogs.
#include "tests/support/refs.h"

#include "dialogs/zirkcalculateeditor.h"
#include "dialogs/zirkdialogs.h"
#include "dialogs/zirklabeldialog.h"
#include "dialogs/zirksamplechangedialog.h"
#include "dialogs/zirkselectiongroupdialog.h"
#include "document/selectiongroup.h"
#include "document/zirkdialoghooks.h"
#include "formula/edit/editortoolbar.h"
#include "formula/edit/kformulaedit.h"
#include "formula/edit/matrixdialog.h"
#include "formula/formulachars.h"
#include "graph/g_shapeobjects.h"
#include "graph/g_valueobject.h"
#include "tests/support/scriptedasker.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace formulachars;

namespace {

// Adds a calculation value at (x, y) and then gives it a formula over parents. Each reference
// character in the formula stands for the parent at that index.
G_ref* calculation(ZirkDocument& doc, const QString& formula, const G_refs& parents, double x, double y)
{
    G_ref* r = addValue(doc, G_CALCULATE, 0, parents, x, y);
    static_cast<G_calculateObject*>(r->object)->setFormula(parents, formula);
    return r;
}

// The one-character reference to index i, as it appears in formula strings.
QString ref(int i)
{
    return QString(referenceChar(i));
}

// Runs f as soon as the event loop of a modal dialog or the editor runs.
void soon(std::function<void()> f)
{
    // With a zero timeout and qApp as the context, f runs on the next pass of the event loop. That
    // pass happens inside the run() or exec() that the test starts right after, so the script acts
    // while that window waits.
    QTimer::singleShot(0, qApp, std::move(f));
}

// A sketch with two measurements, a calculation over the first and a
// calculation over that one, shown in a view at zoom 1.
struct Sketch
{
    // Created on the heap because the view it is shown in deletes it, as the destructor notes.
    ZirkDocument* doc = new ZirkDocument;
    ZirkView* view = nullptr;
    G_ref *a, *b, *c, *d, *distance, *slope, *calc, *dependant;

    // Traced: the distance from a(0,0) to b(3,0) is 3; c and d share x = 50, so the segment
    // between them is vertical and its slope is undefined; calc = 3 + 1 = 4 and dependant = 4 * 2
    // = 8. The four values sit 100 apart in y so their texts don't overlap.
    Sketch()
    {
        a = addPoint(*doc, 0, 0);
        b = addPoint(*doc, 3, 0);
        c = addPoint(*doc, 50, 0);
        d = addPoint(*doc, 50, 40);
        G_ref* vertical = doc->createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {c, d});
        distance = addValue(*doc, G_MEASURE, G_MEASURE_DISTANCE, {a, b}, 150, 100);
        slope = addValue(*doc, G_MEASURE, G_MEASURE_SLOPE, {vertical}, 150, 200);
        calc = calculation(*doc, ref(0) + QStringLiteral("+1"), {distance}, 150, 300);
        dependant = calculation(*doc, ref(0) + QStringLiteral("*2"), {calc}, 150, 400);
        view = new ZirkView(doc);
        view->resize(600, 500);
        view->setTransform(0, 0, 1);
        view->show();
    }
    ~Sketch() { delete view; } // the last view deletes the document

    // The center of a value's text rectangle, mapped into widget coordinates, so a mouse event
    // sent there lands on that value.
    QPoint at(G_ref* r) const
    {
        const QPoint c = static_cast<G_valueObject*>(r->object)->textRect().center();
        const G_point w = view->toWidget(G_point(c.x(), c.y()));
        return QPoint(int(w.x), int(w.y));
    }
};

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void calculateCommandThroughItsHook();
    void calculationSurvivesASelectionChangedMeanwhile();
    void cancelledOrMissingHooksChangeNothing();
    void labelCommandIsUndoable();
    void samplesAndGroupCommandsReachTheirHooks();

    void editorClicksInsertReferences();
    void editorValueLine();
    void editorCompactsUnusedReferences();
    void editorStopsAt999References();
    void editorStatusTextAndSwallowedMoves();
    void editorKeepsTheWindowOpenAndOtherWindowsWaiting();
    void editorPastesReferencesAsTheirObjects();
    void installedHooksRunTheEditor();

    void groupDialogItemsAndButtons();
    void groupSelectByTypeAndVisibility();
    void groupSelectAddsWithShift();
    void groupMarkersFollowMembers();
    void groupNewAndDeleteSeveral();
    void groupDialogOnePerDocument();
    void groupDialogOpensLeftOfItsWindow();

    void samplesFollowTheSpinBoxAndCancelRestores();
    void samplesOkMarksModified();

    void labelDialogSizeAndText();
    void labelDialogToolBar();
    void dialogsSayWhatTheyAre();
    void everyQuestionGoesThroughTheAnswerer();
};

// Clears every dialog hook before each test, so a hook set by one test never answers another
// test's command.
void TestDialogs::init()
{
    zirkDialogHooks() = ZirkDialogHooks();
}

void TestDialogs::cleanup()
{
    zirkDialogHooks() = ZirkDialogHooks();
}

// With m selected, the hook gets ref(0) as the starting formula and {m} as what it may refer to.
// It answers ref(0)*2 over {m}, so the new calculation is 4 * 2 = 8 and becomes the only selected
// object.
void TestDialogs::calculateCommandThroughItsHook()
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    G_ref* b = addPoint(doc, 4, 0);
    G_ref* m = addValue(doc, G_MEASURE, G_MEASURE_DISTANCE, {a, b}, 10, 10);
    doc.selection().clear();
    doc.selection().add(m);
    QString seenInitial;
    G_refs seenReferable;
    zirkDialogHooks().calculate = [&](ZirkDocument*, const QString& initial, const G_refs& referable,
                                      QString* f, G_refs* parents) {
        seenInitial = initial;
        seenReferable = referable;
        *f = ref(0) + QStringLiteral("*2");
        *parents = G_refs{m};
        return true;
    };
    doc.measureCalculate();
    QCOMPARE(seenInitial, ref(0));
    QVERIFY(seenReferable == G_refs{m});
    G_ref* c = doc.allRefs.last();
    QCOMPARE(c->type, G_CALCULATE);
    QVERIFY(c->parents == G_refs{m});
    QVERIFY(doc.selection().refs() == G_refs{c});
    QCOMPARE(c->object->getValue(), 8.0);

    // nothing selected: an empty formula to start with
    doc.selection().clear();
    // The hook is still installed. With nothing selected, it is called with an empty formula and
    // nothing to refer to.
    doc.measureCalculate();
    QCOMPARE(seenInitial, QString());
    QVERIFY(seenReferable.isEmpty());
}

void TestDialogs::calculationSurvivesASelectionChangedMeanwhile()
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    G_ref* b = addPoint(doc, 4, 0);
    G_ref* m = addValue(doc, G_MEASURE, G_MEASURE_DISTANCE, {a, b}, 10, 10);
    doc.selection().clear();
    // The hook changes the selection before it returns. The command still adds exactly one
    // calculation, built from what the hook returned.
    zirkDialogHooks().calculate = [&](ZirkDocument* d, const QString&, const G_refs&, QString* f,
                                      G_refs* parents) {
        // a click in the construction list while the editor is open
        d->selection().clear();
        d->selection().add(a);
        d->selection().add(b);
        *f = ref(0);
        *parents = G_refs{m};
        return true;
    };
    const int before = doc.allRefs.count();
    doc.measureCalculate();
    QCOMPARE(doc.allRefs.count(), before + 1);
    QCOMPARE(doc.allRefs.last()->type, G_CALCULATE);
}

void TestDialogs::cancelledOrMissingHooksChangeNothing()
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    doc.selection().clear();
    const int before = doc.allRefs.count();
    // Neither a missing hook nor a hook that returns false changes the document, so no object or
    // label changes and no undo step is added.
    doc.measureCalculate(); // no hook
    zirkDialogHooks().calculate = [](ZirkDocument*, const QString&, const G_refs&, QString*, G_refs*) {
        return false;
    };
    doc.measureCalculate();
    doc.selection().add(a);
    doc.editChangeLabel(); // no hook
    zirkDialogHooks().changeLabel = [](ZirkDocument*, G_ref*, QString*) { return false; };
    doc.editChangeLabel();
    QCOMPARE(doc.allRefs.count(), before);
    QCOMPARE(a->label.text(), QStringLiteral("A"));
    QVERIFY(doc.undoStack().size() == 1); // only the point's creation
}

void TestDialogs::labelCommandIsUndoable()
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    emit doc.documentChanged();
    doc.selection().clear();
    doc.selection().add(a);
    // The modified flag is cleared here, so the check that follows can only pass if the label
    // command set it.
    doc.setModified(false);
    G_ref* asked = nullptr;
    // The label returned is P, the SUBSCRIPT character and then {1}.
    zirkDialogHooks().changeLabel = [&](ZirkDocument*, G_ref* object, QString* text) {
        asked = object;
        *text = QStringLiteral("P") + QChar(ushort(SUBSCRIPT)) + QStringLiteral("{1}");
        return true;
    };
    QSignalSpy changed(&doc, &ZirkDocument::documentChanged);
    doc.editChangeLabel();
    QCOMPARE(asked, a);
    QCOMPARE(a->label.text(), QStringLiteral("P") + QChar(ushort(SUBSCRIPT)) + QStringLiteral("{1}"));
    QVERIFY(doc.isModified());
    // The command emits documentChanged once, and undo and redo both swap the label text.
    QCOMPARE(changed.count(), 1);
    doc.editUndo();
    QCOMPARE(a->label.text(), QStringLiteral("A"));
    doc.editRedo();
    QCOMPARE(a->label.text(), QStringLiteral("P") + QChar(ushort(SUBSCRIPT)) + QStringLiteral("{1}"));
}

void TestDialogs::samplesAndGroupCommandsReachTheirHooks()
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    G_ref* center = addPoint(doc, 10, 10);
    G_ref* circle = doc.createRef(G_CIRCLE, G_CIRCLE_TWO_POINTS, {center, a});
    G_ref* onCircle = doc.createRef(G_POINT, G_POINT_ON_CURVE, {circle});
    G_ref* mid = doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {onCircle, a});
    // A locus traced by a point on a circle together with a segment through that point. The two
    // hooks only record what they are called with.
    G_ref* locus = doc.createRef(G_LOCUS, G_LOCUS_TRACE, {onCircle, mid});
    G_ref* asked = nullptr;
    ZirkDocument* shown = nullptr;
    zirkDialogHooks().changeNumberOfSamples = [&](ZirkDocument*, G_ref* l) { asked = l; };
    zirkDialogHooks().showSelectionGroups = [&](ZirkDocument* d) { shown = d; };
    doc.selection().clear();
    doc.selection().add(locus);
    doc.editChangeNumberOfSamples();
    QCOMPARE(asked, locus);
    doc.editShowSelectionGroupDialog();
    QCOMPARE(shown, &doc);
}

// --- The calculate editor -----------------------------------------------------------

void TestDialogs::editorClicksInsertReferences()
{
    Sketch s;
    // Built with false and the calculation s.calc. Traced clicks: distance gets index 0, slope
    // index 1, and distance again reuses 0. Clicks on calc itself and on dependant, which uses
    // calc, add nothing, giving ref(0) ref(1) ref(0).
    ZirkCalculateEditor editor(s.view, QString(), {}, false, s.calc, s.doc);
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.distance));
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.slope));
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.distance)); // reused index
    // the edited calculation and what depends on it cannot be referenced
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.calc));
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.dependant));
    QCOMPARE(editor.editor()->formulaString(), ref(0) + ref(1) + ref(0));
    QVERIFY(editor.references() == (G_refs{s.distance, s.slope}));
    // the clicks never reached the view: nothing was selected there
    QVERIFY(s.doc->selection().refs().isEmpty() || !s.doc->selection().refs().contains(s.distance));
}

void TestDialogs::editorValueLine()
{
    Sketch s;
    // Built with true and no edited calculation. Traced: an empty formula is undefined and OK is
    // disabled; distance gives 3.0000; adding the slope makes it undefined; Backspace removes the
    // slope's reference and gives 3 again; "/0" is undefined; replacing 0 with 4 gives 3 / 4 =
    // 0.7500.
    ZirkCalculateEditor editor(s.view, QString(), {}, true, nullptr, s.doc);
    QCOMPARE(editor.valueLabel()->text(), QStringLiteral("Value is undefined"));
    QVERIFY(!editor.okButton()->isEnabled());
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.distance));
    QCOMPARE(editor.valueLabel()->text(), QStringLiteral("Value is 3.0000"));
    QVERIFY(editor.okButton()->isEnabled());
    // an undefined measurement makes the value undefined ...
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.slope));
    QCOMPARE(editor.valueLabel()->text(), QStringLiteral("Value is undefined"));
    QVERIFY(!editor.okButton()->isEnabled());
    // ... until it leaves the text, though it stays in the list
    QTest::keyClick(editor.editor(), Qt::Key_Backspace);
    QCOMPARE(editor.valueLabel()->text(), QStringLiteral("Value is 3.0000"));
    QVERIFY(editor.okButton()->isEnabled());
    // errors of evaluation
    QTest::keyClicks(editor.editor(), QStringLiteral("/0"));
    QCOMPARE(editor.valueLabel()->text(), QStringLiteral("Value is undefined"));
    QVERIFY(!editor.okButton()->isEnabled());
    QTest::keyClick(editor.editor(), Qt::Key_Backspace);
    QTest::keyClicks(editor.editor(), QStringLiteral("4"));
    QCOMPARE(editor.valueLabel()->text(), QStringLiteral("Value is 0.7500"));
}

void TestDialogs::editorCompactsUnusedReferences()
{
    Sketch s;
    // The start formula uses indices 0 and 2 of {slope, calc, distance}. Index 1 (calc) is unused,
    // so on OK the list shrinks to {slope, distance} and ref(2) is renumbered to ref(1).
    ZirkCalculateEditor editor(s.view, ref(0) + QStringLiteral("+") + ref(2) + QStringLiteral("+") + ref(2),
                               {s.slope, s.calc, s.distance}, true, nullptr, s.doc);
    soon([&] { editor.OKClicked(); });
    QVERIFY(editor.run());
    QCOMPARE(editor.result(), ref(0) + QStringLiteral("+") + ref(1) + QStringLiteral("+") + ref(1));
    QVERIFY(editor.references() == (G_refs{s.slope, s.distance}));
}

void TestDialogs::editorStopsAt999References()
{
    Sketch s;
    G_refs full;
    // The list starts with maxReferences (999) copies of distance. A click on the slope, which is
    // not yet listed, adds nothing and the count stays 999; distance is already listed, so it is
    // inserted as ref(0).
    for (int i = 0; i < ZirkCalculateEditor::maxReferences; ++i)
        full.appendPlain(s.distance);
    ZirkCalculateEditor editor(s.view, QString(), full, true, nullptr, s.doc);
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.slope));
    QCOMPARE(editor.editor()->formulaString(), QString());
    QCOMPARE(editor.references().count(), 999);
    // an object already in the list is still inserted
    QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.distance));
    QCOMPARE(editor.editor()->formulaString(), ref(0));
}

void TestDialogs::editorStatusTextAndSwallowedMoves()
{
    Sketch s;
    // Moving over the distance sends exactly one status message, "Insert Measurement M1", and
    // shows the up-arrow cursor. Moving over dependant, which can't be referenced, sends "Ready"
    // and the plain arrow.
    ZirkCalculateEditor editor(s.view, QString(), {}, false, s.calc, s.doc);
    QSignalSpy status(s.view, &ZirkView::statusBarMessage);
    QTest::mouseMove(s.view, s.at(s.distance));
    // QTRY waits while the event loop delivers the move.
    QTRY_VERIFY(!status.isEmpty());
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Insert Measurement M1"));
    QCOMPARE(s.view->cursor().shape(), Qt::UpArrowCursor);
    // the view did not answer the move with its own text
    QCOMPARE(status.count(), 1);
    QTest::mouseMove(s.view, s.at(s.dependant));
    QTRY_COMPARE(status.count(), 2);
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Ready"));
    QCOMPARE(s.view->cursor().shape(), Qt::ArrowCursor);
}

void TestDialogs::editorKeepsTheWindowOpenAndOtherWindowsWaiting()
{
    Sketch s;
    // other is enabled and becomes disabled while the editor runs. alreadyOff is disabled before
    // the editor starts and stays disabled afterwards, so only windows the editor itself turned
    // off are turned back on.
    QWidget other, alreadyOff;
    other.show();
    alreadyOff.setEnabled(false);
    alreadyOff.show();
    ZirkCalculateEditor editor(s.view, QString(), {}, true, nullptr, s.doc);
    QVERIFY(!s.view->menusEnabled());
    bool checked = false;
    soon([&] {
        QVERIFY(!other.isEnabled());
        QVERIFY(s.view->isEnabled());
        // closing the view's window is refused while the editor runs
        QVERIFY(!s.view->close());
        QVERIFY(s.view->isVisible());
        checked = true;
        editor.reject();
    });
    // run returns false because the script rejects the editor; afterwards the menus are back and
    // the view can be closed.
    QVERIFY(!editor.run());
    QVERIFY(checked);
    QVERIFY(other.isEnabled());
    QVERIFY(!alreadyOff.isEnabled());
    QVERIFY(s.view->menusEnabled());
    QVERIFY(s.view->close());
    s.view->show();
}

void TestDialogs::editorPastesReferencesAsTheirObjects()
{
    Sketch s;
    {
        // The first editor selects its whole formula ref(0)+ref(1) over {slope, distance} and
        // copies it. It is rejected, so only the copy remains.
        ZirkCalculateEditor first(s.view, ref(0) + QStringLiteral("+") + ref(1), {s.slope, s.distance}, true,
                                  nullptr, s.doc);
        first.editor()->core().moveHome(false);
        first.editor()->core().moveEnd(true);
        QVERIFY(first.editor()->core().copy());
        first.reject();
    }
    // here the distance is index 0 and the slope is new; the edited
    // calculation's own dependants may not be pasted in
    ZirkCalculateEditor second(s.view, ref(0), {s.distance}, false, s.calc, s.doc);
    // Traced: pasting at the end maps the copied ref(0) (slope) to the new index 1 and ref(1)
    // (distance) to the existing index 0. The result is ref(0) ref(1) + ref(0) over {distance,
    // slope}.
    second.editor()->core().moveEnd(false);
    QTest::keyClick(second.editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(second.editor()->formulaString(), ref(0) + ref(1) + QStringLiteral("+") + ref(0));
    QVERIFY(second.references() == (G_refs{s.distance, s.slope}));
}

// The hooks the application installs: Measure > Calculate and a double
// click on a calculation both run the editor in the document's view.
void TestDialogs::installedHooksRunTheEditor()
{
    Sketch s;
    // Installs the application's own hooks. openEditor finds the visible editor among the
    // top-level windows.
    zirkInstallDialogs();
    auto openEditor = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<ZirkCalculateEditor*>(w); e && e->isVisible())
                return e;
        return static_cast<ZirkCalculateEditor*>(nullptr);
    };
    s.doc->selection().clear();
    // With nothing selected, the editor starts empty. A click on the distance and "*2" give 3 * 2
    // = 6, with the distance as the only parent.
    soon([&] {
        ZirkCalculateEditor* e = openEditor();
        QVERIFY(e);
        QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.distance));
        QTest::keyClicks(e->editor(), QStringLiteral("*2"));
        e->OKClicked();
    });
    const int before = s.doc->allRefs.count();
    s.doc->measureCalculate();
    QCOMPARE(s.doc->allRefs.count(), before + 1);
    G_ref* made = s.doc->allRefs.last();
    QVERIFY(made->parents == G_refs{s.distance});
    QCOMPARE(made->object->getValue(), 6.0);

    QString formula;
    G_refs parents;
    // Editing calc starts from ref(0)+1. Two Backspaces at the end remove "+1"; the slope click
    // adds ref(1) and a third Backspace removes it; then "+5" is typed. The slope no longer
    // appears in the text, so the parents are only {distance}.
    soon([&] {
        ZirkCalculateEditor* e = openEditor();
        QVERIFY(e);
        QCOMPARE(e->editor()->formulaString(), ref(0) + QStringLiteral("+1"));
        e->editor()->core().moveEnd(false);
        QTest::keyClick(e->editor(), Qt::Key_Backspace);
        QTest::keyClick(e->editor(), Qt::Key_Backspace);
        QTest::mouseClick(s.view, Qt::LeftButton, {}, s.at(s.slope));
        QTest::keyClick(e->editor(), Qt::Key_Backspace);
        QTest::keyClicks(e->editor(), QStringLiteral("+5"));
        e->OKClicked();
    });
    QVERIFY(ZirkView::hooks().editCalculation(s.view, s.calc, &formula, &parents));
    QCOMPARE(formula, ref(0) + QStringLiteral("+5"));
    QVERIFY(parents == G_refs{s.distance}); // the slope was dropped again
}

// --- Selection groups ---------------------------------------------------------------

void TestDialogs::groupDialogItemsAndButtons()
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    doc.selection().clear();
    doc.selection().add(a);
    doc.newGroup(QStringLiteral("corners"));
    doc.selection().clear();
    ZirkSelectionGroupDialog dialog(&doc, nullptr);
    dialog.show();
    QListWidget* list = dialog.list();
    // Traced: items 0 to 12 are fixed type entries and item 13 is the group, its name shown after
    // a space. Select and Deselect need a selected list item; Delete needs only groups selected;
    // New Group needs a selection in the document and is checked again on documentChanged.
    QCOMPARE(list->count(), 14);
    QCOMPARE(list->item(0)->text(), QStringLiteral("All Points"));
    QCOMPARE(list->item(12)->text(), QStringLiteral("All Calculations"));
    QCOMPARE(list->item(13)->text(), QStringLiteral(" corners"));
    QCOMPARE(dialog.invisibleBox()->text(), QStringLiteral("Affect\nInvisible\nItems"));
    QVERIFY(!dialog.selectButton()->isEnabled());
    QVERIFY(!dialog.deleteGroupButton()->isEnabled());
    QVERIFY(!dialog.newGroupButton()->isEnabled());
    list->item(13)->setSelected(true);
    QVERIFY(dialog.selectButton()->isEnabled());
    QVERIFY(dialog.deselectButton()->isEnabled());
    QVERIFY(dialog.deleteGroupButton()->isEnabled());
    list->item(0)->setSelected(true);
    QVERIFY(!dialog.deleteGroupButton()->isEnabled());
    doc.selection().add(a);
    emit doc.documentChanged();
    QVERIFY(dialog.newGroupButton()->isEnabled());
}

void TestDialogs::groupSelectByTypeAndVisibility()
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    G_ref* b = addPoint(doc, 10, 0);
    G_ref* hidden = addPoint(doc, 20, 0);
    hidden->visible = false;
    G_ref* circle = doc.createRef(G_CIRCLE, G_CIRCLE_TWO_POINTS, {a, b});
    G_ref* segment = doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    doc.selection().clear();
    doc.selection().add(segment);
    ZirkSelectionGroupDialog dialog(&doc, nullptr);
    // Items 0 and 4 together pick a, b and circle, but not the segment that was selected before.
    // The hidden point joins only once the invisible box is checked. Deselecting with item 0 alone
    // removes every point, hidden included, and leaves the circle.
    dialog.list()->item(0)->setSelected(true);
    dialog.list()->item(4)->setSelected(true);
    QTest::mouseClick(dialog.selectButton(), Qt::LeftButton);
    QVERIFY(doc.selection().refs() == (G_refs{a, b, circle}));
    dialog.invisibleBox()->setChecked(true);
    QTest::mouseClick(dialog.selectButton(), Qt::LeftButton);
    QVERIFY(doc.selection().refs() == (G_refs{a, b, hidden, circle}));
    dialog.list()->item(4)->setSelected(false);
    QTest::mouseClick(dialog.deselectButton(), Qt::LeftButton);
    QVERIFY(doc.selection().refs() == G_refs{circle});
}

void TestDialogs::groupSelectAddsWithShift()
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    G_ref* b = addPoint(doc, 10, 0);
    G_ref* segment = doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b});
    doc.selection().clear();
    doc.selection().add(segment);
    ZirkSelectionGroupDialog dialog(&doc, nullptr);
    dialog.list()->item(0)->setSelected(true);
    // Shift adds to the current selection, so the segment stays and a and b follow it. A plain
    // click afterwards replaces the selection.
    QTest::mouseClick(dialog.selectButton(), Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(dialog.addMode());
    QVERIFY(doc.selection().refs() == (G_refs{segment, a, b}));
    doc.selection().clear();
    doc.selection().add(segment);
    // a plain click replaces the selection: the pressed button alone is no
    // reason to add
    QTest::mouseClick(dialog.selectButton(), Qt::LeftButton);
    QVERIFY(!dialog.addMode());
    QVERIFY(doc.selection().refs() == (G_refs{a, b}));
}

void TestDialogs::groupMarkersFollowMembers()
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    emit doc.documentChanged();
    doc.selection().clear();
    doc.selection().add(a);
    doc.newGroup(QStringLiteral("g"));
    ZirkSelectionGroupDialog dialog(&doc, nullptr);
    QCOMPARE(dialog.list()->item(13)->text(), QStringLiteral(" g"));
    // Deleting the group's only member changes its marker to "-". Undo brings back the member and
    // the space marker.
    doc.editDelete();
    QCOMPARE(dialog.list()->item(13)->text(), QStringLiteral("-g"));
    doc.editUndo();
    QCOMPARE(dialog.list()->item(13)->text(), QStringLiteral(" g"));
}

void TestDialogs::groupNewAndDeleteSeveral()
{
    ZirkDocument doc;
    G_ref* a = addPoint(doc, 0, 0);
    doc.selection().clear();
    doc.selection().add(a);
    ZirkSelectionGroupDialog dialog(&doc, nullptr);
    for (const QString& name : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
        // Each click on New Group opens a modal name dialog. The script types the name and presses
        // Return, so items 13 to 15 become one, two and three.
        soon([name] {
            auto* d = QApplication::activeModalWidget();
            QVERIFY(d);
            d->findChild<QLineEdit*>()->setText(name);
            QTest::keyClick(d, Qt::Key_Return);
        });
        QTest::mouseClick(dialog.newGroupButton(), Qt::LeftButton);
    }
    QCOMPARE(doc.selectionGroups().size(), 3);
    QCOMPARE(dialog.list()->item(15)->text(), QStringLiteral(" three"));
    QVERIFY(doc.isModified());

    // Answering No keeps them
    for (int i = 13; i < 16; ++i)
        dialog.list()->item(i)->setSelected(true);
    soon([] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), ZirkSelectionGroupDialog::tr("Delete Group"));
        QCOMPARE(box->text(), QStringLiteral("Are you sure you want to delete the selected group(s)?"));
        box->button(QMessageBox::No)->click();
    });
    // The script answers No, so all three groups stay.
    dialog.deleteGroup();
    QCOMPARE(doc.selectionGroups().size(), 3);

    // Yes deletes every selected one, adjacent ones included
    doc.setModified(false);
    soon([] {
        qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::Yes)->click();
    });
    // Answering Yes deletes all three selected groups. The list is back to its 13 fixed items, the
    // document is modified, and the point belongs to no group any more.
    dialog.deleteGroup();
    QCOMPARE(doc.selectionGroups().size(), 0);
    QCOMPARE(dialog.list()->count(), 13);
    QVERIFY(doc.isModified());
    QVERIFY(a->groups.isEmpty());
}

void TestDialogs::groupDialogOnePerDocument()
{
    Sketch s;
    ZirkView second(s.doc);
    zirkInstallDialogs();
    // Asking again for the same view returns the same dialog. Asking for another view replaces it,
    // and the QPointer going null shows the old one was deleted. dialogOf then returns the new
    // one.
    auto* first = ZirkSelectionGroupDialog::showFor(s.doc, s.view);
    QPointer<ZirkSelectionGroupDialog> guard(first);
    QCOMPARE(ZirkSelectionGroupDialog::showFor(s.doc, s.view), first);
    auto* other = ZirkSelectionGroupDialog::showFor(s.doc, &second);
    QVERIFY(!guard); // replaced
    QCOMPARE(other->view(), &second);
    QCOMPARE(ZirkSelectionGroupDialog::dialogOf(s.doc), other);
    delete other;
}

void TestDialogs::groupDialogOpensLeftOfItsWindow()
{
    Sketch s;
    // Traced: the dialog's frame ends 16 pixels left of the view's frame and shares its top. At x
    // = 30 there is no room on the left, so the second dialog's frame starts at x = 0.
    s.view->move(700, 120);
    QVERIFY(QTest::qWaitForWindowExposed(s.view));
    ZirkSelectionGroupDialog dialog(s.doc, s.view);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect window = s.view->frameGeometry();
    QCOMPARE(dialog.frameGeometry().right(), window.left() - 16);
    QCOMPARE(dialog.frameGeometry().top(), window.top());
    // no room on the left: at the screen's edge
    Sketch t;
    t.view->move(30, 40);
    ZirkSelectionGroupDialog second(t.doc, t.view);
    second.show();
    QCOMPARE(second.frameGeometry().left(), 0);
}

// --- Number of samples ----------------------------------------------------------------

namespace {
struct LocusSketch
{
    ZirkDocument doc;
    G_ref* locus;
    LocusSketch()
    {
        G_ref* a = addPoint(doc, 0, 0);
        G_ref* center = addPoint(doc, 10, 10);
        G_ref* circle = doc.createRef(G_CIRCLE, G_CIRCLE_TWO_POINTS, {center, a});
        G_ref* on = doc.createRef(G_POINT, G_POINT_ON_CURVE, {circle});
        G_ref* seg = doc.createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {on, a});
        locus = doc.createRef(G_LOCUS, G_LOCUS_TRACE, {on, seg});
        doc.setModified(false);
    }
    int samples() const { return static_cast<G_locusObject*>(locus->object)->getSamples(); }
};
} // namespace

void TestDialogs::samplesFollowTheSpinBoxAndCancelRestores()
{
    LocusSketch s;
    // The count starts at 150, and the spin box runs from 15 to 40000 in steps of 5. Setting 300
    // applies at once with one documentChanged; reject restores 150 and leaves the document
    // unmodified.
    QCOMPARE(s.samples(), 150);
    ZirkSampleChangeDialog dialog(s.locus, &s.doc);
    QCOMPARE(dialog.spinBox()->value(), 150);
    QCOMPARE(dialog.spinBox()->minimum(), 15);
    QCOMPARE(dialog.spinBox()->maximum(), 40000);
    QCOMPARE(dialog.spinBox()->singleStep(), 5);
    QSignalSpy changed(&s.doc, &ZirkDocument::documentChanged);
    dialog.spinBox()->setValue(300);
    QCOMPARE(s.samples(), 300);
    QCOMPARE(changed.count(), 1);
    dialog.reject();
    QCOMPARE(s.samples(), 150);
    QVERIFY(!s.doc.isModified());
    // The six undo entries are the six creations in LocusSketch: a, center, circle, on, seg and
    // locus.
    QVERIFY(s.doc.undoStack().size() == 6); // nothing recorded for the count
}

void TestDialogs::samplesOkMarksModified()
{
    LocusSketch s;
    ZirkSampleChangeDialog dialog(s.locus, &s.doc);
    // Accepting without a change leaves the document unmodified. Accepting 400 applies it and
    // marks the document modified.
    dialog.accept(); // unchanged: still unmodified
    QVERIFY(!s.doc.isModified());
    ZirkSampleChangeDialog again(s.locus, &s.doc);
    again.spinBox()->setValue(400);
    again.accept();
    QCOMPARE(s.samples(), 400);
    QVERIFY(s.doc.isModified());
}

// --- Label ----------------------------------------------------------------------------------

void TestDialogs::labelDialogSizeAndText()
{
    const QString text = QStringLiteral("s") + QChar(ushort(SUBSCRIPT)) + QStringLiteral("{1}");
    ZirkLabelDialog dialog(text);
    QCOMPARE(dialog.text(), text);
    QVERIFY(!dialog.editor()->isEvaluating());
    // Room for the tool bar above the editor.
    const QSize bar = dialog.toolBar()->sizeHint();
    // Traced: the width is max(300, tool bar width + 20) and the height is 200 + tool bar height.
    // The 120-character label is wider than that, so its dialog takes the formula's width + 20.
    QCOMPARE(dialog.width(), std::max(300, bar.width() + 20));
    QCOMPARE(dialog.height(), 200 + bar.height());
    QString wide;
    for (int i = 0; i < 30; ++i)
        wide += QStringLiteral("wide");
    ZirkLabelDialog big(wide);
    QCOMPARE(big.width(), big.editor()->formulaSize().width() + 20);

    QString result;
    // Inside run: End, then x, then Return accept the dialog, so the result is the text with "x"
    // appended.
    soon([] {
        auto* d = qobject_cast<ZirkLabelDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QTest::keyClick(d->editor(), Qt::Key_End);
        QTest::keyClick(d->editor(), Qt::Key_X);
        QTest::keyClick(d->editor(), Qt::Key_Return);
    });
    QVERIFY(ZirkLabelDialog::run(text, &result));
    QCOMPARE(result, text + QStringLiteral("x"));
}

void TestDialogs::labelDialogToolBar()
{
    ZirkLabelDialog dialog{QString()};
    QCOMPARE(dialog.windowTitle(), ZirkLabelDialog::tr("Change Label"));
    EditorToolBar* bar = dialog.toolBar();
    QVERIFY(bar);
    // Every structure a label has, each tool tip naming its key.
    struct Button
    {
        int value;
        const char* key;
    };
    // Each structure button is found by its value, and its tool tip must contain its key. The
    // Greek button must name Ctrl + G.
    const Button wanted[] = {
        {SUBSCRIPT, "Ctrl + -"}, {SUPERSCRIPT, "Ctrl + 6"}, {FRACTION, "Ctrl + /"}, {ROOT, "Ctrl + 2"}};
    for (const Button& w : wanted) {
        EditorButton* found = nullptr;
        for (EditorButton* b : bar->buttons()) {
            if (b->value() == w.value)
                found = b;
        }
        QVERIFY2(found, w.key);
        QVERIFY2(found->toolTip().contains(QLatin1String(w.key)), qPrintable(found->toolTip()));
    }
    QVERIFY(bar->greekButton());
    QVERIFY(bar->greekButton()->toolTip().contains(QLatin1String("Ctrl + G")));

    // s, Subscript, 1: a lowered 1.
    KFormulaEdit* editor = dialog.editor();
    // Traced: s, then the subscript button, then 1, reads as "s₁". After End, the Greek button
    // turns a into α; Ctrl+G turns Greek off and unchecks the button, so the next a stays plain.
    QTest::keyClick(editor, Qt::Key_S);
    for (EditorButton* b : bar->buttons()) {
        if (b->value() == SUBSCRIPT)
            b->click();
    }
    QTest::keyClick(editor, Qt::Key_1);
    QCOMPARE(KFormula::formulaToReader(dialog.text()), QStringLiteral("s\u2081"));
    // Greek on from the button: a typed letter is a Greek one; Ctrl+G turns
    // it off again and the button follows.
    QTest::keyClick(editor, Qt::Key_End);
    bar->greekButton()->click();
    QVERIFY(bar->greekButton()->isChecked());
    QTest::keyClick(editor, Qt::Key_A);
    QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(!bar->greekButton()->isChecked());
    QTest::keyClick(editor, Qt::Key_A);
    QCOMPARE(KFormula::formulaToReader(dialog.text()), QStringLiteral("s\u2081\u03b1a"));
}

void TestDialogs::dialogsSayWhatTheyAre()
{
    Sketch s;
    LocusSketch locus;
    QStringList captions;
    // Every caption must be non-empty, differ from "zirk", and differ from each caption checked
    // before it, including the two calculate editors built for a new and an existing calculation.
    auto caption = [&captions](const QDialog& d) {
        QVERIFY(!d.windowTitle().isEmpty());
        QVERIFY(d.windowTitle() != QStringLiteral("zirk"));
        QVERIFY2(!captions.contains(d.windowTitle()), qPrintable(d.windowTitle()));
        captions << d.windowTitle();
    };
    {
        ZirkCalculateEditor calculate(s.view, QString(), {}, true, nullptr, s.doc);
        caption(calculate);
    }
    {
        ZirkCalculateEditor edit(s.view, QString(), {}, false, s.calc, s.doc);
        caption(edit);
    }
    caption(ZirkSampleChangeDialog(locus.locus, &locus.doc));
    caption(ZirkSelectionGroupDialog(s.doc, s.view));
    caption(ZirkLabelDialog(QString()));
}

// Every dialog of this module asks through the answerer, so that a script
// can answer it: the label (and the matrix size inside it), the number of
// samples, a new group's name and the question before deleting groups.
void TestDialogs::everyQuestionGoesThroughTheAnswerer()
{
    // The ScriptedAsker answers each dialog with the next queued function and each message box
    // with the next queued button. It records every question in asked and counts in unanswered
    // those that found nothing queued.
    ScriptedAsker asker;
    // Accepts the dialog unchanged, so the label "a" comes back as it went in.
    auto accept = [](QDialog* d) {
        d->accept();
        return d->result();
    };

    QString label;
    asker.dialogs.enqueue(accept);
    QVERIFY(ZirkLabelDialog::run(QStringLiteral("a"), &label));
    QCOMPARE(label, QStringLiteral("a"));

    ZirkLabelDialog dialog{QString()};
    asker.dialogs.enqueue([](QDialog* d) {
        auto* matrix = qobject_cast<MatrixDialog*>(d);
        if (!matrix)
            return int(QDialog::Rejected);
        matrix->rowsBox()->setValue(2);
        matrix->columnsBox()->setValue(2);
        matrix->accept();
        return matrix->result();
    });
    // Ctrl+3 opens the matrix size dialog. The script answers it with 2 × 2, which puts a matrix
    // into the text. The second Ctrl+3 finds nothing queued, so it is cancelled, the text stays,
    // and unanswered becomes 1.
    QTest::keyClick(dialog.editor(), Qt::Key_3, Qt::ControlModifier);
    QVERIFY(!dialog.text().isEmpty());
    // Nothing queued: the question is cancelled and the formula stays.
    const QString before = dialog.text();
    QTest::keyClick(dialog.editor(), Qt::Key_End);
    QTest::keyClick(dialog.editor(), Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(dialog.text(), before);
    QCOMPARE(asker.unanswered, 1);

    LocusSketch s;
    zirkInstallDialogs();
    s.doc.selection().clear();
    s.doc.selection().add(s.locus);
    asker.dialogs.enqueue([](QDialog* d) {
        auto* samples = qobject_cast<ZirkSampleChangeDialog*>(d);
        if (!samples)
            return int(QDialog::Rejected);
        samples->spinBox()->setValue(200);
        samples->accept();
        return samples->result();
    });
    // With the installed hooks, the samples command goes through the answerer, which sets 200.
    s.doc.editChangeNumberOfSamples();
    QCOMPARE(s.samples(), 200);

    ZirkSelectionGroupDialog groups(&s.doc, nullptr);
    // A new group's name is asked in a plain QDialog; the script types "loci" into its line edit.
    asker.dialogs.enqueue([](QDialog* d) {
        d->findChild<QLineEdit*>()->setText(QStringLiteral("loci"));
        d->accept();
        return d->result();
    });
    groups.newGroup();
    QCOMPARE(s.doc.selectionGroups().size(), 1);
    groups.list()->item(ZirkSelectionGroupDialog::fixedItems)->setSelected(true);
    // The two deletes are answered No, which keeps the group, and then Yes, which removes it.
    asker.buttons << QMessageBox::No << QMessageBox::Yes;
    groups.deleteGroup();
    QCOMPARE(s.doc.selectionGroups().size(), 1);
    groups.deleteGroup();
    QCOMPARE(s.doc.selectionGroups().size(), 0);

    QStringList kinds;
    // Dialogs are recorded by class name and message boxes by their text. MatrixDialog appears
    // twice because the cancelled question is recorded too.
    for (const ScriptedAsker::Question& q : asker.asked)
        kinds << q.text;
    QCOMPARE(kinds,
             QStringList({"ZirkLabelDialog", "MatrixDialog", "MatrixDialog", "ZirkSampleChangeDialog",
                          "QDialog", "Are you sure you want to delete the selected group(s)?",
                          "Are you sure you want to delete the selected group(s)?"}));
    QCOMPARE(asker.unanswered, 1);
    ZirkView::resetProgramState();
}

QTEST_MAIN(TestDialogs)
#include "dialogs_test.moc"
