/*
 * Builds the row of tool buttons shown above a formula editor. EditorButton stores one int and
 * re-emits each click as valueClicked with that int, so a single editor slot can serve every
 * button. The toolbar makes one button per entry of a static table, with a 22-pixel icon drawn at
 * run time by picture(). It connects each button to the editor's insertChar, except the entry with
 * value -1, which becomes a checkable Greek switch linked both ways with the editor. Kind selects
 * the label table or the calculation table, and with a null editor the buttons are created but
 * left unconnected.
 */
#include "formula/edit/editortoolbar.h"

#include "formula/edit/kformulaedit.h"
#include "formula/formulachars.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

EditorButton::EditorButton(const QIcon& icon, const QString& toolTip, int value, QWidget* parent)
    : QToolButton(parent), mValue(value)
{
    setIcon(icon);
    setToolTip(toolTip);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus); // the editor keeps the keyboard
    // Clicks go through gotClick so that the stored value can travel with the signal.
    connect(this, &QToolButton::clicked, this, &EditorButton::gotClick);
}

void EditorButton::gotClick()
{
    // Sends the value given at construction, for example FRACTION for the fraction button or 0..4
    // for the command buttons.
    emit valueClicked(mValue);
}

namespace {

// Small drawn pictures, so that no image files are needed.
QIcon picture(int which)
{
    // Draws on a transparent 22 by 22 pixmap; any number the switch does not handle falls to
    // default and gives a blank icon.
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    QFont f = p.font();
    f.setPixelSize(12);
    p.setFont(f);
    switch (which) {
    case 0: // scissors
        p.drawEllipse(QRectF(3, 13, 6, 6));
        p.drawEllipse(QRectF(13, 13, 6, 6));
        p.drawLine(QPointF(7, 13), QPointF(15, 2));
        p.drawLine(QPointF(15, 13), QPointF(7, 2));
        break;
    case 1: // two sheets
        p.drawRect(QRectF(3, 3, 10, 12));
        p.fillRect(QRectF(8, 7, 10, 12), Qt::white);
        p.drawRect(QRectF(8, 7, 10, 12));
        break;
    case 2: // a clipboard with a sheet
        p.drawRect(QRectF(3, 4, 13, 15));
        p.fillRect(QRectF(8, 8, 10, 12), Qt::white);
        p.drawRect(QRectF(8, 8, 10, 12));
        p.drawRect(QRectF(7, 2, 5, 3));
        break;
    case 3:   // arrow turning back
    case 4: { // arrow turning forward
        // The two arrows are mirror images: each x coordinate of one equals 22 minus the other's
        // (4 and 18, 12 and 10, 17 and 5), so they reflect about x = 11.
        const bool back = which == 3;
        QPainterPath path;
        path.moveTo(back ? 18 : 4, 17);
        path.cubicTo(back ? 18 : 4, 6, back ? 10 : 12, 5, back ? 5 : 17, 9);
        p.drawPath(path);
        const QPointF tip(back ? 5 : 17, 9);
        p.drawLine(tip, tip + QPointF(back ? 5 : -5, -3));
        p.drawLine(tip, tip + QPointF(back ? 4 : -4, 4));
        break;
    }
    case 5: // power
        p.drawText(QRectF(1, 6, 12, 14), Qt::AlignCenter, QStringLiteral("x"));
        f.setPixelSize(9);
        p.setFont(f);
        p.drawText(QRectF(11, 0, 10, 10), Qt::AlignCenter, QStringLiteral("y"));
        break;
    case 6: // parentheses
        // Arc angles are in sixteenths of a degree: the left bow starts at 100 degrees and the
        // right at -80, and each spans 160 degrees, so the two open towards each other.
        p.drawArc(QRectF(3, 2, 8, 18), 100 * 16, 160 * 16);
        p.drawArc(QRectF(11, 2, 8, 18), -80 * 16, 160 * 16);
        break;
    case 7: // bars
        p.drawLine(QPointF(5, 3), QPointF(5, 19));
        p.drawLine(QPointF(17, 3), QPointF(17, 19));
        p.drawText(QRectF(5, 3, 12, 16), Qt::AlignCenter, QStringLiteral("x"));
        break;
    case 8: // fraction
        p.drawText(QRectF(5, 0, 12, 10), Qt::AlignCenter, QStringLiteral("a"));
        p.drawLine(QPointF(4, 11), QPointF(18, 11));
        p.drawText(QRectF(5, 12, 12, 10), Qt::AlignCenter, QStringLiteral("b"));
        break;
    case 9: { // root
        QPolygonF sign;
        sign << QPointF(2, 12) << QPointF(5, 11) << QPointF(8, 19) << QPointF(12, 3) << QPointF(20, 3);
        p.drawPolyline(sign);
        break;
    }
    case 10: // subscript
        p.drawText(QRectF(1, 1, 12, 14), Qt::AlignCenter, QStringLiteral("x"));
        f.setPixelSize(9);
        p.setFont(f);
        p.drawText(QRectF(11, 11, 10, 10), Qt::AlignCenter, QStringLiteral("i"));
        break;
    case 11: // Greek
        // The letter is drawn at 16 pixels, larger than the 12 used elsewhere, so it fills most of
        // the icon.
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 22, 22), Qt::AlignCenter, QString(QChar(0x3B1)));
        break;
    default:
        break;
    }
    return QIcon(pm);
}

} // namespace

EditorToolBar::EditorToolBar(KFormulaEdit* editor, QWidget* parent, Kind kind) : QWidget(parent)
{
    // Leaves room for the 22-pixel icons plus the 2-pixel margins and the button frames.
    setMinimumHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    struct Entry
    {
        const char* context;
        const char* tip;
        int value;
        int picture;
    };
    // A value of -1 marks the Greek switch, which inserts nothing.
    static const Entry calculation[] = {
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Cut (Ctrl + X)"), 0, 0},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Copy (Ctrl + C)"), 1, 1},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Paste (Ctrl + V)"), 2, 2},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Undo (Ctrl + Z)"), 3, 3},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Redo (Ctrl + R)"), 4, 4},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Power (Ctrl + 6)"), SUPERSCRIPT, 5},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Parentheses (()"), PAREN, 6},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Absolute value (|)"), ABSOLUTE, 7},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Fraction (Ctrl + /)"), FRACTION, 8},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Root (Ctrl + 2)"), ROOT, 9},
    };
    // Differs from the calculation table in the three middle entries: subscript, superscript and
    // the Greek switch (value -1) replace power, parentheses and absolute value. Superscript
    // reuses the power picture 5. The context field has to match the context given to
    // QT_TRANSLATE_NOOP, because translate() looks the text up under that pair.
    static const Entry label[] = {
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Cut (Ctrl + X)"), 0, 0},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Copy (Ctrl + C)"), 1, 1},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Paste (Ctrl + V)"), 2, 2},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Undo (Ctrl + Z)"), 3, 3},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Redo (Ctrl + R)"), 4, 4},
        {"ZirkLabelDialog", QT_TRANSLATE_NOOP("ZirkLabelDialog", "Subscript (Ctrl + -)"), SUBSCRIPT, 10},
        {"ZirkLabelDialog", QT_TRANSLATE_NOOP("ZirkLabelDialog", "Superscript (Ctrl + 6)"), SUPERSCRIPT, 5},
        {"ZirkLabelDialog", QT_TRANSLATE_NOOP("ZirkLabelDialog", "Greek letters on or off (Ctrl + G)"), -1,
         11},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Fraction (Ctrl + /)"), FRACTION, 8},
        {"ZirkCalculateEditor", QT_TRANSLATE_NOOP("ZirkCalculateEditor", "Root (Ctrl + 2)"), ROOT, 9},
    };
    int i = 0;
    // Both tables have the type const Entry[10]; only then does the conditional yield an array
    // that range-for can walk. A length difference would decay the result to a pointer and stop
    // this line from compiling.
    for (const Entry& e : kind == Label ? label : calculation) {
        auto* b = new EditorButton(picture(e.picture), QCoreApplication::translate(e.context, e.tip), e.value,
                                   this);
        row->addWidget(b);
        mButtons.append(b);
        // Only the label table holds a negative value, so mGreek stays null on a calculation bar.
        if (e.value < 0) {
            mGreek = b;
            b->setCheckable(true);
            if (editor) {
                // The check state starts from the editor core's current Greek mode.
                b->setChecked(editor->core().greek());
                connect(b, &EditorButton::valueClicked, editor, &KFormulaEdit::toggleGreek);
                // Ctrl+G in the editor moves the button along.
                connect(editor, &KFormulaEdit::greekChanged, b, &QToolButton::setChecked);
            }
        } else if (editor) {
            // Each value from 0 to 4 reaches insertChar just like a structure code; the editor
            // treats those five values as cut, copy, paste, undo and redo.
            connect(b, &EditorButton::valueClicked, editor, &KFormulaEdit::insertChar);
        }
        // After the third button (paste) and the fifth (redo), a gap separates the clipboard,
        // history and structure groups.
        if (i == 2 || i == 4)
            row->addSpacing(5);
        ++i;
    }
    // The stretch holds the buttons at the left edge when the bar is wider than they are.
    row->addStretch();
}
