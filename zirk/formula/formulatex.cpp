/*
 * Turns a parsed formula's box tree into TeX for math mode and into a one-line plain-text form,
 * and escapes free text for TeX text mode. convert and line both walk the tree recursively from
 * the root, follow reference boxes into their target and stop past KFormula::MAX_DEPTH; matrix
 * elements are read column by column. Text boxes go through textToTex, which chooses between an
 * upright \text{} and character-by-character math. Symbol boxes map symbol-font letters to Greek
 * commands or characters. formulaTextToTex parses a formula string first and converts the result.
 */
#include "formula/formulatex.h"

#include "formula/formulachars.h"
#include "formula/kformula.h"
#include "formula/matrixbox.h"

#include <QStringList>

namespace {

// Greek letters of the classic symbol font encoding (the letter typed with the
// symbol character), in TeX. Upper-case letters TeX has no command for are the
// Latin capitals they look like.
QString symbolLetter(ushort c)
{
    // Indexed by the letter's offset from 'a' or 'A', so s = 'p' gives lower[15], which is \pi. An
    // entry may be a plain letter that needs no command.
    static const char* const lower[26] = {
        "\\alpha",  "\\beta",  "\\chi",     "\\delta", "\\epsilon", "\\phi", "\\gamma", "\\eta",   "\\iota",
        "\\varphi", "\\kappa", "\\lambda",  "\\mu",    "\\nu",      "o",     "\\pi",    "\\theta", "\\rho",
        "\\sigma",  "\\tau",   "\\upsilon", "\\varpi", "\\omega",   "\\xi",  "\\psi",   "\\zeta"};
    static const char* const upper[26] = {
        "A",          "B", "X",        "\\Delta",    "E",       "\\Phi", "\\Gamma", "H",       "I",
        "\\vartheta", "K", "\\Lambda", "M",          "N",       "O",     "\\Pi",    "\\Theta", "P",
        "\\Sigma",    "T", "Y",        "\\varsigma", "\\Omega", "\\Xi",  "\\Psi",   "Z"};
    if (c >= 'a' && c <= 'z')
        return QLatin1String(lower[c - 'a']);
    if (c >= 'A' && c <= 'Z')
        return QLatin1String(upper[c - 'A']);
    // Anything outside the two letter ranges yields an empty string; convert takes that as "no
    // Greek letter" and falls back to textToTex.
    return QString();
}

// Unicode characters with a math-mode command; empty when there is none.
QString mathCommand(char16_t c)
{
    static const struct
    {
        char16_t c;
        const char* tex;
    } table[] = {{u'α', "\\alpha"},
                 {u'β', "\\beta"},
                 {u'γ', "\\gamma"},
                 {u'δ', "\\delta"},
                 {u'ε', "\\varepsilon"},
                 {u'ζ', "\\zeta"},
                 {u'η', "\\eta"},
                 {u'θ', "\\theta"},
                 {u'ι', "\\iota"},
                 {u'κ', "\\kappa"},
                 {u'λ', "\\lambda"},
                 {u'μ', "\\mu"},
                 {u'ν', "\\nu"},
                 {u'ξ', "\\xi"},
                 {u'π', "\\pi"},
                 {u'ρ', "\\rho"},
                 {u'σ', "\\sigma"},
                 {u'ς', "\\varsigma"},
                 {u'τ', "\\tau"},
                 {u'υ', "\\upsilon"},
                 {u'φ', "\\varphi"},
                 {u'χ', "\\chi"},
                 {u'ψ', "\\psi"},
                 {u'ω', "\\omega"},
                 {u'ϕ', "\\phi"},
                 {u'ϑ', "\\vartheta"},
                 {u'Γ', "\\Gamma"},
                 {u'Δ', "\\Delta"},
                 {u'Θ', "\\Theta"},
                 {u'Λ', "\\Lambda"},
                 {u'Ξ', "\\Xi"},
                 {u'Π', "\\Pi"},
                 {u'Σ', "\\Sigma"},
                 {u'Φ', "\\Phi"},
                 {u'Ψ', "\\Psi"},
                 {u'Ω', "\\Omega"},
                 {u'°', "^{\\circ}"},
                 {u'·', "\\cdot"},
                 {u'×', "\\times"},
                 {u'÷', "\\div"},
                 {u'±', "\\pm"},
                 {u'≤', "\\leq"},
                 {u'≥', "\\geq"},
                 {u'≠', "\\neq"},
                 {u'≈', "\\approx"},
                 {u'∞', "\\infty"},
                 {u'→', "\\rightarrow"},
                 {u'←', "\\leftarrow"},
                 {u'∠', "\\angle"},
                 {u'⊥', "\\perp"},
                 {u'∥', "\\parallel"},
                 {u'′', "'"},
                 {u'−', "-"},
                 {u'∈', "\\in"},
                 {u'√', "\\surd"},
                 {u'△', "\\triangle"},
                 {u'²', "^{2}"},
                 {u'³', "^{3}"},
                 {u'¹', "^{1}"},
                 {u'½', "\\tfrac{1}{2}"},
                 {u'∑', "\\sum"},
                 {u'∫', "\\int"},
                 {u'∏', "\\prod"},
                 {u'≡', "\\equiv"},
                 {u'∼', "\\sim"},
                 {u'≅', "\\cong"},
                 {u'∩', "\\cap"},
                 {u'∪', "\\cup"},
                 {u'∅', "\\emptyset"}};
    // Linear search. Entries that are scripts, such as ^{2} or ^{\circ}, attach to whatever
    // precedes them in the output.
    for (const auto& e : table)
        if (e.c == c)
            return QLatin1String(e.tex);
    return QString();
}

// Characters of the text the fonts of plain pdflatex can set in text mode
// (with the encoding tables the kernel loads for the default font).
bool settableLatin(char16_t c)
{
    // Accepts 0xC0 to 0xFF minus two code points, plus 0xA7. The two excluded code points fall
    // through to the later branches of textToTex and texEscapeText.
    return (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || c == 0xA7;
}

QString escapeAscii(char16_t c)
{
    // Characters TeX treats as commands, groups or math triggers get escapes. ^ and ~ get an empty
    // group, so they print as accents on nothing rather than on the next letter.
    switch (c) {
    case u'\\':
        return QStringLiteral("\\textbackslash{}");
    case u'{':
        return QStringLiteral("\\{");
    case u'}':
        return QStringLiteral("\\}");
    case u'$':
        return QStringLiteral("\\$");
    case u'&':
        return QStringLiteral("\\&");
    case u'#':
        return QStringLiteral("\\#");
    case u'%':
        return QStringLiteral("\\%");
    case u'_':
        return QStringLiteral("\\_");
    case u'^':
        return QStringLiteral("\\^{}");
    case u'~':
        return QStringLiteral("\\~{}");
    // <, > and | use text commands because in text mode the default font encoding does not set
    // them as themselves.
    case u'<':
        return QStringLiteral("\\textless{}");
    case u'>':
        return QStringLiteral("\\textgreater{}");
    case u'|':
        return QStringLiteral("\\textbar{}");
    default:
        return QString(QChar(c));
    }
}

// Trace: "P1" counts a run of 1, resets on the digit and finds no space, so it stays math. "x y"
// has two letters and a space, so it goes upright. "area" returns true at its fourth letter.
bool isWordText(const QString& t)
{
    // Short names (A, P1, AB, s') are math italic as in a TeX text; words of
    // four letters or more, or several words (the wording of a measurement),
    // stay upright.
    int run = 0, letters = 0;
    bool space = false;
    // Trimming first keeps leading or trailing spaces from counting as a space between words.
    for (QChar c : t.trimmed()) {
        if (c.isLetter()) {
            ++letters;
            if (++run >= 4)
                return true;
        } else {
            run = 0;
            space = space || c.isSpace();
        }
    }
    return space && letters >= 2;
}

// A text box in math mode.
QString textToTex(const QString& text)
{
    // An empty text box converts to nothing, which join then drops.
    if (text.isEmpty())
        return QString();
    if (isWordText(text))
        return QStringLiteral("\\text{") + texEscapeText(text) + QLatin1Char('}');
    // Spaces next to operators are TeX's to set.
    QString out;
    for (QChar ch : text.trimmed()) {
        const char16_t c = ch.unicode();
        // Math mode ignores plain spaces, so a typed space must become an explicit control space.
        if (c == u' ') {
            out += QStringLiteral("\\ ");
        } else if (c == u',') {
            out += QStringLiteral("{,}");
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                   || c == u'.' || c == u'\'' || c == u'!' || c == u'?' || c == u':' || c == u';' || c == u'+'
                   || c == u'-' || c == u'=' || c == u'<' || c == u'>' || c == u'*' || c == u'/' || c == u'('
                   || c == u')' || c == u'[' || c == u']' || c == u'|') {
            out += ch;
        } else if (c == u'\\' || c == u'^' || c == u'~' || c < 32) {
            // Accents and the backslash exist in text mode only.
            out += c < 32 ? QStringLiteral("\\ ")
                          : QStringLiteral("\\text{") + escapeAscii(c) + QLatin1Char('}');
        } else if (c < 128) {
            // Remaining ASCII, such as $, &, #, % or _, is escaped; these escapes work in math
            // mode as well.
            out += escapeAscii(c);
        } else if (const QString m = mathCommand(c); !m.isEmpty()) {
            // The trailing space keeps a command from running into the next letter, as in \alpha
            // x. The final trimmed() drops it at the end.
            out += m + QLatin1Char(' ');
        } else if (settableLatin(c)) {
            // Accented Latin letters have no math-mode form, so each is boxed in \text{}.
            out += QStringLiteral("\\text{") + ch + QLatin1Char('}');
        } else {
            // Characters with no known TeX form become '?'.
            out += QLatin1Char('?');
        }
    }
    return out.trimmed();
}

bool isBigOperatorBox(const box* b)
{
    // Only a one-character symbol box whose code is the integral, sum or product sign counts; a
    // null box does not.
    return b && b->type == SYMBOL_BOX && b->text.size() == 1
        && formulachars::isBigOperator(b->text.at(0).unicode());
}

QString group(const QString& s)
{
    return QLatin1Char('{') + s + QLatin1Char('}');
}

// Juxtaposed pieces: a space keeps a command from running into a letter.
QString join(const QString& a, const QString& b)
{
    // An empty side adds no stray space: join("", "x") is "x", while join("\alpha", "x") is
    // "\alpha x".
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char(' ') + b;
}

QString convert(const box* b, int depth)
{
    // References may point back at their own formula; a real formula is never
    // this deep.
    if (!b || depth > KFormula::MAX_DEPTH)
        return QString();
    // A reference converts to the formula it points at, or to nothing when its target is null.
    if (b->isReference())
        return b->b1 ? convert(b->b1, depth + 1) : QString();
    if (auto* m = dynamic_cast<const matrixbox*>(b)) {
        QString out = QStringLiteral("\\begin{matrix}");
        for (int row = 0; row < m->height; ++row) {
            if (row > 0)
                out += QStringLiteral("\\\\");
            for (int col = 0; col < m->width; ++col) {
                if (col > 0)
                    out += QStringLiteral("&");
                // Elements are stored column by column: with height 3, row 1 of column 1 is
                // element 1*3+1 = 4.
                out += convert(m->elems.value(col * m->height + row), depth + 1);
            }
        }
        return out + QStringLiteral("\\end{matrix}");
    }
    // These lambdas are lazy, so a case converts only the sides it uses; the bracket cases never
    // touch b1.
    const auto l = [&] { return convert(b->b1, depth + 1); };
    const auto r = [&] { return convert(b->b2, depth + 1); };
    switch (b->type) {
    case TEXT_BOX:
        return textToTex(b->text);
    case SYMBOL_BOX: {
        const ushort c = b->text.isEmpty() ? 0 : b->text.at(0).unicode();
        switch (c) {
        case INTEGRAL_SIGN:
            return QStringLiteral("\\int");
        case SUM_SIGN:
            return QStringLiteral("\\sum");
        case PRODUCT_SIGN:
            return QStringLiteral("\\prod");
        case ARROW_SIGN:
            return QStringLiteral("\\rightarrow");
        default:
            break;
        }
        // Codes below SYMBOL_BASE + 32 would give a control character after the subtraction, so
        // they produce nothing.
        if (c < SYMBOL_BASE + 32)
            return QString();
        const ushort s = ushort(c - SYMBOL_BASE);
        if (const QString g = symbolLetter(s); !g.isEmpty())
            return g;
        // A symbol-font code that is not a letter is set as the plain character it encodes.
        return textToTex(QString(QChar(s)));
    }
    case PAREN:
        return QStringLiteral("\\left(") + r() + QStringLiteral("\\right)");
    case ABSOLUTE:
        return QStringLiteral("\\left|") + r() + QStringLiteral("\\right|");
    case BRACKET:
        return QStringLiteral("\\left[") + r() + QStringLiteral("\\right]");
    case PLUS:
        return l() + QStringLiteral("+") + r();
    case MINUS:
        return l() + QStringLiteral("-") + r();
    case EQUALS:
        return l() + QStringLiteral("=") + r();
    case LESS:
        return l() + QStringLiteral("<") + r();
    case GREATER:
        return l() + QStringLiteral(">") + r();
    case TIMES:
        return l() + QStringLiteral("\\cdot ") + r();
    case SLASH:
        return l() + QStringLiteral("/") + r();
    case FRACTION:
        return QStringLiteral("\\frac") + group(l()) + group(r());
    case SUPERSCRIPT:
        // Both sides are braced, giving {x}^{12} rather than x^12, which would raise only the 1.
        return group(l()) + QStringLiteral("^") + group(r());
    case SUBSCRIPT:
        return group(l()) + QStringLiteral("_") + group(r());
    case LEFT_SUPERSCRIPT:
        // The empty group is a base for the prescript, which then sits before r: {}^{l}{r}.
        return QStringLiteral("{}^") + group(l()) + group(r());
    case LEFT_SUBSCRIPT:
        return QStringLiteral("{}_") + group(l()) + group(r());
    case UNDERSCRIPT:
        if (isBigOperatorBox(b->b1))
            return l() + QStringLiteral("\\limits_") + group(r());
        return QStringLiteral("\\underset") + group(r()) + group(l());
    case OVERSCRIPT:
        if (isBigOperatorBox(b->b1))
            return l() + QStringLiteral("\\limits^") + group(r());
        // Here l already ends in \limits_{...}, so only ^{r} is appended. A sum with i=1 below and
        // n above gives \sum\limits_{i=1}^{n}.
        if (b->b1 && b->b1->type == UNDERSCRIPT && isBigOperatorBox(b->b1->b1))
            return l() + QStringLiteral("^") + group(r());
        return QStringLiteral("\\overset") + group(r()) + group(l());
    case ROOT: {
        // b1 holds the root's index; an empty index gives a square root.
        const QString index = l();
        return index.isEmpty() ? QStringLiteral("\\sqrt") + group(r())
                               : QStringLiteral("\\sqrt[") + index + QStringLiteral("]") + group(r());
    }
    case JUXTAPOSE:
        return join(l(), r());
    // Types without a case of their own are joined like JUXTAPOSE.
    default:
        return join(l(), r());
    }
}

// Indexed by the letter's offset from 'A' or 'a'; any other code is returned as it is.
QChar symbolToUnicode(ushort c)
{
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
    return QChar(c);
}

// An operand that is more than one piece gets parentheses in a line.
QString wrapped(const box* b, const QString& text)
{
    // Single pieces and parenthesized groups need no extra parentheses; a null operand counts as
    // single.
    if (!b || b->type == TEXT_BOX || b->type == SYMBOL_BOX || b->type == PAREN || b->isReference())
        return text;
    return QLatin1Char('(') + text + QLatin1Char(')');
}

QString line(const box* b, int depth)
{
    if (!b || depth > KFormula::MAX_DEPTH)
        return QString();
    if (b->isReference())
        return b->b1 ? line(b->b1, depth + 1) : QString();
    if (auto* m = dynamic_cast<const matrixbox*>(b)) {
        QStringList rows;
        for (int row = 0; row < m->height; ++row) {
            QStringList cells;
            for (int col = 0; col < m->width; ++col)
                cells << line(m->elems.value(col * m->height + row), depth + 1);
            // Cells are joined by ", " and rows by "; ", so a 2 by 2 matrix reads [a, b; c, d].
            rows << cells.join(QStringLiteral(", "));
        }
        return QLatin1Char('[') + rows.join(QStringLiteral("; ")) + QLatin1Char(']');
    }
    // Unlike convert, this builds both sides up front for every box.
    const QString l = line(b->b1, depth + 1);
    const QString r = line(b->b2, depth + 1);
    switch (b->type) {
    case TEXT_BOX:
        return b->text;
    case SYMBOL_BOX: {
        const ushort c = b->text.isEmpty() ? 0 : b->text.at(0).unicode();
        switch (c) {
        case INTEGRAL_SIGN:
            return QStringLiteral("∫");
        case SUM_SIGN:
            return QStringLiteral("∑");
        case PRODUCT_SIGN:
            return QStringLiteral("∏");
        case ARROW_SIGN:
            return QStringLiteral("→");
        default:
            break;
        }
        return c < SYMBOL_BASE + 32 ? QString() : QString(symbolToUnicode(ushort(c - SYMBOL_BASE)));
    }
    case PAREN:
        return QLatin1Char('(') + r + QLatin1Char(')');
    case ABSOLUTE:
        return QLatin1Char('|') + r + QLatin1Char('|');
    case BRACKET:
        return QLatin1Char('[') + r + QLatin1Char(']');
    case PLUS:
    case MINUS:
    case EQUALS:
    case LESS:
    case GREATER:
        // For these five types the box type is itself the operator's character code, printed with
        // spaces around it: a + b.
        return l + QLatin1Char(' ') + QChar(ushort(b->type)) + QLatin1Char(' ') + r;
    case TIMES:
        return l + QStringLiteral(" · ") + r;
    case SLASH:
        return l + QLatin1Char('/') + r;
    case FRACTION:
        // A compound operand is wrapped, so a fraction of a+b over c reads (a + b)/c.
        return wrapped(b->b1, l) + QLatin1Char('/') + wrapped(b->b2, r);
    case SUPERSCRIPT:
        // Only the exponent is wrapped; the base is printed as it is.
        return l + QLatin1Char('^') + wrapped(b->b2, r);
    case SUBSCRIPT:
        return l + QLatin1Char('_') + wrapped(b->b2, r);
    case LEFT_SUPERSCRIPT:
        return QLatin1Char('^') + wrapped(b->b1, l) + r;
    case LEFT_SUBSCRIPT:
        return QLatin1Char('_') + wrapped(b->b1, l) + r;
    case ROOT:
        // An index, if any, comes before the root sign, as in 3√x; the radicand is wrapped like an
        // exponent.
        return (l.isEmpty() ? QStringLiteral("√") : l + QStringLiteral("√")) + wrapped(b->b2, r);
    default:
        return l + r;
    }
}

} // namespace

QString formulaToLine(const KFormula& formula)
{
    return line(formula.root(), 0);
}

// Escapes text for text mode, as used inside \text{}. Unlike textToTex, it keeps spaces as they
// are and puts math commands inside $...$.
QString texEscapeText(const QString& text)
{
    QString out;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 128) {
            // Control characters become plain spaces.
            out += c < 32 ? QStringLiteral(" ") : escapeAscii(c);
        } else if (settableLatin(c)) {
            out += ch;
        } else if (const QString m = mathCommand(c); !m.isEmpty()) {
            out += QLatin1Char('$') + m + QLatin1Char('$');
        } else {
            out += QLatin1Char('?');
        }
    }
    return out;
}

QString boxToTex(const box* b)
{
    return convert(b, 0).trimmed();
}

QString formulaToTex(const KFormula& formula)
{
    return boxToTex(formula.root());
}

QString formulaTextToTex(const QString& formulaText)
{
    // A fresh formula is parsed, so the result depends only on formulaText and nothing is kept
    // after the call.
    KFormula f(false);
    f.parse(formulaText);
    return formulaToTex(f);
}
