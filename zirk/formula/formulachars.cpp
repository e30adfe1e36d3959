/*
 * Defines each formula character class twice: as a string built from its codes and as a switch or
 * comparison test. Each string holds exactly the codes its matching test accepts, so a code added
 * to a class needs both edits. symbolToUnicode maps a symbol-font letter to its Unicode character
 * by table lookup.
 */
#include "formula/formulachars.h"

namespace formulachars {

namespace {
// Appends one QChar per code, in the order given; order does not matter, since only membership is
// used.
QString chars(std::initializer_list<ushort> codes)
{
    QString s;
    for (ushort c : codes)
        s.append(QChar(c));
    return s;
}
} // namespace

const QString allSpecials =
    chars({GROUP_OPEN, GROUP_CLOSE,      PLUS,    MINUS,     TIMES,          FRACTION,         SUPERSCRIPT,
           ROOT,       ABSOLUTE,         BRACKET, SUBSCRIPT, LEFT_SUBSCRIPT, LEFT_SUPERSCRIPT, PAREN,
           EQUALS,     GREATER,          LESS,    JUXTAPOSE, SLASH,          OVERSCRIPT,       UNDERSCRIPT,
           MATRIX,     ELEMENT_SEPARATOR});
const QString textOperators = chars({PLUS, MINUS, TIMES, EQUALS, GREATER, LESS, SLASH});
const QString bracketOperators = chars({ABSOLUTE, PAREN, BRACKET});
const QString scriptOperators =
    chars({SUPERSCRIPT, SUBSCRIPT, LEFT_SUBSCRIPT, LEFT_SUPERSCRIPT, OVERSCRIPT, UNDERSCRIPT});
const QString bigOperators = chars({INTEGRAL_SIGN, SUM_SIGN, PRODUCT_SIGN});
const QString calculatorOperators =
    chars({PLUS, MINUS, TIMES, FRACTION, SLASH, SUPERSCRIPT, PAREN, ABSOLUTE, ROOT});

QChar symbolToUnicode(ushort c)
{
    // Both tables are indexed by the letter's offset from 'A' or 'a', so 'C' reads upper[2]. Each
    // table must keep 26 entries in alphabet order.
    static const ushort upper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                     0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                     0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
    static const ushort lower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                     0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                     0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
    if (c >= 'A' && c <= 'Z')
        return QChar(upper[c - 'A']);
    if (c >= 'a' && c <= 'z')
        return QChar(lower[c - 'a']);
    // Digits, punctuation and any code outside the two letter ranges come back unchanged.
    return QChar(c);
}

bool isSpecial(ushort c)
{
    // HIDDEN_OPEN, HIDDEN_CLOSE, TEXT_BOX, CURSOR_MARK, SYMBOL_BOX and the sign codes are not
    // special here.
    switch (c) {
    case GROUP_OPEN:
    case GROUP_CLOSE:
    case PLUS:
    case MINUS:
    case TIMES:
    case FRACTION:
    case SUPERSCRIPT:
    case ROOT:
    case ABSOLUTE:
    case BRACKET:
    case SUBSCRIPT:
    case LEFT_SUBSCRIPT:
    case LEFT_SUPERSCRIPT:
    case PAREN:
    case EQUALS:
    case GREATER:
    case LESS:
    case JUXTAPOSE:
    case SLASH:
    case OVERSCRIPT:
    case UNDERSCRIPT:
    case MATRIX:
    case ELEMENT_SEPARATOR:
        return true;
    default:
        return false;
    }
}

bool isTextOperator(ushort c)
{
    return c == PLUS || c == MINUS || c == TIMES || c == EQUALS || c == GREATER || c == LESS || c == SLASH;
}

bool isBracketOperator(ushort c)
{
    return c == ABSOLUTE || c == PAREN || c == BRACKET;
}

bool isScriptOperator(ushort c)
{
    return c == SUPERSCRIPT || c == SUBSCRIPT || c == LEFT_SUBSCRIPT || c == LEFT_SUPERSCRIPT
        || c == OVERSCRIPT || c == UNDERSCRIPT;
}

bool isBigOperator(ushort c)
{
    return c == INTEGRAL_SIGN || c == SUM_SIGN || c == PRODUCT_SIGN;
}

// Unlike the text operators, this class includes FRACTION, SUPERSCRIPT, PAREN, ABSOLUTE and ROOT,
// but not EQUALS, LESS or GREATER.
bool isCalculatorOperator(ushort c)
{
    return c == PLUS || c == MINUS || c == TIMES || c == FRACTION || c == SLASH || c == SUPERSCRIPT
        || c == PAREN || c == ABSOLUTE || c == ROOT;
}

} // namespace formulachars
