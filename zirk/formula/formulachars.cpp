#include "formula/formulachars.h"

namespace formulachars {

namespace {
QString chars(std::initializer_list<ushort> codes)
{
    QString s;
    for (ushort c : codes)
        s.append(QChar(c));
    return s;
}
} // namespace

const QString allSpecials = chars({GROUP_OPEN, GROUP_CLOSE, PLUS, MINUS, TIMES, FRACTION, SUPERSCRIPT, ROOT, ABSOLUTE,
                                   BRACKET, SUBSCRIPT, LEFT_SUBSCRIPT, LEFT_SUPERSCRIPT, PAREN, EQUALS, GREATER, LESS,
                                   JUXTAPOSE, SLASH, OVERSCRIPT, UNDERSCRIPT, MATRIX, ELEMENT_SEPARATOR});
const QString textOperators = chars({PLUS, MINUS, TIMES, EQUALS, GREATER, LESS, SLASH});
const QString bracketOperators = chars({ABSOLUTE, PAREN, BRACKET});
const QString scriptOperators =
    chars({SUPERSCRIPT, SUBSCRIPT, LEFT_SUBSCRIPT, LEFT_SUPERSCRIPT, OVERSCRIPT, UNDERSCRIPT});
const QString bigOperators = chars({INTEGRAL_SIGN, SUM_SIGN, PRODUCT_SIGN});
const QString calculatorOperators = chars({PLUS, MINUS, TIMES, FRACTION, SLASH, SUPERSCRIPT, PAREN, ABSOLUTE, ROOT});

bool isSpecial(ushort c)
{
    switch (c) {
    case GROUP_OPEN: case GROUP_CLOSE: case PLUS: case MINUS: case TIMES: case FRACTION: case SUPERSCRIPT:
    case ROOT: case ABSOLUTE: case BRACKET: case SUBSCRIPT: case LEFT_SUBSCRIPT: case LEFT_SUPERSCRIPT:
    case PAREN: case EQUALS: case GREATER: case LESS: case JUXTAPOSE: case SLASH: case OVERSCRIPT:
    case UNDERSCRIPT: case MATRIX: case ELEMENT_SEPARATOR:
        return true;
    default:
        return false;
    }
}

bool isTextOperator(ushort c)
{
    return c == PLUS || c == MINUS || c == TIMES || c == EQUALS || c == GREATER || c == LESS || c == SLASH;
}

bool isBracketOperator(ushort c) { return c == ABSOLUTE || c == PAREN || c == BRACKET; }

bool isScriptOperator(ushort c)
{
    return c == SUPERSCRIPT || c == SUBSCRIPT || c == LEFT_SUBSCRIPT || c == LEFT_SUPERSCRIPT || c == OVERSCRIPT ||
           c == UNDERSCRIPT;
}

bool isBigOperator(ushort c) { return c == INTEGRAL_SIGN || c == SUM_SIGN || c == PRODUCT_SIGN; }

bool isCalculatorOperator(ushort c)
{
    return c == PLUS || c == MINUS || c == TIMES || c == FRACTION || c == SLASH || c == SUPERSCRIPT || c == PAREN ||
           c == ABSOLUTE || c == ROOT;
}

} // namespace formulachars
