// Normalisation: the string of one parse gets its hidden groups and operands
// filled in, so that every operator ends up with exactly two grouped operands.
#include "formula/kformula.h"

using namespace formulachars;

namespace {

inline bool ordinary(ushort c)
{
    return !isSpecial(c);
}

// The working string of one parse together with the cursor records that
// follow every insertion.
class Normalizer
{
public:
    Normalizer(QString& s, QVector<charinfo>* info) : s(s), info(info) { }

    // Records at or after k move with the text, so each keeps pointing at the same character; a
    // record exactly at k ends up past the inserted text.
    void insert(int k, const QString& what)
    {
        s.insert(k, what);
        if (info)
            for (charinfo& c : *info)
                if (c.posinstr >= k)
                    c.posinstr += int(what.size());
    }
    void insert(int k, ushort c) { insert(k, QString(QChar(c))); }

    ushort at(int i) const { return s.at(i).unicode(); }
    int size() const { return int(s.size()); }

    // Closing brace of the group opened at i, or -1.
    int closeOf(int i, int end) const
    {
        int depth = 0;
        for (int k = i; k < end; ++k) {
            const ushort c = at(k);
            if (c == GROUP_OPEN)
                ++depth;
            else if (c == GROUP_CLOSE && --depth == 0)
                return k;
        }
        return -1;
    }
    // Opening brace of the group closed at i, or -1.
    int openOf(int i) const
    {
        int depth = 0;
        for (int k = i; k >= 0; --k) {
            const ushort c = at(k);
            if (c == GROUP_CLOSE)
                ++depth;
            else if (c == GROUP_OPEN && --depth == 0)
                return k;
        }
        return -1;
    }

    // Gives every operator an empty group where an operand is missing: "-x" becomes "{}-x" and
    // "a+" becomes "a+{}". An operator at the start or after a special character other than a
    // close gets a left group.
    void missingOperands()
    {
        for (int p = 0; p < size(); ++p) {
            const ushort c = at(p);
            if (!isSpecial(c) || c == GROUP_OPEN || c == GROUP_CLOSE || isTextOperator(c))
                continue;
            if (p == 0 || (isSpecial(at(p - 1)) && at(p - 1) != GROUP_CLOSE)) {
                insert(p, QStringLiteral("{}"));
                continue; // the operator is looked at again after the new group
            }
            // The right side needs no group when the next character opens a group or is ordinary.
            if (p != size() - 1) {
                const ushort next = at(p + 1);
                if (next == GROUP_OPEN || ordinary(next))
                    continue;
            }
            insert(p + 1, QStringLiteral("{}"));
        }
    }

    // Pins each cursor position to a character: the text-like one on its left (stepping back one,
    // left false), else the one on its right, else a group close on its left. Insertions then
    // carry the record along, and parse undoes the step back, so a cursor after "x" stays after
    // "x" even when a JUXTAPOSE is inserted right behind it.
    void attachCursor()
    {
        if (!info)
            return;
        const int n = size();
        for (charinfo& e : *info) {
            const int k = e.posinstr;
            auto textLike = [](ushort c) { return ordinary(c) || isTextOperator(c); };
            if (k > 0 && k - 1 < n && textLike(at(k - 1))) {
                e.posinstr = k - 1;
                e.left = false;
            } else if (k < n && textLike(at(k))) {
                e.left = true;
            } else if (k > 0 && k - 1 < n && at(k - 1) == GROUP_CLOSE) {
                e.posinstr = k - 1;
                e.left = false;
            } else {
                e.left = true;
            }
        }
    }

    // Hidden braces become ordinary ones in place, so lengths and cursor records stay as they are.
    void hiddenGroups()
    {
        for (int i = 0; i < size(); ++i) {
            if (at(i) == HIDDEN_OPEN)
                s[i] = QChar(ushort(GROUP_OPEN));
            else if (at(i) == HIDDEN_CLOSE)
                s[i] = QChar(ushort(GROUP_CLOSE));
        }
    }

    // Only run for evaluating formulas: "2x" becomes 2 JUXTAPOSE x, and a space followed by a
    // non-space gets a JUXTAPOSE after it, so "a b" multiplies.
    void implicitProducts()
    {
        for (int i = 0; i + 1 < size(); ++i) {
            const QChar a = s.at(i), b = s.at(i + 1);
            // Structural codes lie in a range of letters; they never count as one,
            // or a power of a number (2 SUPERSCRIPT ...) would become a product.
            const bool digitLetter =
                a.unicode() >= '0' && a.unicode() <= '9' && b.isLetter() && !isSpecial(b.unicode());
            const bool spaceThing = a.isSpace() && !b.isSpace();
            if (digitLetter || spaceThing)
                insert(i + 1, JUXTAPOSE);
        }
    }

    // Each reference character gets a JUXTAPOSE on every side that touches ordinary text, so it is
    // never glued to a neighbouring word or number.
    void separateReferences()
    {
        for (int i = 0; i < size(); ++i) {
            if (at(i) < REFERENCE_BASE)
                continue;
            if (i > 0 && !isSpecial(at(i - 1))) {
                insert(i, JUXTAPOSE);
                ++i;
            }
            if (i + 1 < size() && !isSpecial(at(i + 1))) {
                insert(i + 1, JUXTAPOSE);
                ++i;
            }
        }
    }

    // Adjacent groups, and a group next to ordinary text, get a JUXTAPOSE between them: "{a}{b}"
    // becomes "{a}J{b}", while "}+" stays.
    void groupEdges()
    {
        for (int i = 0; i + 1 < size(); ++i) {
            const ushort a = at(i), b = at(i + 1);
            if (a != GROUP_CLOSE && b != GROUP_OPEN)
                continue;
            if ((a == GROUP_CLOSE && b == GROUP_OPEN) || !(isSpecial(a) && isSpecial(b)))
                insert(i + 1, JUXTAPOSE);
        }
    }

    // Wraps both operands of the operator at p in groups; returns its new place.
    int wrapOperands(int p)
    {
        // The left operand runs back to just after the enclosing group's open brace, or to the
        // string start; it is wrapped unless it already is exactly one group.
        int start = 0;
        int depth = 0;
        for (int i = p - 1; i >= 0; --i) {
            const ushort c = at(i);
            if (c == GROUP_CLOSE) {
                ++depth;
            } else if (c == GROUP_OPEN && --depth < 0) {
                start = i + 1;
                break;
            }
        }
        const bool leftIsGroup = p - 1 >= start && at(p - 1) == GROUP_CLOSE && openOf(p - 1) == start;
        if (!leftIsGroup) {
            insert(start, GROUP_OPEN);
            insert(p + 1, GROUP_CLOSE);
            p += 2;
        }
        // The right operand runs to the enclosing group's close or the string end; the close is
        // inserted before the open so that end, which lies past p + 1, is not shifted.
        int end = size();
        depth = 0;
        for (int i = p + 1; i < size(); ++i) {
            const ushort c = at(i);
            if (c == GROUP_OPEN) {
                ++depth;
            } else if (c == GROUP_CLOSE && --depth < 0) {
                end = i;
                break;
            }
        }
        const bool rightIsGroup = p + 1 < end && at(p + 1) == GROUP_OPEN && closeOf(p + 1, end) == end - 1;
        if (!rightIsGroup) {
            insert(end, GROUP_CLOSE);
            insert(p + 1, GROUP_OPEN);
        }
        return p;
    }

    // Each operand extends to its enclosing group, so the first operator handled splits the whole
    // group: right to left, "a-b-c" becomes "{a-b}-{c}" and then "{{a}-{b}}-{c}".
    template<typename InSet> void pass(InSet inSet, bool rightToLeft)
    {
        if (rightToLeft) {
            for (int p = size() - 1; p >= 0; --p)
                if (inSet(at(p)))
                    p = wrapOperands(p);
        } else {
            for (int p = 0; p < size(); ++p)
                if (inSet(at(p)))
                    p = wrapOperands(p);
        }
    }

    // Passes run from the loosest operators to the tightest, since each pass only splits inside
    // the groups earlier passes made.
    void precedence()
    {
        pass([](ushort c) { return c == EQUALS || c == LESS || c == GREATER; }, true);
        pass([](ushort c) { return c == PLUS || c == MINUS; }, true);
        pass([](ushort c) { return c == SLASH || c == TIMES; }, true);
        pass([](ushort c) { return c == JUXTAPOSE; }, false);
        pass([](ushort c) { return c == SUPERSCRIPT || c == SUBSCRIPT; }, true);
        pass([](ushort c) { return c == LEFT_SUBSCRIPT || c == LEFT_SUPERSCRIPT; }, false);
        pass(
            [](ushort c) {
                return c == ABSOLUTE || c == PAREN || c == BRACKET || c == ROOT || c == FRACTION
                    || c == OVERSCRIPT || c == UNDERSCRIPT;
            },
            true);
    }

    QString& s;
    QVector<charinfo>* info;
};

} // namespace

void KFormula::parse(QString text, QVector<charinfo>* info)
{
    // Each record starts at its own cursor position, one more record than characters.
    if (info) {
        info->resize(text.size() + 1);
        for (int k = 0; k <= text.size(); ++k)
            (*info)[k] = charinfo{nullptr, 0, k, false};
    }
    clearBoxes();
    // Over MAX_PARSED_LENGTH the text becomes one text box with each cursor at its own position.
    if (text.size() > MAX_PARSED_LENGTH) {
        normal = text;
        box* b = new box(text);
        boxes.append(b);
        if (info)
            for (charinfo& e : *info) {
                e.box = b;
                e.posinbox = e.posinstr;
            }
        return;
    }
    Normalizer n(text, info);
    n.missingOperands();
    n.attachCursor();
    n.hiddenGroups();
    if (evaluating)
        n.implicitProducts();
    n.separateReferences();
    n.groupEdges();
    n.precedence();
    // Records pinned to the character on their left step back after it.
    if (info)
        for (charinfo& e : *info)
            if (!e.left)
                ++e.posinstr;
    normal = text;
    buildBoxes(normal, 0, int(normal.size()), info, 0);
}
