// The box tree: building it from the normalised string, laying it out and drawing it.
#include "formula/kformula.h"

#include "formula/matrixbox.h"

#include <QPaintDevice>
#include <QPainter>

using namespace formulachars;

// Source name that every FORMULA_CHECK in this file reports with.
static const char* const kSource = "formula/kformula";

ReferenceFetcher::~ReferenceFetcher() = default;

namespace {

// Points every cursor record whose string position lies in [offset, offset + n], end included, at
// leaf b, with posinbox counted from the leaf's start: offset 5 and n 3 give positions 5 to 8 the
// places 0 to 3. It overwrites earlier owners, so a position shared with a leaf built before goes
// to this one.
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

// evaluating decides whether parse inserts implicit products and whether evaluate computes
// anything.
KFormula::KFormula(bool e) : evaluating(e)
{
}

KFormula::~KFormula()
{
    clearBoxes();
}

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
    // A copy is kept, so the caller keeps its own font; every box is marked dirty because sizes
    // depend on the font.
    ownFont.reset(f ? new QFont(*f) : nullptr);
    markAllDirty();
}

void KFormula::setColor(const QColor* c)
{
    // Colour only affects drawing, so no box is marked dirty.
    ownColor.reset(c ? new QColor(*c) : nullptr);
}

void KFormula::setReferenceFetcher(ReferenceFetcher* f)
{
    // Resetting with the pointer already held would delete the fetcher still in use, hence the
    // comparison.
    if (fetcher.get() != f)
        fetcher.reset(f);
}

void KFormula::markAllDirty()
{
    for (box* b : boxes)
        b->makeDirty();
}

// Builds the box for s[offset, offset + n) recursively; children are appended to boxes before
// their parent, so the root ends up last, which root() and clearBoxes rely on.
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
    // For "{{ab}}" at offset 0 with n 6 the close is the last character twice, leaving offset 2, n
    // 2; after a break, q is the close of the left operand's group, which the operator branch
    // uses.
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
            // When the fetcher or the target formula is missing, the reference box gets no target
            // here; calculate links it later.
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
            // Width and height are the codes of the characters three and one before the left
            // group's close, 0 when that place falls outside the range.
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
                    // Only groups followed by an element separator become elements; other groups
                    // in the body are skipped.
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
            // For "{a}+{b}" q is 2 and opPos 3: the left operand is the range of "a", the right
            // one runs from 4 to the end, and the recursive call strips its braces.
            box* left = buildBoxes(s, offset + 1, q - offset - 1, info, depth + 1);
            box* right = buildBoxes(s, opPos + 1, end - opPos - 1, info, depth + 1);
            b = new box(c, left, right);
        }
        // The operator box takes only the records its children left unassigned, its braces and
        // operator character: place 0 up to the operator, 1 after it.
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

void KFormula::calculate(QPainter& p)
{
    // A formula reached again through its own references is already being laid out.
    if (calculating)
        return;
    calculating = true;
    // On a printer every box is laid out anew rather than reusing a layout made for another
    // device.
    if (p.device() && p.device()->devType() == QInternal::Printer)
        markAllDirty();
    box* r = root();
    if (r && r->dirty) {
        // Each reference box is relinked to the current root of its formula, which a reparse
        // replaces, keeping the target's references list in step; the target is laid out first so
        // its size is known, except for a self reference.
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
    // The offsets put the centre of the root's rectangle on (posx, posy): left -10, right 30 and
    // posx 100 give x 90.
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
    // Same centring as draw, so the cursor lands where the box was drawn.
    return r->getCursorPos(b, posinbox, posx - (rc.left() + rc.right()) / 2,
                           posy - (rc.top() + rc.bottom()) / 2);
}
