/*
 * Lays out and paints formula trees built of box nodes. A box is a text or single-symbol leaf, an
 * operator that owns its operands b1 and b2 as their parent, or a reference that shows another
 * box's layout without owning it and is listed in that box's references. calculate works
 * bottom-up: it fixes the font size, lays out the children at their own sizes, then places them by
 * offsets (b1x, b1y, b2x, b2y, relx, rely) from an origin on the formula axis, and clears dirty.
 * makeDirty spreads a change to parents and referencing boxes; draw and getCursorPos walk the same
 * offsets, and busy stops reference cycles.
 */
#include "formula/box.h"

#include "formula/formulachars.h"

#include <QColor>
#include <QFontMetrics>
#include <QRawFont>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <vector>

static const char* const kSource = "formula/box";

// Warns about a false condition and returns it unchanged, so a caller can warn and take a fallback
// in one if.
bool formulaCheck(bool cond, const char* expr, const char* source, int line)
{
    if (!cond)
        qWarning("ASSERT: \"%s\" in %s (%d)", expr, source, line);
    return cond;
}

namespace {

// Marks a box busy for the span of one recursive call.
struct BusyGuard
{
    // The earlier value is restored rather than false, so a nested guard on the same box leaves it
    // busy until the outer call ends.
    explicit BusyGuard(box* b) : b(b), was(b->busy) { b->busy = true; }
    ~BusyGuard() { b->busy = was; }
    box* b;
    bool was;
};

// A font set in pixels has no integral point size; the fractional size is tried next, then 12.
int pointSizeOf(const QFont& f)
{
    if (f.pointSize() > 0)
        return f.pointSize();
    if (f.pointSizeF() > 0)
        return int(f.pointSizeF());
    return 12;
}

QRect symmetricAboutAxis(QRect r)
{
    // Widens the smaller side so the rect is centred on y = 0, the axis: top -10 and bottom 6
    // become top -10 and bottom 9.
    const int m = std::max(r.bottom(), -r.top());
    r.setTop(-m);
    r.setHeight(2 * m);
    return r;
}

int centreX(const QRect& r)
{
    // Integer halving, which rounds toward zero.
    return (r.left() + r.right()) / 2;
}

QFont symbolFont(int size)
{
    // A "symbol" font with the classic private encoding has no Unicode
    // Greek letters, and nothing would be drawn: then the letters come from
    // an ordinary serif font.
    static const bool symbolHasGreek =
        QRawFont::fromFont(QFont(QStringLiteral("symbol"))).supportsCharacter(QChar(0x3B1));
    QFont f(QStringLiteral("symbol"));
    if (!symbolHasGreek) {
        f = QFont();
        f.setStyleHint(QFont::Serif);
        f.setFamilies({QStringLiteral("serif")});
    }
    f.setPointSize(size);
    return f;
}

} // namespace

box::box(const QString& t) : type(TEXT_BOX), text(t)
{
    // Only single-character text for which isSymbol holds becomes a symbol box; any other text
    // stays a text box.
    if (t.size() == 1 && formulachars::isSymbol(t.at(0).unicode()))
        type = SYMBOL_BOX;
}

box::box(int t, box* left, box* right) : type(t), b1(left), b2(right)
{
    // A reference uses only b1, its target, and drops b2. It does not parent the target but lists
    // itself in the target's references, so the target's destructor can clear it.
    if (isReference()) {
        b2 = nullptr;
        if (b1)
            b1->references.append(this);
        return;
    }
    if (b1)
        b1->parent = this;
    if (b2)
        b2->parent = this;
}

box::~box()
{
    if (isReference()) {
        if (b1)
            b1->references.removeAll(this);
    } else {
        // A child is unlinked only while its parent is still this box.
        if (b1 && b1->parent == this)
            b1->parent = nullptr;
        if (b2 && b2->parent == this)
            b2->parent = nullptr;
    }
    // parent is cleared before forgetChild, and the parent is marked dirty because its layout lost
    // an operand.
    if (parent) {
        box* p = parent;
        parent = nullptr;
        p->forgetChild(this);
        p->makeDirty();
    }
    // Works on a copy and empties references first; each reference loses its target and is laid
    // out again as a placeholder.
    const QVector<box*> showing = references;
    references.clear();
    for (box* r : showing) {
        r->b1 = nullptr;
        r->makeDirty();
    }
}

bool box::isReference() const
{
    return formulachars::isReference(type);
}

void box::forgetChild(box* child)
{
    if (b1 == child)
        b1 = nullptr;
    if (b2 == child)
        b2 = nullptr;
}

void box::makeDirty()
{
    // An explicit stack instead of recursion. A box that is already dirty is not walked again,
    // which bounds the work and ends the walk on reference cycles.
    dirty = true;
    std::vector<box*> todo;
    if (parent)
        todo.push_back(parent);
    for (box* r : references)
        todo.push_back(r);
    while (!todo.empty()) {
        box* b = todo.back();
        todo.pop_back();
        if (b->dirty)
            continue;
        b->dirty = true;
        if (b->parent)
            todo.push_back(b->parent);
        for (box* r : b->references)
            todo.push_back(r);
    }
}

void box::layoutStart(QPainter& p, int fontsize, const QFont* f)
{
    // Offsets start at 0 on every layout because several cases below add to them with +=.
    relx = rely = b1x = b1y = b2x = b2y = 0;
    // A negative fontsize takes the painter's size; an explicit font's size wins over both;
    // anything below 10 becomes 10, so 6 lays out at 10.
    int size = fontsize < 0 ? pointSizeOf(p.font()) : fontsize;
    if (f)
        size = pointSizeOf(*f);
    if (size < 10)
        size = 10;
    fontSize = size;
    savedFont = p.font();
    font = f ? *f : p.font();
    font.setPointSize(size);
    p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();
    const QRect plus = fm.boundingRect(QLatin1Char('+'));
    // axis moves the middle of '+' to y = 0: a '+' spanning -9 to -1 gives axis 5. Every text rect
    // is shifted by axis, so the box origin lies on the formula axis.
    axis = -(plus.top() + plus.bottom()) / 2;
    plusHeight = plus.height();
    glyphHeight = fm.height();
}

void box::layoutFinish(QPainter& p)
{
    // Every box is at least as tall as '+'; a shorter rect is extended upward.
    if (rect.height() < plusHeight)
        rect.setTop(rect.bottom() - plusHeight);
    dirty = false;
    // Puts back the painter font that layoutStart saved.
    p.setFont(savedFont);
}

// An empty first operand of an absolute value, parenthesis, bracket or root, and any empty operand
// of a text operator or a juxtaposition, takes one pixel and draws no outline.
bool box::emptyIsOnePixel() const
{
    if (!parent)
        return false;
    const int t = parent->type;
    if (parent->b1 == this && (t == ABSOLUTE || t == PAREN || t == BRACKET || t == ROOT))
        return true;
    return formulachars::isTextOperator(ushort(t)) || t == JUXTAPOSE;
}

void box::layoutText(QPainter& p)
{
    const QFontMetrics fm = p.fontMetrics();
    if (text.isEmpty()) {
        const QRect plus = fm.boundingRect(QLatin1Char('+'));
        // An empty text is an 8-pixel-wide placeholder (-4 to 3) as tall as '+'.
        rect = QRect(QPoint(-4, plus.top()), QPoint(3, plus.bottom())).translated(0, axis);
        if (emptyIsOnePixel())
            rect = QRect(0, rect.top(), 1, rect.height());
        return;
    }
    QRect r;
    if (text.endsWith(QLatin1Char(' '))) {
        // Measured with a '.' appended, minus the dot's advance and 2, so the width of the
        // trailing space counts.
        r = fm.boundingRect(text + QLatin1Char('.'));
        r.setRight(r.right() - (fm.horizontalAdvance(QLatin1Char('.')) + 2));
    } else {
        r = fm.boundingRect(text);
    }
    const QRect x = fm.boundingRect(QLatin1Char('X'));
    // Top and bottom come from 'X', so all text in one font has the same height whatever its
    // letters.
    r.setTop(x.top());
    r.setBottom(x.bottom());
    rect = r.translated(0, axis);
}

void box::layoutSymbol(QPainter& p)
{
    const int c = text.isEmpty() ? 0 : text.at(0).unicode();
    const int s = fontSize;
    switch (c) {
    case INTEGRAL_SIGN: {
        // For s = 12: g = 16, and the rect spans x 0 to 7 and y -16 to 15.
        const int g = 4 * s / 3;
        rect = QRect(QPoint(-g / 24, -g), QPoint(13 * g / 24 - 1, g - 1));
        return;
    }
    case SUM_SIGN:
        rect = QRect(QPoint(0, -6 * s / 10), QPoint(6 * s / 5 - 1, 6 * s / 5 - 6 * s / 10 - 1));
        return;
    case PRODUCT_SIGN: {
        const int g = 6 * s;
        rect = QRect(-g / 80, -g / 10 - g / 80, g / 40 + g / 5, g / 40 + g / 5);
        return;
    }
    case ARROW_SIGN:
        rect = QRect(-s / 32, -s / 16 - s / 4, s / 16 + s, s / 2 + s / 8);
        return;
    default:
        break;
    }
    // Any other code below SYMBOL_BASE + 32 gets an empty rect and drawSymbol draws nothing for
    // it.
    if (c < SYMBOL_BASE + 32) {
        rect = QRect();
        return;
    }
    const QFontMetrics sfm(symbolFont(s), p.device());
    const QRect plus = sfm.boundingRect(QLatin1Char('+'));
    const int shift = -(plus.top() + plus.bottom()) / 2;
    // rely keeps the shift that centres the glyph on the axis; drawSymbol adds it when drawing.
    rely = shift;
    rect = sfm.boundingRect(formulachars::symbolToUnicode(ushort(c - SYMBOL_BASE))).translated(0, shift);
}

void box::calculate(QPainter& p, int fontsize, const QFont* f)
{
    // A clean box keeps its layout and ignores the arguments, so a new size takes effect only
    // after makeDirty.
    if (!dirty)
        return;
    BusyGuard guard(this);
    layoutStart(p, fontsize, f);
    const int size = fontSize;
    const QFontMetrics fm = p.fontMetrics();

    if (isReference()) {
        // A busy target means a reference cycle; the reference then takes the placeholder size
        // instead of recursing.
        if (b1 && !b1->busy) {
            b1->calculate(p, size);
            rect = b1->rect;
        } else {
            const QRect plus = fm.boundingRect(QLatin1Char('+'));
            rect = QRect(QPoint(-4, plus.top()), QPoint(3, plus.bottom())).translated(0, axis);
        }
        layoutFinish(p);
        return;
    }

    switch (type) {
    case TEXT_BOX:
        layoutText(p);
        layoutFinish(p);
        return;
    case SYMBOL_BOX:
        layoutSymbol(p);
        layoutFinish(p);
        return;
    default:
        break;
    }

    // Operand sizes: scripts shrink by 3/4, a root index by 3/5, fractions by 19/20.
    int size1 = size, size2 = size;
    switch (type) {
    case FRACTION:
        // With size 20: fraction operands get 19, scripts 15, a left script 15 and a root index
        // 12.
        size1 = size2 = size * 19 / 20;
        break;
    case SUPERSCRIPT:
    case SUBSCRIPT:
    case OVERSCRIPT:
    case UNDERSCRIPT:
        size2 = size * 3 / 4;
        break;
    case LEFT_SUPERSCRIPT:
    case LEFT_SUBSCRIPT:
        size1 = size * 3 / 4;
        break;
    case ROOT:
        size1 = size * 3 / 5;
        break;
    default:
        break;
    }
    // Children are laid out first because every placement below reads their rects.
    if (b1)
        b1->calculate(p, size1);
    if (b2)
        b2->calculate(p, size2);
    const QRect r1 = b1 ? b1->rect : QRect();
    const QRect r2 = b2 ? b2->rect : QRect();

    switch (type) {
    case PAREN: {
        rect = symmetricAboutAxis(r2);
        // The gap grows with size and height: size 12 and height 30 give max(4, 3 + 3) = 6.
        const int g = std::max(4, size / 4 + rect.height() / 10);
        b2x += g;
        rect = QRect(rect.left() - 2, rect.top() - 3 * g / 4, (rect.right() - rect.left()) + 2 * g + 5,
                     (rect.bottom() - rect.top() + 1) + 3 * g / 2);
        break;
    }
    case TIMES: {
        rect = r1;
        const int w = size / 5;
        const QRect dot(QPoint(1, -w / 2), QPoint(w + 1, -w / 2 + w - 1));
        // The dot sits 5 pixels right of the left operand, and the right operand 4 pixels past the
        // dot.
        relx += r1.right() + 5;
        rect |= dot.translated(relx, rely);
        b2x += rect.right() - r2.left() + 4;
        rect |= r2.translated(b2x, b2y);
        break;
    }
    case PLUS:
    case MINUS:
    case EQUALS:
    case LESS:
    case GREATER: {
        rect = r1;
        const QRect glyph = fm.boundingRect(QChar(ushort(type)));
        relx += r1.right() + 1;
        rely = axis;
        // An empty one-pixel left operand pulls the sign back to its start, so a unary minus has
        // no gap before it.
        if (b1 && b1->isOnePixel())
            relx += r1.left() - glyph.left();
        rect |= glyph.translated(relx, rely);
        b2x += rect.right() - r2.left() + 3;
        // An empty right operand adds nothing to the rect.
        if (b2 && !b2->isOnePixel())
            rect |= r2.translated(b2x, b2y);
        break;
    }
    case SLASH:
        relx += r1.right() + 4;
        b2x += std::max(r1.height(), r2.height()) / 2 + r1.right() - r2.left() + 12;
        rect = r1 | r2.translated(b2x, b2y);
        rect.adjust(0, -4, 0, 4);
        break;
    case FRACTION: {
        rect = r1;
        // The bar lies 4 below the numerator and the denominator starts 12 below it. Everything is
        // then lifted by up = rely + 2, leaving rely = -2, so the bar drawn at rely + 2 lies on y
        // = 0.
        rely += r1.bottom() + 4;
        b2x = centreX(r1) - centreX(r2);
        b2y = r1.bottom() - r2.top() + 12;
        rect |= r2.translated(b2x, b2y);
        rect.adjust(-8, 0, 8, 0);
        const int up = rely + 2;
        rely -= up;
        b1y -= up;
        b2y -= up;
        rect.translate(0, -up);
        break;
    }
    case SUPERSCRIPT:
    case SUBSCRIPT:
    case LEFT_SUPERSCRIPT:
    case LEFT_SUBSCRIPT: {
        const bool left = type == LEFT_SUPERSCRIPT || type == LEFT_SUBSCRIPT;
        box* base = left ? b2 : b1;
        box* script = left ? b1 : b2;
        // The script sits on the innermost base, not on scripts of another kind.
        box* core = base;
        // Walks down through scripts of another kind: in x_1^2 the superscript's base is the
        // subscript, so core becomes x and both scripts attach to x. The step limit bounds the
        // walk.
        for (int guardSteps = 0; core && guardSteps < 10000; ++guardSteps) {
            const int t = core->type;
            if (t == type || !formulachars::isScriptOperator(ushort(t)))
                break;
            box* next = (t == LEFT_SUPERSCRIPT || t == LEFT_SUBSCRIPT) ? core->b2 : core->b1;
            if (!next)
                break;
            core = next;
        }
        const QRect c = core ? core->rect : QRect();
        rect = c;
        // Scripts overlap the core by a third of its height, at most 4 pixels.
        const int k = std::min((c.bottom() - c.top() + 1) / 3, 4);
        const QRect rs = script ? script->rect : QRect();
        int sx, sy;
        if (left)
            sx = c.left() - rs.right() - 4;
        else
            sx = c.right() - rs.left() + 4;
        if (type == SUPERSCRIPT || type == LEFT_SUPERSCRIPT)
            sy = c.top() + k - rs.bottom();
        else
            sy = c.bottom() - k - rs.top();
        if (left) {
            b1x = sx;
            b1y = sy;
        } else {
            b2x += sx;
            b2y = sy;
        }
        rect |= rs.translated(sx, sy);
        // The whole base, outer scripts included, is kept in the rect.
        rect |= base ? base->rect : QRect();
        break;
    }
    case OVERSCRIPT:
    case UNDERSCRIPT:
        rect = r1;
        b2y = type == OVERSCRIPT ? r1.top() - r2.bottom() - 4 : r1.bottom() - r2.top() + 4;
        b2x = centreX(r1) - centreX(r2);
        rect |= r2.translated(b2x, b2y);
        rect.adjust(-2, 0, 2, 0);
        break;
    case ROOT: {
        rect = r2;
        // The slant is half the radicand's height plus 5, capped at 32.
        slant = std::min((r2.bottom() - r2.top() + 5) / 2, 32);
        const int e = slant;
        rect = QRect(r2.left() - e - 8, r2.top() - 4, (r2.right() - r2.left()) + e + 13,
                     (r2.bottom() - r2.top()) + 9);
        if (b1) {
            b1x = e / 3 + rect.left() - r1.right() + 4;
            b1y = (rect.top() + rect.bottom()) / 2 - r1.bottom() - 4;
            rect |= r1.translated(b1x, b1y);
        }
        break;
    }
    case ABSOLUTE:
    case BRACKET: {
        QRect c = r2;
        // A bracket is at least 10 pixels wide around its centre, so brackets round a single
        // narrow letter still show their hooks.
        if (type == BRACKET && c.width() < 10) {
            const int mid = centreX(c);
            c.setLeft(mid - 5);
            c.setWidth(10);
        }
        rect = symmetricAboutAxis(c);
        b2x += 6;
        // The content moves 6 right, leaving 6 pixels for each bar, and the rect gains 6 on every
        // side.
        rect = rect.translated(6, 0).adjusted(-6, -6, 6, 6);
        break;
    }
    default:
        // Juxtaposition, and any other code a damaged string puts between two
        // groups: the operands side by side.
        rect = r1;
        b2x += rect.right() - r2.left() + 4;
        rect |= r2.translated(b2x, b2y);
        break;
    }
    layoutFinish(p);
}

void box::drawSymbol(QPainter& p, int x, int y)
{
    const int c = text.isEmpty() ? 0 : text.at(0).unicode();
    const int s = fontSize;
    // Pen and brush are saved first; the brush takes the pen colour so the integral and sum
    // polygons are filled.
    QPen pen = p.pen();
    const QPen oldPen = pen;
    const QBrush oldBrush = p.brush();
    p.setBrush(pen.color());
    switch (c) {
    case INTEGRAL_SIGN: {
        const int g = 4 * s / 3, m = g / 16, o = g / 4, l = g / 12;
        QPolygon poly;
        poly << QPoint(o - m, 0) << QPoint(m + o, m - g) << QPoint(g / 2 - m, -g)
             << QPoint(g / 2 + g / 24, g / 8 - g) << QPoint(g / 2 - m, m - g) << QPoint(o + l, g / 8 - g)
             << QPoint(m + o, 0) << QPoint(o - m, g - m) << QPoint(m, g) << QPoint(-g / 24, g - g / 8)
             << QPoint(m, g - m) << QPoint(o - l, g - g / 8);
        p.drawPolygon(poly.translated(x, y));
        break;
    }
    case SUM_SIGN: {
        const int g = 6 * s, h = g / 10, e = g / 80, m = g / 5;
        QPolygon poly;
        poly << QPoint(m, -h) << QPoint(0, -h) << QPoint(h, 0) << QPoint(0, h) << QPoint(m, h)
             << QPoint(m, h - e) << QPoint(g / 40, h - e) << QPoint(h + e, 0) << QPoint(g / 40, e - h)
             << QPoint(m, e - h);
        p.drawPolygon(poly.translated(x, y));
        break;
    }
    case PRODUCT_SIGN: {
        const int g = 6 * s;
        pen.setWidth(g / 40);
        p.setPen(pen);
        p.drawLine(x, y - g / 10, x + g / 5, y - g / 10);
        p.drawLine(x, y + g / 10, x + g / 10 - g / 40, y + g / 10);
        p.drawLine(x + g / 10 + g / 40, y + g / 10, x + g / 5, y + g / 10);
        pen.setWidth(g / 30);
        p.setPen(pen);
        p.drawLine(x + g / 20 - g / 80, y - g / 10, x + g / 20 - g / 80, y + g / 10);
        p.drawLine(x + g / 5 + g / 80 - g / 20, y - g / 10, x + g / 5 + g / 80 - g / 20, y + g / 10);
        break;
    }
    case ARROW_SIGN:
        pen.setWidth(s / 8);
        p.setPen(pen);
        p.drawLine(x, y, x + s, y);
        p.drawLine(x + s - s / 16, y, x + s - s / 4 - s / 16, y - s / 4);
        p.drawLine(x + s - s / 16, y, x + s - s / 4 - s / 16, y + s / 4);
        break;
    default:
        if (c >= SYMBOL_BASE + 32) {
            p.setFont(symbolFont(s));
            p.drawText(x, y + rely, QString(formulachars::symbolToUnicode(ushort(c - SYMBOL_BASE))));
        }
        break;
    }
    // The caller's pen comes back, but with width 1.
    pen = oldPen;
    pen.setWidth(1);
    p.setPen(pen);
    p.setBrush(oldBrush);
}

void box::draw(QPainter& p, int x, int y, const QFont* f, void* spare, const QColor* color)
{
    BusyGuard guard(this);
    // A dirty box is laid out again at its own fontSize; f plays no part in that layout.
    if (dirty)
        calculate(p, fontSize);
    // lastx and lasty keep where this box was last drawn.
    lastx = x;
    lasty = y;
    const QFont oldFont = p.font();
    const QPen oldPen = p.pen();
    p.setFont(font);
    // A given colour replaces only the pen colour; width and style are kept.
    if (color)
        p.setPen(QPen(*color, oldPen.widthF(), oldPen.style()));
    if (isReference()) {
        // A reference draws its target at its own place; a missing or busy target gets an 8 by 8
        // outline.
        if (b1 && !b1->busy)
            b1->draw(p, x + b1x, y + b1y, f, spare, color);
        else
            p.drawRect(x + rect.left(), y + (rect.top() + rect.bottom()) / 2 - 4, 7, 7);
        p.setFont(oldFont);
        p.setPen(oldPen);
        return;
    }
    if (b1)
        b1->draw(p, x + b1x, y + b1y, f, spare, color);
    if (b2)
        b2->draw(p, x + b2x, y + b2y, f, spare, color);
    p.setFont(font);

    QPen thin = p.pen();
    // Lines are 2 pixels wide from font size 17 up.
    thin.setWidth(fontSize < 17 ? 1 : 2);
    const int h = rect.height();
    switch (type) {
    case PAREN: {
        QPen pen = p.pen();
        pen.setWidth(2);
        p.setPen(pen);
        // Qt angles are in sixteenths of a degree: the left arc runs 100 to 260 degrees, opening
        // right, and the right arc -80 to 80 degrees.
        p.drawArc(QRect(x + rect.left() + 2, y + rect.top(), 2 * b2x, h), 100 * 16, 160 * 16);
        p.drawArc(QRect(x + rect.right() - 2 * b2x, y + rect.top(), 2 * b2x, h), -80 * 16, 160 * 16);
        break;
    }
    case TIMES: {
        p.setBrush(p.pen().color());
        const QPen keep = p.pen();
        p.setPen(Qt::NoPen);
        // The dot is filled without an outline, a fifth of the font size across and centred on
        // rely.
        p.drawEllipse(QRect(x + relx, y + rely - fontSize / 10, fontSize / 5, fontSize / 5));
        p.setPen(keep);
        p.setBrush(Qt::NoBrush);
        break;
    }
    case PLUS:
    case MINUS:
    case EQUALS:
    case LESS:
    case GREATER:
        p.drawText(x + relx, y + rely, QString(QChar(ushort(type))));
        break;
    case SLASH:
        p.setPen(thin);
        p.drawLine(x + relx, y + rect.bottom(), x + relx + h / 2, y + rect.top());
        break;
    case FRACTION:
        p.setPen(thin);
        // rely + 2 is 0 after the lift in calculate, so the bar is drawn on the axis.
        p.drawLine(x + rect.left(), y + rely + 2, x + rect.right(), y + rely + 2);
        break;
    case ABSOLUTE:
        p.setPen(thin);
        p.drawLine(x + rect.left() + 2, y + rect.top(), x + rect.left() + 2, y + rect.bottom());
        p.drawLine(x + rect.right() - 2, y + rect.top(), x + rect.right() - 2, y + rect.bottom());
        break;
    case BRACKET: {
        p.setPen(thin);
        const int l = x + rect.left() + 2, r = x + rect.right() - 2;
        const int top = y + rect.top() + (thin.width() > 1 ? 1 : 0), bottom = y + rect.bottom() - 1;
        p.drawLine(l, y + rect.top(), l, y + rect.bottom());
        p.drawLine(r, y + rect.top(), r, y + rect.bottom());
        p.drawLine(l, top, l + 5, top);
        p.drawLine(l, bottom, l + 5, bottom);
        p.drawLine(r, top, r - 5, top);
        p.drawLine(r, bottom, r - 5, bottom);
        break;
    }
    case ROOT: {
        const QRect rr = b2 ? b2->rect.translated(b2x, b2y) : QRect();
        const int e = slant;
        const int midY = y + (rr.top() + rr.bottom()) / 2;
        QPen pen = p.pen();
        pen.setWidth(1);
        p.setPen(pen);
        const QPoint start(x + rr.left() - 4, y + rr.top() - 4);
        p.drawLine(start, QPoint(x + rect.right(), start.y()));
        p.drawLine(start, QPoint(x + rr.left() - 2 * e / 3 - 3, y + rect.bottom()));
        pen.setWidth(2);
        p.setPen(pen);
        p.drawLine(QPoint(x + rr.left() - 2 * e / 3 - 4, y + rect.bottom()),
                   QPoint(x + rr.left() - e - 4, midY));
        pen.setWidth(1);
        p.setPen(pen);
        p.drawLine(QPoint(x + rr.left() - e - 4, midY), QPoint(x + rr.left() - e - 8, midY + 2));
        break;
    }
    case TEXT_BOX:
        if (!text.isEmpty()) {
            p.drawText(x, y + axis, text);
        } else if (!emptyIsOnePixel()) {
            // An 8 x 8 pixel outline: a stroked 7 x 7 rectangle covers 8 pixels.
            const QPen keep = p.pen();
            QPen pen = keep;
            pen.setWidth(1);
            p.setPen(pen);
            const QBrush oldBrush = p.brush();
            p.setBrush(Qt::NoBrush);
            p.drawRect(x - 4, y + (rect.top() + rect.bottom()) / 2 - 4, 7, 7);
            p.setBrush(oldBrush);
            p.setPen(keep);
        }
        break;
    case SYMBOL_BOX:
        drawSymbol(p, x, y);
        break;
    default:
        break;
    }
    p.setFont(oldFont);
    p.setPen(oldPen);
}

QRect box::getCursorPos(const box* target, int posinbox, int x, int y)
{
    if (this != target) {
        // A reference shows another formula; its boxes are never targets here.
        if (isReference() || busy)
            return QRect();
        BusyGuard guard(this);
        if (b1) {
            const QRect r = b1->getCursorPos(target, posinbox, x + b1x, y + b1y);
            if (!r.isEmpty())
                return r;
        }
        if (b2)
            return b2->getCursorPos(target, posinbox, x + b2x, y + b2y);
        return QRect();
    }
    const int h = glyphHeight;
    // The cursor starts two thirds of a glyph height above the axis and is three quarters of a
    // glyph tall.
    const int top = y - 2 * h / 3 + axis;
    int cx;
    switch (type) {
    case TIMES:
    case PLUS:
    case MINUS:
    case SLASH:
    case EQUALS:
    case LESS:
    case GREATER:
        // posinbox 1 puts the cursor after the operator, just left of the right operand; any other
        // value puts it just before the sign.
        if (posinbox == 1)
            cx = b2 ? x + b2->rect.left() + b2x + 1 : x + rect.right() + 1;
        else
            cx = x + relx - 1;
        break;
    case TEXT_BOX: {
        // posinbox is clamped to 0 through the text length, with a warning when it was too large.
        if (!FORMULA_CHECK(posinbox <= (int)text.length(), "i.posinbox <= (int)text.length()", kSource))
            posinbox = int(text.length());
        if (posinbox < 0)
            posinbox = 0;
        if (text.isEmpty()) {
            cx = x + (rect.left() + rect.right()) / 2 - 1;
        } else if (posinbox == 0) {
            cx = x + rect.left() - 1;
        } else {
            const QFontMetrics fm(font);
            // The same trailing-dot measure as layoutText, so a cursor after a trailing space
            // lands past it.
            const QRect r = fm.boundingRect(text.left(posinbox) + QLatin1Char('.'));
            cx = x + r.right() - (fm.horizontalAdvance(QLatin1Char('.')) + 2);
        }
        break;
    }
    default:
        // Other operators have two cursor places: 1 just right of the box, anything else just left
        // of it.
        cx = posinbox == 1 ? x + rect.right() + 1 : x + rect.left() - 1;
        break;
    }
    return QRect(cx, top, 1, std::max(1, 3 * h / 4));
}
