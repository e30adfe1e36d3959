// One formula editor in a window, for looking at it and typing into it by
// hand or with a key-sending tool. After each change it prints the formula
// with its structural codes spelled out.
#include "formula/edit/kformulaedit.h"
#include "formula/formulachars.h"

#include <QApplication>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdio>

namespace {
// Builds a readable copy of a formula string. Each known structural code becomes a bracketed tag
// and the element separator becomes ";". Any other character is copied as it is.
QString spelled(const QString& formula)
{
    QString out;
    for (QChar ch : formula) {
        const ushort c = ch.unicode();
        switch (c) {
        case FRACTION:
            out += QStringLiteral("<frac>");
            break;
        case ROOT:
            out += QStringLiteral("<root>");
            break;
        case SUPERSCRIPT:
            out += QStringLiteral("<sup>");
            break;
        case SUBSCRIPT:
            out += QStringLiteral("<sub>");
            break;
        case LEFT_SUPERSCRIPT:
            out += QStringLiteral("<lsup>");
            break;
        case LEFT_SUBSCRIPT:
            out += QStringLiteral("<lsub>");
            break;
        case OVERSCRIPT:
            out += QStringLiteral("<over>");
            break;
        case UNDERSCRIPT:
            out += QStringLiteral("<under>");
            break;
        case MATRIX:
            out += QStringLiteral("<matrix>");
            break;
        case ELEMENT_SEPARATOR:
            out += QStringLiteral(";");
            break;
        default:
            // Other codes below 32 are written as their number, so a character with code 9 becomes
            // "<9>". Unnamed control codes stay visible and never reach the terminal raw.
            out += c < 32 ? QStringLiteral("<%1>").arg(c) : QString(ch);
        }
    }
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("formula editor"));
    auto* column = new QVBoxLayout(&window);
    auto* edit = new KFormulaEdit(&window);
    // Switched on before the connect below, whose printing runs off the editor's signal.
    edit->setSignalsEnabled(true);
    column->addWidget(edit);
    // qOverload selects the sizeHint that takes a QSize, which is the one that can be connected as
    // a signal. The lambda ignores the size and prints the whole formula and the cursor after each
    // change.
    QObject::connect(edit, qOverload<QSize>(&KFormulaEdit::sizeHint), [edit](QSize) {
        std::printf("%s | cursor %d\n", qPrintable(spelled(edit->formulaString())), edit->core().cursor());
        // Flushing each line lets a tool that reads stdout through a pipe see it at once; a pipe's
        // stdout is otherwise block-buffered.
        std::fflush(stdout);
    });
    window.resize(760, 360);
    window.show();
    // Focus goes to the editor so typed or sent keys reach it without a click.
    edit->setFocus();
    return app.exec();
}
