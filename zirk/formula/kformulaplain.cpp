// Conversion between the plain text users type and the formula string.
#include "formula/kformula.h"

using namespace formulachars;

// Scans from the bracket at index toward its partner, counting only brackets of the same kind: in
// "(a(b))" index 0 gives 5. Returns -1 out of range, on a character that is no bracket, or when
// unmatched.
int KFormula::findMatchingBracket(const QString& s, int index)
{
    if (index < 0 || index >= s.size())
        return -1;
    const QChar c = s.at(index);
    QChar open, close;
    bool forward;
    switch (c.unicode()) {
    case '{':
        open = QLatin1Char('{');
        close = QLatin1Char('}');
        forward = true;
        break;
    case '}':
        open = QLatin1Char('{');
        close = QLatin1Char('}');
        forward = false;
        break;
    case '(':
        open = QLatin1Char('(');
        close = QLatin1Char(')');
        forward = true;
        break;
    case ')':
        open = QLatin1Char('(');
        close = QLatin1Char(')');
        forward = false;
        break;
    case '[':
        open = QLatin1Char('[');
        close = QLatin1Char(']');
        forward = true;
        break;
    case ']':
        open = QLatin1Char('[');
        close = QLatin1Char(']');
        forward = false;
        break;
    default:
        return -1;
    }
    int depth = 0;
    if (forward) {
        for (int i = index; i < s.size(); ++i) {
            if (s.at(i) == open)
                ++depth;
            else if (s.at(i) == close && --depth == 0)
                return i;
        }
    } else {
        for (int i = index; i >= 0; --i) {
            if (s.at(i) == close)
                ++depth;
            else if (s.at(i) == open && --depth == 0)
                return i;
        }
    }
    return -1;
}

QString KFormula::plainToFormula(const QString& text)
{
    QString s = text;
    const QChar open{ushort(GROUP_OPEN)}, close{ushort(GROUP_CLOSE)};

    // Function-like notations: the matching ")" closes the new group.
    auto functions = [&](const QString& word, const QString& replacement) {
        // Rewrites each case-insensitive occurrence of word whose preceding character is no
        // letter, so "xsqrt(" is left alone; the matching ")" becomes a group close before the
        // replace, while its position still holds.
        int from = 0;
        for (;;) {
            const int i = int(s.indexOf(word, from, Qt::CaseInsensitive));
            if (i < 0)
                break;
            if (i > 0 && s.at(i - 1).isLetter()) {
                from = i + 1;
                continue;
            }
            const int paren = i + int(word.size()) - 1;
            const int match = findMatchingBracket(s, paren);
            if (match >= 0)
                s[match] = close;
            s.replace(i, word.size(), replacement);
            from = i + int(replacement.size());
        }
    };
    functions(QStringLiteral("abs("), QStringLiteral("{}|{"));
    // The empty group before the root code is the index, which evaluation reads as 2.
    functions(QStringLiteral("sqrt("), QStringLiteral("{}") + QChar(ushort(ROOT)) + open);

    // Each "[" becomes "{}[{" with its matching "]" closing the group; from skips the four new
    // characters.
    for (int from = 0;;) {
        const int i = int(s.indexOf(QLatin1Char('['), from));
        if (i < 0)
            break;
        const int match = findMatchingBracket(s, i);
        if (match >= 0)
            s[match] = close;
        s.replace(i, 1, QStringLiteral("{}[{"));
        from = i + 4;
    }

    // Only fractions with both sides in parentheses become FRACTION: "(a+1)/(b)" turns into
    // grouped numerator, FRACTION, grouped denominator, while the "/" in "a/b" stays.
    for (int from = 0;;) {
        const int i = int(s.indexOf(QLatin1String(")/("), from));
        if (i < 0)
            break;
        // The ")" at i is searched backward for the numerator's "(", the "(" at i + 2 forward for
        // the denominator's ")".
        const int numOpen = findMatchingBracket(s, i);
        const int denClose = findMatchingBracket(s, i + 2);
        if (numOpen < 0 || denClose < 0) {
            from = i + 1;
            continue;
        }
        s[numOpen] = open;
        s[i] = close;
        s[i + 1] = QChar(ushort(FRACTION));
        s[i + 2] = open;
        s[denClose] = close;
        from = i + 3;
    }

    // Only scripts in parentheses are converted: "x^(2)" becomes SUPERSCRIPT and a group, while
    // "x^2" keeps its "^". Fractions run first, so their parentheses are already gone.
    auto scripts = [&](QLatin1Char mark, ushort code) {
        for (int i = 0; i + 1 < s.size(); ++i) {
            if (s.at(i) != mark || s.at(i + 1) != QLatin1Char('('))
                continue;
            const int match = findMatchingBracket(s, i + 1);
            if (match >= 0)
                s[match] = close;
            s[i] = QChar(code);
            s[i + 1] = open;
        }
    };
    scripts(QLatin1Char('^'), SUPERSCRIPT);
    scripts(QLatin1Char('_'), SUBSCRIPT);

    // Each parenthesis left over becomes a parenthesis operator with an empty left operand and its
    // contents as a group, which evaluation returns unchanged.
    QString out;
    out.reserve(s.size() + 16);
    for (const QChar c : std::as_const(s)) {
        if (c == QLatin1Char('('))
            out += QStringLiteral("{}({");
        else if (c == QLatin1Char(')'))
            out += close;
        else
            out += c;
    }
    return out;
}

QString KFormula::formulaToPlain(const QString& formula)
{
    if (formula.isEmpty())
        return QString();
    QString s = formula;
    for (QChar& c : s) {
        if (c.unicode() == HIDDEN_OPEN)
            c = QChar(ushort(GROUP_OPEN));
        else if (c.unicode() == HIDDEN_CLOSE)
            c = QChar(ushort(GROUP_CLOSE));
    }
    // A root with the empty index "{}" before it becomes "sqrt", and i += 1 lands on its last
    // letter; any other root loses its sign, leaving index and radicand side by side.
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i).unicode() != ROOT)
            continue;
        if (i >= 2 && s.at(i - 2) == QLatin1Char('{') && s.at(i - 1) == QLatin1Char('}')) {
            s.replace(i - 2, 3, QStringLiteral("sqrt"));
            i += 1;
        } else {
            s.remove(i, 1);
            --i;
        }
    }
    // Undoes the "[" rewrite: the group opened at i + 3 ends in "]".
    for (int from = 0;;) {
        const int i = int(s.indexOf(QLatin1String("{}[{"), from));
        if (i < 0)
            break;
        const int match = findMatchingBracket(s, i + 3);
        if (match >= 0)
            s[match] = QLatin1Char(']');
        s.replace(i, 4, QStringLiteral("["));
        from = i + 1;
    }
    // The parenthesis operator goes together with its empty left operand, and "{}|" reads as
    // "abs".
    s.remove(QStringLiteral("{}("));
    s.replace(QStringLiteral("{}|"), QStringLiteral("abs"));
    // Scripts, fractions and group braces go back to their typed forms.
    for (QChar& c : s) {
        switch (c.unicode()) {
        case SUPERSCRIPT:
            c = QLatin1Char('^');
            break;
        case SUBSCRIPT:
            c = QLatin1Char('_');
            break;
        case FRACTION:
            c = QLatin1Char('/');
            break;
        case GROUP_OPEN:
            c = QLatin1Char('(');
            break;
        case GROUP_CLOSE:
            c = QLatin1Char(')');
            break;
        default:
            break;
        }
    }
    return s;
}
