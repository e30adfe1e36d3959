// The editor widget: its keys, its signals, where clicks put the cursor,
// its timers, the toolbar and the matrix dialog.
#include "formula/edit/editortoolbar.h"
#include "formula/edit/kformulaedit.h"
#include "formula/edit/matrixdialog.h"
#include "tests/formula/edit/editnotation.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace editnotation;

// Qt Test runs each private slot as one test; a slot ending in _data fills the table that the slot
// of the same name without that suffix reads with QFETCH, once per row.
class TestKFormulaEdit : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void refusedKeysArePassedOn();
    void greekOnlyInLabels();
    void typedCalculationsEvaluate_data();
    void typedCalculationsEvaluate();
    void signalsAfterChanges();
    void clicksAtCaretCentres();
    void dragSelects();
    void cacheTimerStopsWhenComplete();
    void blinkFollowsFocus();
    void sizeHintGrowsWithTheFormula();
    void caretMovesRedrawOnlyTheCaret();
    void matrixThroughTheDialog();
    void matrixDialogDefaults();
    void toolbarButtons();
};

// Each row is an editor state in the notation of editnotation, a key, its modifiers and the state
// expected after one press. In a matrix header {w§h} the first code is the width and the second
// the height, so {¹§²}▦{{a‸}§{b}§} is one column of two rows, and Down moves from the cell holding
// a to the cell holding b below it.
void TestKFormulaEdit::keys_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("after");
    // Modifier flags are kept as int to fit the int column; keys() turns them back with
    // Qt::KeyboardModifiers, and C | S combines both.
    const int C = Qt::ControlModifier, S = Qt::ShiftModifier;
    QTest::newRow("letter") << "a‸" << int(Qt::Key_B) << 0 << "ab‸";
    QTest::newRow("left") << "ab‸" << int(Qt::Key_Left) << 0 << "a‸b";
    QTest::newRow("right") << "‸ab" << int(Qt::Key_Right) << 0 << "a‸b";
    // Shift extends a selection from the old cursor position: the anchor stays after b and the
    // cursor moves before it, so ⟦ and ‸ both stand before b.
    QTest::newRow("shift left") << "ab‸" << int(Qt::Key_Left) << S << "a⟦‸b⟧";
    QTest::newRow("home") << "ab‸" << int(Qt::Key_Home) << 0 << "‸ab";
    QTest::newRow("end") << "‸ab" << int(Qt::Key_End) << 0 << "ab‸";
    QTest::newRow("ctrl a") << "ab‸" << int(Qt::Key_A) << C << "‸ab";
    QTest::newRow("ctrl e") << "‸ab" << int(Qt::Key_E) << C << "ab‸";
    QTest::newRow("backspace") << "ab‸" << int(Qt::Key_Backspace) << 0 << "a‸";
    QTest::newRow("delete") << "a‸b" << int(Qt::Key_Delete) << 0 << "a‸";
    QTest::newRow("down") << "{¹§²}▦{{a‸}§{b}§}" << int(Qt::Key_Down) << 0 << "{¹§²}▦{{a}§{‸b}§}";
    QTest::newRow("up") << "{¹§²}▦{{a}§{‸b}§}" << int(Qt::Key_Up) << 0 << "{¹§²}▦{{a‸}§{b}§}";
    // With Shift held, Down does not move the cursor at all, rather than selecting downward.
    QTest::newRow("shift down ignored")
        << "{¹§²}▦{{a‸}§{b}§}" << int(Qt::Key_Down) << S << "{¹§²}▦{{a‸}§{b}§}";
    // Without ‸ in the state, load puts the cursor at ⟧, so the selection is b with the cursor
    // after it; cutting it leaves the cursor after a.
    QTest::newRow("ctrl x") << "a⟦b⟧" << int(Qt::Key_X) << C << "a‸";
    QTest::newRow("ctrl z") << "ab‸" << int(Qt::Key_Z) << C << "ab‸"; // nothing to undo
    QTest::newRow("subscript") << "x‸" << int(Qt::Key_Minus) << C << "x↓{‸}";
    QTest::newRow("superscript") << "x‸" << int(Qt::Key_6) << C << "x↑{‸}";
    // Fraction, overscript and underscript take the text before the cursor as their first group
    // and put the cursor in the empty second one, while the root row starts from an empty first
    // group.
    QTest::newRow("fraction") << "x‸" << int(Qt::Key_Slash) << C << "{x}÷{‸}";
    QTest::newRow("root") << "‸" << int(Qt::Key_2) << C << "{}√{‸}";
    QTest::newRow("overscript") << "x‸" << int(Qt::Key_BracketLeft) << C << "{x}⇑{‸}";
    QTest::newRow("underscript") << "x‸" << int(Qt::Key_BracketRight) << C << "{x}⇓{‸}";
    // Left scripts open an empty group before the following text; Ctrl+Shift+6 and
    // Ctrl+Shift+Minus give the same results as Ctrl+^ and Ctrl+_, not the superscript and
    // subscript of the unshifted keys.
    QTest::newRow("left superscript") << "‸x" << int(Qt::Key_AsciiCircum) << C << "{‸}◸x";
    QTest::newRow("left superscript, shifted 6") << "‸x" << int(Qt::Key_6) << (C | S) << "{‸}◸x";
    QTest::newRow("left subscript") << "‸x" << int(Qt::Key_Underscore) << C << "{‸}◺x";
    QTest::newRow("left subscript, shifted minus") << "‸x" << int(Qt::Key_Minus) << (C | S) << "{‸}◺x";
    // Each shape key builds the shape with an empty underscript holding the cursor and an empty
    // overscript around the pair.
    QTest::newRow("integral") << "‸" << int(Qt::Key_4) << C << "{{∫}⇓{‸}}⇑{}";
    QTest::newRow("sum") << "‸" << int(Qt::Key_5) << C << "{{∑}⇓{‸}}⇑{}";
    QTest::newRow("product") << "‸" << int(Qt::Key_8) << C << "{{∏}⇓{‸}}⇑{}";
    QTest::newRow("arrow") << "a‸" << int(Qt::Key_Period) << C << "a→‸";
    // Refused and unbound keys must leave text and cursor exactly as they were.
    QTest::newRow("brace refused") << "a‸" << int(Qt::Key_BraceLeft) << 0 << "a‸";
    QTest::newRow("hash refused") << "a‸" << int(Qt::Key_NumberSign) << 0 << "a‸";
    QTest::newRow("unbound ctrl") << "a‸" << int(Qt::Key_Q) << C << "a‸";
}

// Every row starts from a fresh editor, loads the state straight into its core, sends one key
// through the widget's event handling and compares the core as show renders it back.
void TestKFormulaEdit::keys()
{
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, after);
    KFormulaEdit edit;
    load(edit.core(), before);
    QTest::keyClick(&edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(show(edit.core()), after);
}

// Events are sent by hand so their accepted flag can be read afterwards: a key the editor refuses
// stays unaccepted, which lets Qt hand it on to the parent widget, while a typed letter is
// accepted.
void TestKFormulaEdit::refusedKeysArePassedOn()
{
    KFormulaEdit edit;
    QKeyEvent brace(QEvent::KeyPress, Qt::Key_BraceLeft, Qt::NoModifier, QStringLiteral("{"));
    QApplication::sendEvent(&edit, &brace);
    QVERIFY(!brace.isAccepted());
    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    QApplication::sendEvent(&edit, &ctrlQ);
    QVERIFY(!ctrlQ.isAccepted());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&edit, &letter);
    QVERIFY(letter.isAccepted());
}

// After Ctrl+G the letter a becomes the symbol code SYMBOL_BASE + 'a', and the digit typed after
// it stays a plain 1.
void TestKFormulaEdit::greekOnlyInLabels()
{
    KFormulaEdit label;
    QTest::keyClick(&label, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(&label, QStringLiteral("a1"));
    QCOMPARE(label.formulaString(), QString(QChar(ushort(SYMBOL_BASE + 'a'))) + QStringLiteral("1"));

    // Built with true as the last argument the editor is a calculation editor, as throughout these
    // tests; there Ctrl+G changes nothing and a stays a letter.
    KFormulaEdit calc(nullptr, nullptr, {}, true);
    QTest::keyClick(&calc, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(&calc, QStringLiteral("a"));
    QCOMPARE(calc.formulaString(), QStringLiteral("a"));
}

// Strings are typed one character at a time. In |1-4 the bar opens an absolute value holding 1-4,
// giving |−3| = 3; in 1=#{}2 the characters =, #, { and } are refused, leaving 12.
void TestKFormulaEdit::typedCalculationsEvaluate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    // "(" opens an empty parenthesised group; a name before it applies as
    // a function through juxtaposition
    QTest::newRow("function") << "sin(0" << 0.0 << true;
    QTest::newRow("product") << "2(3" << 6.0 << true;
    QTest::newRow("unknown function") << "foo(1" << 0.0 << false;
    QTest::newRow("absolute value") << "|1-4" << 3.0 << true;
    QTest::newRow("space product") << "2 3" << 6.0 << true;
    QTest::newRow("refused characters") << "1=#{}2" << 12.0 << true;
}

// Failing rows compare only the error code; the value is checked only when evaluation is expected
// to succeed.
void TestKFormulaEdit::typedCalculationsEvaluate()
{
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(bool, ok);
    KFormulaEdit calc(nullptr, nullptr, {}, true);
    QTest::keyClicks(&calc, typed);
    int error = -1;
    const double v = calc.formula()->evaluate({}, &error);
    QCOMPARE(error == FORMULA_OK, ok);
    if (ok)
        QCOMPARE(v, value);
}

// The first key emits nothing because change signals stay off until setSignalsEnabled(true). After
// that the three changing keys each emit one formulaChanged and one size signal; Ctrl+/ takes the
// typed 12 as numerator and 4 goes into the denominator, so the plain text carried is (12)/(4).
void TestKFormulaEdit::signalsAfterChanges()
{
    KFormulaEdit calc(nullptr, nullptr, {}, true);
    QSignalSpy changed(&calc, &KFormulaEdit::formulaChanged);
    // The string form picks the signal by its QSize argument, since sizeHint is also the widget's
    // size method.
    QSignalSpy sized(&calc, SIGNAL(sizeHint(QSize)));
    QTest::keyClick(&calc, Qt::Key_1);
    QCOMPARE(changed.count(), 0); // off by default
    calc.setSignalsEnabled(true);
    QTest::keyClick(&calc, Qt::Key_2);
    QTest::keyClick(&calc, Qt::Key_Slash, Qt::ControlModifier);
    QTest::keyClick(&calc, Qt::Key_4);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("(12)/(4)"));
    QCOMPARE(sized.count(), 3);
    // The last size signal carries the formula's current size.
    QCOMPARE(sized.last().at(0).toSize(), calc.formulaSize());
    // moving the cursor or refused input changes nothing
    QTest::keyClick(&calc, Qt::Key_Left);
    QTest::keyClick(&calc, Qt::Key_BraceLeft);
    QCOMPARE(changed.count(), 3);

    // a label editor sends sizes but never formulaChanged
    KFormulaEdit label;
    // Signals are enabled before the spies are attached; one key then gives exactly one size
    // signal and no formulaChanged.
    label.setSignalsEnabled(true);
    QSignalSpy labelChanged(&label, &KFormulaEdit::formulaChanged);
    QSignalSpy labelSized(&label, SIGNAL(sizeHint(QSize)));
    QTest::keyClick(&label, Qt::Key_X);
    QCOMPARE(labelChanged.count(), 0);
    QCOMPARE(labelSized.count(), 1);
}

// Walks every valid cursor position of a fraction followed by a root, clicks the centre of its
// caret rectangle and expects the cursor to land at that position.
void TestKFormulaEdit::clicksAtCaretCentres()
{
    KFormulaEdit edit;
    edit.resize(400, 240);
    edit.setText(F(QStringLiteral("{ab}÷{c}+{}√{x}")));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    int checked = 0;
    // The bound is inclusive because the position after the last character is also a cursor
    // position.
    for (int p = 0; p <= edit.formulaString().size(); ++p) {
        if (!edit.core().isValid(p))
            continue;
        const QRect r = edit.caretRect(p);
        QVERIFY2(!r.isNull(), qPrintable(QString::number(p)));
        // positions that share a caret place cannot be told apart by a click
        bool shared = false;
        // Only earlier positions are compared, so of several positions sharing a centre the first
        // is clicked and the rest are skipped.
        for (int q = 0; q < p; ++q)
            if (edit.core().isValid(q) && edit.caretRect(q).center() == r.center())
                shared = true;
        if (shared)
            continue;
        QTest::mouseClick(&edit, Qt::LeftButton, {}, r.center());
        QCOMPARE(edit.core().cursor(), p);
        ++checked;
    }
    // At least six distinct positions must have been clicked, so skipping cannot empty the check.
    QVERIFY(checked >= 6);
    // the carets run left to right through the numerator
    QVERIFY(edit.caretRect(1).x() < edit.caretRect(2).x());
    QVERIFY(edit.caretRect(2).x() < edit.caretRect(3).x());
}

// Presses at the caret between a and b, drags to the caret between c and d and releases, which
// must select bc with the cursor at its end.
void TestKFormulaEdit::dragSelects()
{
    KFormulaEdit edit;
    edit.resize(400, 240);
    edit.setText(QStringLiteral("abcd"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::mousePress(&edit, Qt::LeftButton, {}, edit.caretRect(1).center());
    // The move event is built by hand so it carries the held left button in its buttons argument.
    QMouseEvent move(QEvent::MouseMove, edit.caretRect(3).center(),
                     edit.mapToGlobal(edit.caretRect(3).center()), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&edit, &move);
    QTest::mouseRelease(&edit, Qt::LeftButton, {}, edit.caretRect(3).center());
    QCOMPARE(show(edit.core()), QStringLiteral("a⟦bc‸⟧d"));
    // the selection is painted inverted: mostly dark between its carets
    const QImage img = edit.grab().toImage();
    // The sampled rectangle keeps 2 pixels clear of each caret and 1 pixel off the top and bottom,
    // so the carets themselves are not counted.
    const QRect r(QPoint(edit.caretRect(1).right() + 2, edit.caretRect(1).top() + 1),
                  QPoint(edit.caretRect(3).left() - 2, edit.caretRect(1).bottom() - 1));
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            dark += img.pixelColor(x, y).lightness() < 128;
    // More than half the sampled pixels must be dark; for a 20 by 10 rectangle that is more than
    // 100 of its 200 pixels.
    QVERIFY2(dark * 2 > r.width() * r.height(), qPrintable(QString::number(dark)));
}

// cacheState climbs to 2 while the cache timer runs, and the timer is stopped once it gets there;
// a typed key resets the state to 0 and restarts the timer at once. QTRY_ macros poll until the
// condition holds or their timeout runs out.
void TestKFormulaEdit::cacheTimerStopsWhenComplete()
{
    KFormulaEdit edit;
    edit.setText(QStringLiteral("abc"));
    QTRY_COMPARE(edit.cacheState(), 2);
    QVERIFY(!edit.cacheTimer().isActive());
    QTest::keyClick(&edit, Qt::Key_D);
    QVERIFY(edit.cacheTimer().isActive());
    QCOMPARE(edit.cacheState(), 0);
    QTRY_VERIFY(!edit.cacheTimer().isActive());
    QCOMPARE(edit.cacheState(), 2);
}

// The editor starts its blink timer on focus and shows the caret, which then turns off; moving
// focus to the second widget stops the timer and leaves the caret hidden.
void TestKFormulaEdit::blinkFollowsFocus()
{
    QWidget top;
    auto* edit = new KFormulaEdit(&top);
    auto* other = new QWidget(&top);
    other->setFocusPolicy(Qt::StrongFocus);
    other->move(0, 300);
    top.show();
    // Focus only moves between widgets of an active window, so the window must be active before
    // setFocus.
    QVERIFY(QTest::qWaitForWindowActive(&top));
    edit->setFocus();
    QTRY_VERIFY(edit->blinkTimer().isActive());
    QVERIFY(edit->caretVisible());
    QTRY_VERIFY(!edit->caretVisible()); // blinks off within half a second
    other->setFocus();
    QTRY_VERIFY(!edit->blinkTimer().isActive());
    QVERIFY(!edit->caretVisible());
}

// Without text the hint is 350 by 200; once 40 copies of wide make the formula wider, the hint
// width follows the formula width plus 8.
void TestKFormulaEdit::sizeHintGrowsWithTheFormula()
{
    KFormulaEdit edit;
    QCOMPARE(edit.sizeHint(), QSize(350, 200));
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("wide");
    edit.setText(longText);
    QCOMPARE(edit.sizeHint().width(), edit.formulaSize().width() + 8);
    QVERIFY(edit.sizeHint().width() > 350);
    // Minimum policy lets layouts widen the editor beyond its hint but never shrink it below.
    QCOMPARE(edit.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
}

// bufferPaints counts redraws of the formula image; repaint paints at once, so the count is
// current after each key. A plain cursor move changes the screen but not the count, while changing
// the selection or the text costs one redraw each.
void TestKFormulaEdit::caretMovesRedrawOnlyTheCaret()
{
    KFormulaEdit edit;
    edit.resize(400, 200);
    edit.setText(F(QStringLiteral("{ab}÷{c}")));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.repaint();
    const int drawn = edit.bufferPaints();
    const QImage before = edit.grab().toImage();
    QTest::keyClick(&edit, Qt::Key_Right);
    edit.repaint();
    QCOMPARE(edit.bufferPaints(), drawn);
    QVERIFY(edit.grab().toImage() != before); // the caret moved
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    edit.repaint();
    QCOMPARE(edit.bufferPaints(), drawn + 1); // the selection changed
    QTest::keyClick(&edit, Qt::Key_X);
    edit.repaint();
    QCOMPARE(edit.bufferPaints(), drawn + 2);
}

// The single shot is queued before the key because Ctrl+3 opens a modal dialog and keyClick only
// returns after it closes; the timer fires inside the dialog's own event loop. Three rows and two
// columns with the check box ticked give the header {²§³} and six cells each holding 0, the first
// selected with the cursor at its end.
void TestKFormulaEdit::matrixThroughTheDialog()
{
    KFormulaEdit edit;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<MatrixDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->rowsBox()->setValue(3);
        dialog->columnsBox()->setValue(2);
        dialog->findChild<QCheckBox*>()->setChecked(true);
        dialog->accept();
    });
    QTest::keyClick(&edit, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(show(edit.core()), QStringLiteral("{²§³}▦{{⟦0‸⟧}§{0}§{0}§{0}§{0}§{0}§}"));

    // cancelled: nothing
    edit.setText(QString());
    // Closing the dialog instead of accepting it inserts nothing.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QTest::keyClick(&edit, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(edit.formulaString(), QString());

    // a calculation has no matrices; no dialog opens
    KFormulaEdit calc(nullptr, nullptr, {}, true);
    // A calculation editor opens no dialog on Ctrl+3, so no timer is queued and the key returns at
    // once.
    QTest::keyClick(&calc, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(calc.formulaString(), QString());
}

// Here width() and height() report the columns and rows spin boxes, not the dialog's pixel size,
// as the values read back after setValue show.
void TestKFormulaEdit::matrixDialogDefaults()
{
    MatrixDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Matrix Dialog"));
    QCOMPARE(dialog.width(), 3);
    QCOMPARE(dialog.height(), 3);
    QCOMPARE(dialog.fill(), false);
    QCOMPARE(dialog.rowsBox()->minimum(), 1);
    QCOMPARE(dialog.rowsBox()->maximum(), 20);
    dialog.rowsBox()->setValue(5);
    dialog.columnsBox()->setValue(7);
    QCOMPARE(dialog.height(), 5);
    QCOMPARE(dialog.width(), 7);
}

// The bar holds ten buttons whose tool tips give their order; indices 3, 4, 6 and 8 are undo,
// redo, parentheses and fraction.
void TestKFormulaEdit::toolbarButtons()
{
    KFormulaEdit edit(nullptr, nullptr, {}, true);
    EditorToolBar bar(&edit);
    const QStringList tips = {"Cut (Ctrl + X)",  "Copy (Ctrl + C)",    "Paste (Ctrl + V)",
                              "Undo (Ctrl + Z)", "Redo (Ctrl + R)",    "Power (Ctrl + 6)",
                              "Parentheses (()", "Absolute value (|)", "Fraction (Ctrl + /)",
                              "Root (Ctrl + 2)"};
    QCOMPARE(bar.buttons().size(), tips.size());
    for (int i = 0; i < tips.size(); ++i)
        QCOMPARE(bar.buttons().at(i)->toolTip(), tips.at(i));
    QVERIFY(bar.minimumHeight() >= 32);

    edit.setText(QStringLiteral("x"));
    // The cursor is put after x so the fraction takes x as its numerator.
    edit.core().moveEnd(false);
    QTest::mouseClick(bar.buttons().at(8), Qt::LeftButton); // fraction
    QCOMPARE(show(edit.core()), QStringLiteral("{x}÷{‸}"));
    // Undo returns to the text and cursor from before the fraction, and redo brings both back.
    QTest::mouseClick(bar.buttons().at(3), Qt::LeftButton); // undo
    QCOMPARE(show(edit.core()), QStringLiteral("x‸"));
    QTest::mouseClick(bar.buttons().at(4), Qt::LeftButton); // redo
    QCOMPARE(show(edit.core()), QStringLiteral("{x}÷{‸}"));
    edit.setText(QString());
    // Parentheses on empty text give an empty group before the parenthesis and put the cursor in
    // the group after it.
    QTest::mouseClick(bar.buttons().at(6), Qt::LeftButton); // parentheses
    QCOMPARE(show(edit.core()), QStringLiteral("{}({‸}"));
}

// QTEST_MAIN builds the application object the widgets need and runs every test slot.
QTEST_MAIN(TestKFormulaEdit)
#include "kformulaedit_test.moc"
