// A formula as a reader sees it, in one line of ordinary text: for status
// texts and sentences, where the typeset formula cannot be drawn.
#include "formula/kformula.h"
#include "formula/matrixbox.h"

#include <QHash>
#include <QStringList>

using namespace formulachars;

namespace {

// Maps characters to their lowered forms. The table is built once, on the first call, and every
// later call shares it. Digits map in order from one base, so '7' goes to that base plus 7.
const QHash<QChar, QChar>& subscripts()
{
    static const QHash<QChar, QChar> map = [] {
        QHash<QChar, QChar> m;
        for (int d = 0; d < 10; ++d)
            m.insert(QChar('0' + d), QChar(0x2080 + d));
        const struct
        {
            ushort from, to;
        } pairs[] = {
            {'+', 0x208A},   {'-', 0x208B},   {0x2212, 0x208B}, {'=', 0x208C},   {'(', 0x208D},
            {')', 0x208E},   {'a', 0x2090},   {'e', 0x2091},    {'o', 0x2092},   {'x', 0x2093},
            {'h', 0x2095},   {'k', 0x2096},   {'l', 0x2097},    {'m', 0x2098},   {'n', 0x2099},
            {'p', 0x209A},   {'s', 0x209B},   {'t', 0x209C},    {'i', 0x1D62},   {'r', 0x1D63},
            {'u', 0x1D64},   {'v', 0x1D65},   {'j', 0x2C7C},    {0x3B2, 0x1D66}, {0x3B3, 0x1D67},
            {0x3C1, 0x1D68}, {0x3C6, 0x1D69}, {0x3C7, 0x1D6A},
        };
        for (const auto& p : pairs)
            m.insert(QChar(p.from), QChar(p.to));
        return m;
    }();
    return map;
}

// Raised forms use the same scheme. The digits' raised forms are not consecutive, so they are
// taken from a table indexed by the digit.
const QHash<QChar, QChar>& superscripts()
{
    static const QHash<QChar, QChar> map = [] {
        QHash<QChar, QChar> m;
        const ushort digits[10] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074,
                                   0x2075, 0x2076, 0x2077, 0x2078, 0x2079};
        for (int d = 0; d < 10; ++d)
            m.insert(QChar('0' + d), QChar(digits[d]));
        // Lower case: every letter but q has a modifier letter.
        const ushort lower[26] = {0x1D43, 0x1D47, 0x1D9C, 0x1D48, 0x1D49, 0x1DA0, 0x1D4D, 0x02B0, 0x2071,
                                  0x02B2, 0x1D4F, 0x02E1, 0x1D50, 0x207F, 0x1D52, 0x1D56, 0,      0x02B3,
                                  0x02E2, 0x1D57, 0x1D58, 0x1D5B, 0x02B7, 0x02E3, 0x02B8, 0x1DBB};
        for (int i = 0; i < 26; ++i) {
            // A zero entry marks a letter with no raised form; it is never inserted, so looking
            // that letter up fails.
            if (lower[i])
                m.insert(QChar('a' + i), QChar(lower[i]));
        }
        const struct
        {
            ushort from, to;
        } pairs[] = {
            {'+', 0x207A},   {'-', 0x207B},   {0x2212, 0x207B}, {'=', 0x207C},   {'(', 0x207D},
            {')', 0x207E},   {'A', 0x1D2C},   {'B', 0x1D2E},    {'D', 0x1D30},   {'E', 0x1D31},
            {'G', 0x1D33},   {'H', 0x1D34},   {'I', 0x1D35},    {'J', 0x1D36},   {'K', 0x1D37},
            {'L', 0x1D38},   {'M', 0x1D39},   {'N', 0x1D3A},    {'O', 0x1D3C},   {'P', 0x1D3E},
            {'R', 0x1D3F},   {'T', 0x1D40},   {'U', 0x1D41},    {'V', 0x2C7D},   {'W', 0x1D42},
            {0x3B1, 0x1D45}, {0x3B2, 0x1D5D}, {0x3B3, 0x1D5E},  {0x3B4, 0x1D5F}, {0x3B5, 0x1D4B},
            {0x3B8, 0x1DBF}, {0x3C6, 0x1D60}, {0x3C7, 0x1D61},
        };
        for (const auto& p : pairs)
            m.insert(QChar(p.from), QChar(p.to));
        return m;
    }();
    return map;
}

// text in raised or lowered characters; false when one has no such form.
bool scriptForm(const QString& text, bool raised, QString* out)
{
    const QHash<QChar, QChar>& map = raised ? superscripts() : subscripts();
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        const auto it = map.constFind(c);
        // All or nothing: one unmapped character makes the whole text fall back, so a script never
        // comes out half raised. out is written only on success.
        if (it == map.constEnd())
            return false;
        s += *it;
    }
    *out = s;
    return true;
}

bool isSum(const box* b)
{
    // True for a box whose type code, read as a character, is in textOperators. Codes of 128 and
    // up never count, and neither does null.
    return b && b->type < 128 && textOperators.contains(QChar(ushort(b->type)));
}

// Walks a box tree depth first and writes each node in one-line notation, recursing through read
// so that every level is counted against the depth limit.
class Reader
{
public:
    explicit Reader(const std::function<QString(int)>& reference) : reference(reference) { }

    QString read(const box* b)
    {
        // Null boxes and boxes nested deeper than KFormula::MAX_DEPTH read as empty, which bounds
        // the recursion on very deep trees.
        if (!b || ++depth > KFormula::MAX_DEPTH) {
            --depth;
            return QString();
        }
        QString s = readBox(b);
        --depth;
        return s;
    }

private:
    // Parentheses around an operand that holds an operator, as one would
    // write it on one line.
    QString operand(const box* b)
    {
        const QString s = read(b);
        // An operand that passes isSum is wrapped, so a numerator a+b over c reads (a+b)/c and not
        // a+b/c.
        return isSum(b) ? QLatin1Char('(') + s + QLatin1Char(')') : s;
    }

    QString script(const QString& base, const box* b, bool raised)
    {
        const QString text = read(b);
        // An empty script adds nothing, and the base is returned as it is.
        if (text.isEmpty())
            return base;
        QString form;
        if (scriptForm(text, raised, &form))
            return base + form;
        // No raised or lowered form: a subscript reads well enough written
        // after its base, a power keeps the usual caret.
        if (!raised)
            return base + text;
        // Example: x raised to n+q has no full raised form, because q has none, so it reads
        // x^(n+q). A one-character power such as q gives x^q, with no parentheses. A lowered q on
        // x gives plain xq.
        return base + QLatin1Char('^')
            + (text.size() > 1 ? QLatin1Char('(') + text + QLatin1Char(')') : text);
    }

    QString readBox(const box* b)
    {
        switch (b->type) {
        case TEXT_BOX:
            return b->text;
        case SYMBOL_BOX: {
            // Only the first character chooses the symbol; an empty text gives code 0.
            const ushort c = b->text.isEmpty() ? 0 : b->text.at(0).unicode();
            switch (c) {
            case INTEGRAL_SIGN:
                return QString(QChar(0x222B));
            case SUM_SIGN:
                return QString(QChar(0x2211));
            case PRODUCT_SIGN:
                return QString(QChar(0x220F));
            case ARROW_SIGN:
                return QString(QChar(0x2192));
            default:
                // Codes from SYMBOL_BASE up are offsets handed to symbolToUnicode. Lower codes are
                // returned as the stored text.
                return c >= SYMBOL_BASE ? QString(symbolToUnicode(ushort(c - SYMBOL_BASE))) : b->text;
            }
        }
        case MATRIX: {
            // A MATRIX box that is not a matrixbox reads as empty.
            const auto* m = dynamic_cast<const matrixbox*>(b);
            if (!m)
                return QString();
            QStringList rows;
            for (int r = 0; r < m->height; ++r) {
                QStringList cells;
                for (int c = 0; c < m->width; ++c) {
                    // Elements are stored column by column, so row r of column c is at c * height
                    // + r. With height 2, row 1 of column 2 is element 5. An index past the stored
                    // elements reads as an empty cell.
                    const int k = c * m->height + r;
                    cells << (k < m->elems.size() ? read(m->elems.at(k)) : QString());
                }
                rows << cells.join(QStringLiteral(", "));
            }
            // Cells are joined by commas and rows by semicolons, so a 2 by 2 matrix reads [a, b;
            // c, d].
            return QLatin1Char('[') + rows.join(QStringLiteral("; ")) + QLatin1Char(']');
        }
        case JUXTAPOSE:
            return read(b->b1) + read(b->b2);
        case TIMES:
            return read(b->b1) + QChar(0x00B7) + read(b->b2);
        case PLUS:
        case MINUS:
        case EQUALS:
        case LESS:
        case GREATER:
            // The type value of these boxes is written as a character, so the operator comes
            // straight from the type.
            return read(b->b1) + QChar(ushort(b->type)) + read(b->b2);
        case SLASH:
        case FRACTION:
            // SLASH and FRACTION read alike, and each side goes through operand for parentheses.
            return operand(b->b1) + QLatin1Char('/') + operand(b->b2);
        case SUBSCRIPT:
            return script(read(b->b1), b->b2, false);
        case SUPERSCRIPT:
            return script(read(b->b1), b->b2, true);
        // Under- and overscripts have no one-line layout of their own, so they read as a subscript
        // and a power.
        case UNDERSCRIPT:
            return script(read(b->b1), b->b2, false);
        case OVERSCRIPT:
            return script(read(b->b1), b->b2, true);
        case LEFT_SUBSCRIPT:
            // Left scripts have no base: the script's form, its plain text or its caret form is
            // written before the main part.
            return script(QString(), b->b1, false) + read(b->b2);
        case LEFT_SUPERSCRIPT:
            return script(QString(), b->b1, true) + read(b->b2);
        // Fences read only b2; b1 takes no part in the text.
        case PAREN:
            return QLatin1Char('(') + read(b->b2) + QLatin1Char(')');
        case ABSOLUTE:
            return QLatin1Char('|') + read(b->b2) + QLatin1Char('|');
        case BRACKET:
            return QLatin1Char('[') + read(b->b2) + QLatin1Char(']');
        case ROOT: {
            const QString index = read(b->b1);
            QString sign(QChar(0x221A));
            // Indices 3 and 4 have their own signs, and 2 or no index keeps the plain sign. Any
            // other index is raised in front of the sign, or written with a caret if it has no
            // raised form.
            if (index == QLatin1String("3"))
                sign = QChar(0x221B);
            else if (index == QLatin1String("4"))
                sign = QChar(0x221C);
            else if (!index.isEmpty() && index != QLatin1String("2"))
                sign = script(QString(), b->b1, true) + sign;
            const QString radicand = read(b->b2);
            // A radicand that is a single text or symbol box is written bare; anything else goes
            // in parentheses, so the root of x+1 reads as the sign followed by (x+1).
            const bool simple = b->b2 && (b->b2->type == TEXT_BOX || b->b2->type == SYMBOL_BOX);
            return sign + (simple ? radicand : QLatin1Char('(') + radicand + QLatin1Char(')'));
        }
        default:
            // Anything else shows its operands side by side.
            if (b->isReference())
                return reference ? reference(b->referenceIndex()) : QString();
            return read(b->b1) + read(b->b2);
        }
    }

    // Held by reference, so the function passed in must outlive the Reader. formulaToReader keeps
    // it alive for the whole read.
    const std::function<QString(int)>& reference;
    // The current nesting of read calls, compared with KFormula::MAX_DEPTH.
    int depth = 0;
};

// References are read through the caller's function, not as boxes: the
// parse only needs something to link them to.
class NoFormulas : public ReferenceFetcher
{
public:
    explicit NoFormulas(KFormula* empty) : empty(empty) { }
    // Every index yields the same empty formula and the value 0, so the parse can link references
    // without real targets.
    KFormula* formulaAt(int) override { return empty; }
    double valueAt(int) override { return 0; }

private:
    KFormula* empty;
};

} // namespace

QString KFormula::formulaToReader(const QString& formula, const std::function<QString(int)>& reference)
{
    // An empty formula reads as empty without being parsed.
    if (formula.isEmpty())
        return QString();
    // empty is declared before f so that it is destroyed after f, which reaches it through the
    // fetcher.
    KFormula empty(false);
    empty.parse(QString());
    KFormula f(false);
    f.setReferenceFetcher(new NoFormulas(&empty));
    f.parse(formula);
    Reader reader(reference);
    // The tree is read from its root. Reference text comes from the reference function, not from
    // the fetcher's formulas.
    return reader.read(f.root());
}
