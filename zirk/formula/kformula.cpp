#include "kformula.h"

#include "matrixbox.h"

#include <QPaintDevice>
#include <QPainter>

#include <charconv>
#include <cmath>

using namespace formulachars;

static const char* const kSource = "formula/kformula";

ReferenceFetcher::~ReferenceFetcher() = default;

namespace {

inline bool ordinary(ushort c) { return !isSpecial(c); }

// The working string of one parse together with the cursor records that
// follow every insertion.
class Normalizer
{
public:
    Normalizer(QString& s, QVector<charinfo>* info) : s(s), info(info) {}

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
            if (p != size() - 1) {
                const ushort next = at(p + 1);
                if (next == GROUP_OPEN || ordinary(next))
                    continue;
            }
            insert(p + 1, QStringLiteral("{}"));
        }
    }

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

    void hiddenGroups()
    {
        for (int i = 0; i < size(); ++i) {
            if (at(i) == HIDDEN_OPEN)
                s[i] = QChar(ushort(GROUP_OPEN));
            else if (at(i) == HIDDEN_CLOSE)
                s[i] = QChar(ushort(GROUP_CLOSE));
        }
    }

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

    template <typename InSet>
    void pass(InSet inSet, bool rightToLeft)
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
                return c == ABSOLUTE || c == PAREN || c == BRACKET || c == ROOT || c == FRACTION || c == OVERSCRIPT ||
                       c == UNDERSCRIPT;
            },
            true);
    }

    QString& s;
    QVector<charinfo>* info;
};

// Strict decimal reading: digits with at most one ".", whatever the locale.
bool readDecimal(const QString& t, double& value)
{
    if (t.isEmpty() || t.size() > 400)
        return false;
    char buf[401];
    bool digit = false, dot = false;
    for (int i = 0; i < t.size(); ++i) {
        const ushort c = t.at(i).unicode();
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
        buf[i] = char(c);
    }
    if (!digit)
        return false;
    const auto res = std::from_chars(buf, buf + t.size(), value, std::chars_format::fixed);
    return res.ec == std::errc() || res.ec == std::errc::result_out_of_range;
}

void assignLeaf(QVector<charinfo>* info, box* b, int offset, int n)
{
    if (!info)
        return;
    for (charinfo& e : *info)
        if (e.posinstr >= offset && e.posinstr <= offset + n) {
            e.box = b;
            e.posinbox = e.posinstr - offset;
        }
}

} // namespace

KFormula::KFormula(bool e) : evaluating(e) {}

KFormula::~KFormula() { clearBoxes(); }

void KFormula::clearBoxes()
{
    // Children come before parents, so every box still has a live parent to tell.
    for (box* b : boxes)
        delete b;
    boxes.clear();
}

void KFormula::setPos(int x, int y)
{
    posx = x;
    posy = y;
}

void KFormula::setFont(const QFont* f)
{
    ownFont.reset(f ? new QFont(*f) : nullptr);
    markAllDirty();
}

void KFormula::setColor(const QColor* c) { ownColor.reset(c ? new QColor(*c) : nullptr); }

void KFormula::setReferenceFetcher(ReferenceFetcher* f)
{
    if (fetcher.get() != f)
        fetcher.reset(f);
}

void KFormula::markAllDirty()
{
    for (box* b : boxes)
        b->makeDirty();
}

void KFormula::parse(QString text, QVector<charinfo>* info)
{
    if (info) {
        info->resize(text.size() + 1);
        for (int k = 0; k <= text.size(); ++k)
            (*info)[k] = charinfo{nullptr, 0, k, false};
    }
    clearBoxes();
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
    if (info)
        for (charinfo& e : *info)
            if (!e.left)
                ++e.posinstr;
    normal = text;
    buildBoxes(normal, 0, int(normal.size()), info, 0);
}

box* KFormula::buildBoxes(const QString& s, int offset, int n, QVector<charinfo>* info, int depth)
{
    auto at = [&s](int i) { return s.at(i).unicode(); };
    auto closeOf = [&](int i, int end) {
        int d = 0;
        for (int k = i; k < end; ++k) {
            if (at(k) == GROUP_OPEN)
                ++d;
            else if (at(k) == GROUP_CLOSE && --d == 0)
                return k;
        }
        return -1;
    };

    // A group whose whole content is one group is that group; an unclosed
    // group runs to the end of the range.
    int q = -1;
    while (n > 0 && at(offset) == GROUP_OPEN) {
        q = closeOf(offset, offset + n);
        if (q < 0) {
            ++offset;
            --n;
        } else if (q == offset + n - 1) {
            ++offset;
            n -= 2;
        } else {
            break;
        }
    }

    box* b = nullptr;
    if (n == 0) {
        b = new box(QString());
        assignLeaf(info, b, offset, 0);
    } else if (depth > MAX_DEPTH) {
        b = new box(s.mid(offset, n));
        assignLeaf(info, b, offset, n);
    } else if (at(offset) != GROUP_OPEN) {
        const int c = at(offset);
        if (isReference(c)) {
            const int index = c - REFERENCE_BASE;
            box* target = nullptr;
            if (FORMULA_CHECK(fetcher != nullptr, "referenceFetcher != NULL", kSource)) {
                KFormula* f = fetcher->formulaAt(index);
                // A formula that shows itself is linked at layout time, where
                // the cycle is cut; during the parse its root does not exist yet.
                if (FORMULA_CHECK(f != nullptr, "f != NULL", kSource) && f != this)
                    target = f->root();
            }
            b = new box(c, target, nullptr);
        } else if (c >= SYMBOL_BASE) {
            b = new box(QString(QChar(ushort(c))));
        } else {
            b = new box(s.mid(offset, n));
        }
        assignLeaf(info, b, offset, n);
    } else {
        const int opPos = q + 1;
        const int c = at(opPos);
        const int end = offset + n;
        if (c == MATRIX) {
            const int w = q - 3 > offset ? at(q - 3) : 0;
            const int h = q - 1 > offset ? at(q - 1) : 0;
            matrixbox* m = new matrixbox(w, h);
            if (opPos + 1 < end && at(opPos + 1) == GROUP_OPEN) {
                int bodyEnd = closeOf(opPos + 1, end);
                if (bodyEnd < 0)
                    bodyEnd = end;
                int i = opPos + 2;
                while (i < bodyEnd) {
                    if (at(i) != GROUP_OPEN) {
                        ++i;
                        continue;
                    }
                    const int j = closeOf(i, bodyEnd);
                    if (j < 0)
                        break;
                    if (j + 1 < bodyEnd && at(j + 1) == ELEMENT_SEPARATOR) {
                        m->addElem(buildBoxes(s, i + 1, j - i - 1, info, depth + 1));
                        i = j + 2;
                    } else {
                        i = j + 1;
                    }
                }
            }
            b = m;
        } else {
            box* left = buildBoxes(s, offset + 1, q - offset - 1, info, depth + 1);
            box* right = buildBoxes(s, opPos + 1, end - opPos - 1, info, depth + 1);
            b = new box(c, left, right);
        }
        if (info)
            for (charinfo& e : *info)
                if (!e.box && e.posinstr >= offset && e.posinstr <= end) {
                    e.box = b;
                    e.posinbox = e.posinstr > opPos ? 1 : 0;
                }
    }
    boxes.append(b);
    return b;
}

double KFormula::evaluate(const QMap<QString, double>& table, int* error, box* b)
{
    int err = FORMULA_OK;
    double v = 0;
    if (evaluating) {
        if (!b)
            b = root();
        if (b)
            v = eval(b, table, err);
        else
            err = EMPTY_OPERAND;
    }
    if (error)
        *error = err;
    return err ? 0 : v;
}

double KFormula::eval(box* b, const QMap<QString, double>& table, int& err)
{
    if (b->isReference()) {
        if (!fetcher) {
            err = NO_REFERENCE_SOURCE;
            return 0;
        }
        return fetcher->valueAt(b->referenceIndex());
    }
    if (b->type == TEXT_BOX) {
        if (b->numberState == box::Number::Yes)
            return b->numberValue;
        const QString t = b->text.trimmed();
        if (b->numberState == box::Number::Unknown)
            b->numberState = readDecimal(t, b->numberValue) ? box::Number::Yes : box::Number::No;
        if (b->numberState == box::Number::Yes)
            return b->numberValue;
        if (!t.isEmpty()) {
            const auto it = table.constFind(t);
            if (it != table.constEnd())
                return it.value();
            err = UNKNOWN_NAME;
            return 0;
        }
        const box* p = b->parent;
        if (p && p->b1 == b) {
            if (p->type == ROOT)
                return 2;
            if (p->type == PLUS || p->type == MINUS || isBracketOperator(ushort(p->type)))
                return 0;
        }
        if (p && p->type == JUXTAPOSE)
            return 1;
        err = EMPTY_OPERAND;
        return 0;
    }

    double l = 0, r = 0;
    bool function = false;
    if (b->b1) {
        l = eval(b->b1, table, err);
        if (err) {
            if (err == UNKNOWN_NAME && b->type == JUXTAPOSE) {
                err = FORMULA_OK;
                function = true;
            } else {
                return 0;
            }
        }
    }
    if (b->b2) {
        r = eval(b->b2, table, err);
        if (err)
            return 0;
    }
    switch (b->type) {
    case PAREN:
        return r;
    case PLUS:
        return l + r;
    case MINUS:
        return l - r;
    case TIMES:
        return l * r;
    case SLASH:
    case FRACTION:
        if (r == 0) {
            err = DIVISION_BY_ZERO;
            return 0;
        }
        return l / r;
    case ABSOLUTE:
        return std::fabs(r);
    case SUPERSCRIPT:
        return std::pow(l, r);
    case ROOT:
        if (l == 0) {
            err = DIVISION_BY_ZERO;
            return 0;
        }
        if (r < 0) {
            err = NEGATIVE_RADICAND;
            return 0;
        }
        return std::pow(r, 1 / l);
    case JUXTAPOSE: {
        if (!function)
            return l * r;
        if (!b->b1 || b->b1->type != TEXT_BOX) {
            err = BAD_FUNCTION;
            return 0;
        }
        const QString name = b->b1->text.trimmed();
        if (name == QLatin1String("sqrt"))
            return std::sqrt(r);
        if (name == QLatin1String("log"))
            return std::log(r);
        if (name == QLatin1String("exp"))
            return std::exp(r);
        if (name == QLatin1String("floor"))
            return std::floor(r);
        if (name == QLatin1String("ceil"))
            return std::ceil(r);
        if (name == QLatin1String("abs"))
            return std::fabs(r);
        if (name == QLatin1String("sin"))
            return std::sin(r);
        if (name == QLatin1String("cos"))
            return std::cos(r);
        if (name == QLatin1String("tan"))
            return std::tan(r);
        if (name == QLatin1String("sinh"))
            return std::sinh(r);
        if (name == QLatin1String("cosh"))
            return std::cosh(r);
        if (name == QLatin1String("tanh"))
            return std::tanh(r);
        if (name == QLatin1String("asin"))
            return std::asin(r);
        if (name == QLatin1String("acos"))
            return std::acos(r);
        if (name == QLatin1String("atan"))
            return std::atan(r);
        err = BAD_FUNCTION;
        return 0;
    }
    default:
        return 0;
    }
}

void KFormula::calculate(QPainter& p)
{
    // A formula reached again through its own references is already being laid out.
    if (calculating)
        return;
    calculating = true;
    if (p.device() && p.device()->devType() == QInternal::Printer)
        markAllDirty();
    box* r = root();
    if (r && r->dirty) {
        for (int i = 0; i < boxes.size(); ++i) {
            box* b = boxes.at(i);
            if (!b->isReference())
                continue;
            KFormula* f = fetcher ? fetcher->formulaAt(b->referenceIndex()) : nullptr;
            if (!f)
                continue;
            box* target = f->root();
            if (target != b->b1) {
                FORMULA_CHECK(boxes.at(i)->dirty, "boxes.at(i)->dirty", kSource);
                if (b->b1)
                    b->b1->references.removeAll(b);
                b->b1 = target;
                if (target)
                    target->references.append(b);
                b->makeDirty();
            }
            if (f != this)
                f->calculate(p);
        }
        r->calculate(p, -1, ownFont.get());
    }
    calculating = false;
}

void KFormula::draw(QPainter& p)
{
    calculate(p);
    box* r = root();
    if (!r)
        return;
    const QRect& rc = r->rect;
    r->draw(p, posx - (rc.left() + rc.right()) / 2, posy - (rc.top() + rc.bottom()) / 2, ownFont.get(), spare,
            ownColor.get());
}

QSize KFormula::size() const
{
    const box* r = root();
    if (!r)
        return QSize(0, 0);
    return QSize(r->rect.width() + 8, r->rect.height() + 8);
}

QRect KFormula::getCursorPos(box* b, int posinbox)
{
    box* r = root();
    if (!r)
        return QRect();
    const QRect& rc = r->rect;
    return r->getCursorPos(b, posinbox, posx - (rc.left() + rc.right()) / 2, posy - (rc.top() + rc.bottom()) / 2);
}

int KFormula::findMatchingBracket(const QString& s, int index)
{
    if (index < 0 || index >= s.size())
        return -1;
    const QChar c = s.at(index);
    QChar open, close;
    bool forward;
    switch (c.unicode()) {
    case '{': open = QLatin1Char('{'); close = QLatin1Char('}'); forward = true; break;
    case '}': open = QLatin1Char('{'); close = QLatin1Char('}'); forward = false; break;
    case '(': open = QLatin1Char('('); close = QLatin1Char(')'); forward = true; break;
    case ')': open = QLatin1Char('('); close = QLatin1Char(')'); forward = false; break;
    case '[': open = QLatin1Char('['); close = QLatin1Char(']'); forward = true; break;
    case ']': open = QLatin1Char('['); close = QLatin1Char(']'); forward = false; break;
    default: return -1;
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
    functions(QStringLiteral("sqrt("), QStringLiteral("{}") + QChar(ushort(ROOT)) + open);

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

    for (int from = 0;;) {
        const int i = int(s.indexOf(QLatin1String(")/("), from));
        if (i < 0)
            break;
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
    s.remove(QStringLiteral("{}("));
    s.replace(QStringLiteral("{}|"), QStringLiteral("abs"));
    for (QChar& c : s) {
        switch (c.unicode()) {
        case SUPERSCRIPT: c = QLatin1Char('^'); break;
        case SUBSCRIPT: c = QLatin1Char('_'); break;
        case FRACTION: c = QLatin1Char('/'); break;
        case GROUP_OPEN: c = QLatin1Char('('); break;
        case GROUP_CLOSE: c = QLatin1Char(')'); break;
        default: break;
        }
    }
    return s;
}
