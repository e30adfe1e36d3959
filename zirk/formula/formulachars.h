// Character codes of the formula string. They are stored verbatim in sketch
// and construction files, so none of these numbers may ever change.
#ifndef ZIRK_FORMULA_FORMULACHARS_H
#define ZIRK_FORMULA_FORMULACHARS_H

#include <QChar>
#include <QString>

enum FormulaChar : ushort {
    GROUP_OPEN = 123,
    GROUP_CLOSE = 125,
    HIDDEN_OPEN = 129,
    HIDDEN_CLOSE = 130,
    PLUS = 43,
    MINUS = 45,
    TIMES = 42,
    SLASH = 47,
    EQUALS = 61,
    LESS = 60,
    GREATER = 62,
    PAREN = 40,
    ABSOLUTE = 124,
    BRACKET = 91,
    TEXT_BOX = 116,
    LEFT_SUBSCRIPT = 1037,
    ELEMENT_SEPARATOR = 1038,
    JUXTAPOSE = 1035,
    OVERSCRIPT = 1041,
    LEFT_SUPERSCRIPT = 1054,
    ROOT = 1064,
    FRACTION = 1092,
    UNDERSCRIPT = 1093,
    SUPERSCRIPT = 1094,
    SUBSCRIPT = 1095,
    CURSOR_MARK = 1099,
    MATRIX = 1109,
    SYMBOL_BOX = 1115,
    REFERENCE_BASE = 19000,
    INTEGRAL_SIGN = 20000,
    SUM_SIGN = 20001,
    PRODUCT_SIGN = 20002,
    ARROW_SIGN = 20003,
    SYMBOL_BASE = 20000
};

// Highest reference index a single character can carry.
constexpr int MAX_REFERENCE_INDEX = 999;

namespace formulachars {

// Character classes; membership is all that matters.
extern const QString allSpecials;
extern const QString textOperators;
extern const QString bracketOperators;
extern const QString scriptOperators;
extern const QString bigOperators;
extern const QString calculatorOperators;

// Fast membership tests used by the parser and the layout.
bool isSpecial(ushort c);
bool isTextOperator(ushort c);
bool isBracketOperator(ushort c);
bool isScriptOperator(ushort c);
bool isBigOperator(ushort c);
bool isCalculatorOperator(ushort c);

// Greek letters and signs are typed as letters of the classic symbol font
// encoding (SYMBOL_BASE + c); the matching Unicode character of c, or c
// itself when it has none.
QChar symbolToUnicode(ushort c);

inline bool isReference(int c)
{
    return c >= REFERENCE_BASE && c <= REFERENCE_BASE + MAX_REFERENCE_INDEX;
}
inline bool isSymbol(int c)
{
    return c >= SYMBOL_BASE;
}

// The character that shows reference index i; 0 when i cannot be written.
inline QChar referenceChar(int i)
{
    return (i >= 0 && i <= MAX_REFERENCE_INDEX) ? QChar(ushort(REFERENCE_BASE + i)) : QChar(ushort(0));
}

} // namespace formulachars

#endif
