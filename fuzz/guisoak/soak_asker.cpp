// Every question of the program answered at random: file names in the soak's
// own folder, any offered button, colours, and the dialogs of our own. In the
// latest mix the label and calculate editors are typed in, the matrix size
// and the recursion depth are chosen, and OK or Cancel is pressed, as a
// person would do it.
#include "soak.h"

#include "dialogs/zirkasker.h"
#include "dialogs/zirkrecursiondialog.h"
#include "dialogs/zirkcalculateeditor.h"
#include "dialogs/zirklabeldialog.h"
#include "document/zirkdocument.h"
#include "formula/edit/editortoolbar.h"
#include "formula/edit/kformulaedit.h"
#include "formula/edit/matrixdialog.h"
#include "graph/g_types.h"
#include "graph/g_ref.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <iterator>

namespace soak {

namespace {

void click(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void key(QWidget* widget, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(widget, k, m);
}

void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        const Qt::Key k = (u >= 'a' && u <= 'z') ? Qt::Key(Qt::Key_A + (u - 'a'))
            : u < 0x80                           ? Qt::Key(c.toUpper().unicode())
                                                 : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, k, QString(c), Qt::NoModifier);
    }
}

QList<QPushButton*> pushButtons(QWidget* dialog)
{
    return dialog->findChildren<QPushButton*>();
}

// What a person ends a dialog with: a click on one of its buttons, Escape,
// Enter, or closing its window.
void endDialog(QDialog* dialog, QWidget* focus)
{
    const QList<QPushButton*> buttons = pushButtons(dialog);
    switch (pick(5)) {
    case 0:
        key(focus, Qt::Key_Escape);
        break;
    case 1:
        key(focus, Qt::Key_Return);
        break;
    case 2:
        dialog->close();
        break;
    default:
        if (!buttons.isEmpty())
            click(buttons.at(pick(int(buttons.size()))));
        break;
    }
}

void show(QDialog* dialog)
{
    dialog->show();
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
}

// The count the recursion dialog shows for the depth in its spin box, read
// off its status line; -1 when it says "too many".
qint64 shownCount(ZirkRecursionDialog* dialog)
{
    if (!dialog->okButton()->isEnabled())
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(\\d+)")).match(dialog->statusLabel()->text());
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

void enterDepth(ZirkRecursionDialog* dialog, int depth)
{
    QSpinBox* spin = dialog->spinBox();
    spin->setFocus();
    key(spin, Qt::Key_A, Qt::ControlModifier);
    typeText(spin, QString::number(depth));
}

// The deepest play whose estimate stays within budget objects, found by
// trying depths in the dialog (the estimate grows with the depth).
int deepestWithin(ZirkRecursionDialog* dialog, qint64 budget)
{
    QSpinBox* spin = dialog->spinBox();
    auto fits = [&](int depth) {
        spin->setValue(depth);
        const qint64 c = shownCount(dialog);
        return c >= 0 && c <= budget;
    };
    if (!fits(0))
        return -1;
    int lo = 0, hi = spin->maximum();
    if (fits(hi))
        return hi;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

int answerDepth(ZirkRecursionDialog* dialog)
{
    show(dialog);
    // Mostly small plays, now and then a large one: the soak must keep
    // moving, and every check undoes and redoes everything.
    const qint64 budget = oneIn(6) ? 2500 : 300;
    const int deepest = deepestWithin(dialog, budget);
    const int spinMax = dialog->spinBox()->maximum();
    int depth;
    if (deepest < 0 || oneIn(8))
        depth = pick(spinMax + 1); // anything at all: often "too many"
    else
        depth = oneIn(3) ? deepest : pick(deepest + 1);
    enterDepth(dialog, depth);
    const qint64 count = shownCount(dialog);
    trace(QStringLiteral("recursion depth %1: %2 objects (budget %3, deepest %4)")
              .arg(depth)
              .arg(count)
              .arg(budget)
              .arg(deepest));
    if (count < 0) {
        // OK is disabled on "too many": a click on it, or Enter, does nothing.
        click(dialog->okButton());
        key(dialog->spinBox(), Qt::Key_Return);
    } else if (count <= budget && !oneIn(10)) {
        if (oneIn(2))
            click(dialog->okButton());
        else
            key(dialog->spinBox(), Qt::Key_Return);
    }
    // Still open: more than the soak can afford, or a change of mind.
    if (dialog->isVisible())
        key(dialog->spinBox(), Qt::Key_Escape);
    if (dialog->isVisible())
        dialog->reject();
    trace(QStringLiteral("recursion dialog: %1").arg(dialog->result()));
    return dialog->result();
}

// The matrix size dialog, answered like the others.
bool answerMatrix(int* w, int* h, bool* fill)
{
    MatrixDialog dialog;
    show(&dialog);
    dialog.rowsBox()->setValue(1 + pick(4));
    dialog.columnsBox()->setValue(1 + pick(4));
    if (auto* box = dialog.findChild<QCheckBox*>(); box && oneIn(2))
        click(box);
    endDialog(&dialog, dialog.rowsBox());
    if (dialog.isVisible())
        dialog.reject();
    trace(QStringLiteral("matrix %1 x %2, fill %3: %4")
              .arg(dialog.height())
              .arg(dialog.width())
              .arg(dialog.fill())
              .arg(dialog.result()));
    if (dialog.result() != QDialog::Accepted)
        return false;
    *w = dialog.width();
    *h = dialog.height();
    *fill = dialog.fill();
    return true;
}

int answerLabel(ZirkLabelDialog* dialog)
{
    show(dialog);
    workFormulaEditor(dialog->editor(), dialog);
    endDialog(dialog, dialog->editor());
    if (dialog->isVisible())
        dialog->reject();
    trace(QStringLiteral("label dialog: %1, text %2").arg(dialog->result()).arg(dialog->editor()->text()));
    return dialog->result();
}

// Clicks, drags and keys on a view while the calculate editor is open: a
// click on a measurement or calculation puts a reference to it in.
void workViewUnderEditor(ZirkView* view)
{
    ZirkDocument* doc = view->document();
    if (!doc)
        return;
    QList<G_ref*> values;
    for (G_ref* ref : doc->allRefs)
        if (ref->type & G_VALUE)
            values << ref;
    for (int i = 0, n = pick(4); i < n; ++i) {
        QPoint at = somewhere(view);
        if (!values.isEmpty() && !oneIn(4))
            objectPosition(view, values.at(pick(int(values.size()))), &at);
        switch (pick(5)) {
        case 0: { // hovering shows what a click would insert
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            break;
        }
        case 1:
            QTest::keyClick(view, Qt::Key_Delete);
            break;
        case 2:
            QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
            break;
        default:
            QTest::mouseClick(view, oneIn(4) ? Qt::RightButton : Qt::LeftButton, someModifiers(), at);
            break;
        }
    }
}

void workCalculation(ZirkCalculateEditor* editor)
{
    show(editor);
    QList<ZirkView*> views;
    for (ZirkView* v : ZirkView::views())
        views << v;
    for (int round = 0, n = 1 + pick(3); round < n; ++round) {
        workFormulaEditor(editor->editor(), editor);
        if (!views.isEmpty() && oneIn(2)) {
            QPointer<ZirkView> v = views.at(pick(int(views.size())));
            if (v)
                workViewUnderEditor(v);
        }
    }
    trace(QStringLiteral("calculate editor: %1, ok %2")
              .arg(editor->editor()->text())
              .arg(editor->okButton()->isEnabled()));
    endDialog(editor, editor->editor());
    if (editor->isVisible())
        editor->reject();
}

int answerCalculation(ZirkCalculateEditor* editor, const std::function<int()>& run)
{
    if (!run) {
        workCalculation(editor);
        return static_cast<QDialog*>(editor)->result();
    }
    // The editor runs its own event loop until OK or Cancel: the typing
    // starts once that loop runs.
    QTimer::singleShot(0, editor, [editor] { workCalculation(editor); });
    return run();
}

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
    int exec(QDialog* dialog, const std::function<int()>& run) override
    {
        if (gMix >= 2) {
            if (auto* d = qobject_cast<ZirkRecursionDialog*>(dialog))
                return answerDepth(d);
            if (auto* d = qobject_cast<ZirkLabelDialog*>(dialog))
                return answerLabel(d);
            if (auto* d = qobject_cast<ZirkCalculateEditor*>(dialog))
                return answerCalculation(d, run);
        }
        return pick(2) ? QDialog::Accepted : QDialog::Rejected;
    }
};

} // namespace

ZirkAsker* randomAsker()
{
    static RandomAsker asker;
    return &asker;
}

void workFormulaEditor(KFormulaEdit* editor, QWidget* dialog)
{
    // The matrix size is asked by the editor itself.
    editor->core().matrixAsker = answerMatrix;
    editor->setFocus();
    static const QString typed =
        QStringLiteral("abcxyzABC0123456789+-*/^.,=()|[]{}#_ !'<>\u00e4\u00df\u03c0");
    static const Qt::Key moves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                    Qt::Key_Down, Qt::Key_Home,  Qt::Key_End};
    // Commands with Control: start, end, clipboard, undo and redo, Greek,
    // and the structures (scripts, fraction, root, matrix, over- and
    // underscript, the big operators, the arrow).
    static const Qt::Key commands[] = {Qt::Key_A,
                                       Qt::Key_E,
                                       Qt::Key_C,
                                       Qt::Key_X,
                                       Qt::Key_V,
                                       Qt::Key_Z,
                                       Qt::Key_R,
                                       Qt::Key_G,
                                       Qt::Key_Minus,
                                       Qt::Key_Underscore,
                                       Qt::Key_6,
                                       Qt::Key_AsciiCircum,
                                       Qt::Key_Slash,
                                       Qt::Key_2,
                                       Qt::Key_3,
                                       Qt::Key_BracketLeft,
                                       Qt::Key_BracketRight,
                                       Qt::Key_4,
                                       Qt::Key_5,
                                       Qt::Key_8,
                                       Qt::Key_Period};
    const QList<EditorButton*> buttons = dialog->findChildren<EditorButton*>();
    for (int i = 0, n = 1 + pick(24); i < n; ++i) {
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            QString text;
            for (int k = 0, m = 1 + pick(3); k < m; ++k)
                text += typed.at(pick(int(typed.size())));
            typeText(editor, text);
            break;
        }
        case 4:
            key(editor, moves[pick(int(std::size(moves)))], oneIn(3) ? Qt::ShiftModifier : Qt::NoModifier);
            break;
        case 5:
            key(editor, oneIn(2) ? Qt::Key_Backspace : Qt::Key_Delete);
            break;
        case 6:
            key(editor, commands[pick(int(std::size(commands)))],
                Qt::ControlModifier | (oneIn(4) ? Qt::ShiftModifier : Qt::NoModifier));
            break;
        case 7:
            if (!buttons.isEmpty())
                click(buttons.at(pick(int(buttons.size()))));
            break;
        case 8: { // the mouse puts the caret, dragging selects
            QPoint p = somewhere(editor);
            QTest::mousePress(editor, Qt::LeftButton, Qt::NoModifier, p);
            for (int k = 0, m = pick(3); k < m; ++k) {
                p += QPoint(pick(81) - 40, pick(21) - 10);
                QMouseEvent move(QEvent::MouseMove, p, editor->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(editor, &move);
            }
            QTest::mouseRelease(editor, Qt::LeftButton, Qt::NoModifier, p);
            break;
        }
        default: // the undo and redo of the editor itself, through its commands
            editor->insertChar(pick(5));
            break;
        }
    }
}

} // namespace soak
