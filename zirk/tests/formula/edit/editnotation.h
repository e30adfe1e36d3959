// Readable spellings of editor states for the tables of the editor tests.
//   ÷ FRACTION  √ ROOT  ↑ SUPERSCRIPT  ↓ SUBSCRIPT  ⇑ OVERSCRIPT  ⇓ UNDERSCRIPT
//   ◸ LEFT_SUPERSCRIPT  ◺ LEFT_SUBSCRIPT  ▦ MATRIX  § ELEMENT_SEPARATOR
//   ⟨ ⟩ HIDDEN_OPEN, HIDDEN_CLOSE  ∫ ∑ ∏ → the four shapes
//   @d reference d (one digit)  $c symbol character c
//   ¹ ² ³ ⁴ the characters 1..4 (matrix width and height)
//   ‸ the cursor  ⟦ ⟧ the selection (without ‸ the cursor is at ⟧)
#ifndef ZIRK_TESTS_FORMULA_EDIT_EDITNOTATION_H
#define ZIRK_TESTS_FORMULA_EDIT_EDITNOTATION_H

#include "formula/edit/formulaeditcore.h"
#include "formula/formulachars.h"

#include <QString>

#include <ostream>

namespace editnotation {

struct Code
{
    char16_t readable;
    ushort code;
};

inline const Code codes[] = {
    {u'÷', FRACTION},
    {u'√', ROOT},
    {u'↑', SUPERSCRIPT},
    {u'↓', SUBSCRIPT},
    {u'⇑', OVERSCRIPT},
    {u'⇓', UNDERSCRIPT},
    {u'◸', LEFT_SUPERSCRIPT},
    {u'◺', LEFT_SUBSCRIPT},
    {u'▦', MATRIX},
    {u'§', ELEMENT_SEPARATOR},
    {u'⟨', HIDDEN_OPEN},
    {u'⟩', HIDDEN_CLOSE},
    {u'∫', INTEGRAL_SIGN},
    {u'∑', SUM_SIGN},
    {u'∏', PRODUCT_SIGN},
    {u'→', ARROW_SIGN},
    {u'¹', 1},
    {u'²', 2},
    {u'³', 3},
    {u'⁴', 4},
};

// Formula notation of a readable text without cursor marks.
inline QString F(const QString& readable)
{
    QString out;
    for (int i = 0; i < readable.size(); ++i) {
        const char16_t c = readable.at(i).unicode();
        if (c == u'@' && i + 1 < readable.size()) {
            out += QChar(ushort(REFERENCE_BASE + (readable.at(++i).unicode() - '0')));
            continue;
        }
        if (c == u'$' && i + 1 < readable.size()) {
            out += QChar(ushort(SYMBOL_BASE + readable.at(++i).unicode()));
            continue;
        }
        bool mapped = false;
        for (const Code& k : codes)
            if (k.readable == c) {
                out += QChar(k.code);
                mapped = true;
                break;
            }
        if (!mapped)
            out += QChar(c);
    }
    return out;
}

inline QString readable(const QString& formula)
{
    QString out;
    for (QChar ch : formula) {
        const ushort c = ch.unicode();
        if (formulachars::isReference(c)) {
            out += QLatin1Char('@') + QString::number(c - REFERENCE_BASE);
            continue;
        }
        bool mapped = false;
        for (const Code& k : codes)
            if (k.code == c) {
                out += QChar(k.readable);
                mapped = true;
                break;
            }
        if (!mapped && c >= SYMBOL_BASE + 32) {
            out += QLatin1Char('$') + QChar(ushort(c - SYMBOL_BASE));
            mapped = true;
        }
        if (!mapped)
            out += ch;
    }
    return out;
}

// Puts the core into the state a readable text with marks describes.
inline void load(FormulaEditCore& core, const QString& state)
{
    QString plain;
    int cursor = -1, open = -1, close = -1;
    for (int i = 0; i < state.size(); ++i) {
        const QChar ch = state.at(i);
        if (ch == u'‸')
            cursor = int(F(plain).size());
        else if (ch == u'⟦')
            open = int(F(plain).size());
        else if (ch == u'⟧')
            close = int(F(plain).size());
        else
            plain += ch;
    }
    const QString formula = F(plain);
    core.setText(formula);
    if (open >= 0) {
        const int to = cursor >= 0 ? cursor : close;
        const int anchor = to == open ? close : open;
        core.setCursor(anchor, false);
        core.setCursor(to, true);
    } else {
        core.setCursor(cursor >= 0 ? cursor : int(formula.size()), false);
    }
}

// The state as readable text with marks.
inline QString show(const FormulaEditCore& core)
{
    const QString& t = core.text();
    QString out;
    for (int p = 0; p <= t.size(); ++p) {
        const bool sel = core.hasSelection();
        if (sel && p == core.selectionStart())
            out += u'⟦';
        if (p == core.cursor())
            out += u'‸';
        if (sel && p == core.selectionEnd())
            out += u'⟧';
        if (p < t.size())
            out += readable(t.mid(p, 1));
    }
    return out;
}

} // namespace editnotation

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

#endif
