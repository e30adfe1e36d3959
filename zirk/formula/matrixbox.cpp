/*
 * Lays out, draws and searches a grid of element boxes stored column by column. addElem appends
 * elements in that order and sets their parent links, which forgetChild and the destructor undo.
 * calculate fills offsets, one per element and relative to the matrix's origin, and draw and
 * getCursorPos add those offsets to their x and y.
 */
#include "formula/matrixbox.h"

#include "formula/formulachars.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

// Source tag passed to each FORMULA_CHECK in this file.
static const char* const kSource = "formula/matrixbox";

matrixbox::matrixbox(int w, int h) : box(MATRIX, nullptr, nullptr), width(w), height(h)
{
}

matrixbox::~matrixbox()
{
    // Elements are not deleted here; only back-links that still point at this matrix are cleared.
    for (box* e : elems)
        if (e && e->parent == this)
            e->parent = nullptr;
}

void matrixbox::forgetChild(box* child)
{
    // The slot is nulled, not removed, so the later elements keep their row and column.
    for (box*& e : elems)
        if (e == child)
            e = nullptr;
}

void matrixbox::addElem(box* e)
{
    // The check is done in 64 bits so that width * height cannot overflow. offsets grows in step
    // with elems, and a null element still takes a slot.
    FORMULA_CHECK(qint64(elems.size()) < qint64(width) * height, "(int)elems.size() < width * height",
                  kSource);
    elems.append(e);
    offsets.append(QPoint());
    if (e)
        e->parent = this;
    makeDirty();
}

void matrixbox::calculate(QPainter& p, int fontsize, const QFont* f)
{
    if (!dirty)
        return;
    layoutStart(p, fontsize, f);
    const int n = int(elems.size());
    FORMULA_CHECK(qint64(n) == qint64(width) * height, "(int)elems.size() == width * height", kSource);
    // A damaged header must not stop the layout: lay out what is there.
    const int rows = std::max(1, height);
    offsets.fill(QPoint(), n);
    for (int i = 0; i < n; ++i) {
        if (!FORMULA_CHECK(elems[i] != nullptr, "elems[i] != NULL", kSource))
            continue;
        elems[i]->calculate(p, fontSize);
        // Centres each element on x 0: a rect from -3 to 7 gives an offset of -2.
        offsets[i].setX(-(elems[i]->rect.left() + elems[i]->rect.right()) / 2);
    }
    if (n == 0) {
        const QRect plus = p.fontMetrics().boundingRect(QLatin1Char('+'));
        // An empty matrix gets a small placeholder as tall as a '+', shifted to the axis.
        rect = QRect(QPoint(-4, plus.top()), QPoint(3, plus.bottom())).translated(0, axis);
        layoutFinish(p);
        return;
    }
    // This is n / rows rounded up, and rows is at least 1, so the divisor is never zero: 5
    // elements in 2 rows make 3 columns.
    const int cols = (n + rows - 1) / rows;
    int total = 0;
    for (int c = 0; c < cols; ++c) {
        int widest = 0;
        for (int k = c * rows; k < std::min(n, (c + 1) * rows); ++k)
            if (elems[k])
                widest = std::max(widest, elems[k]->rect.width());
        for (int k = c * rows; k < std::min(n, (c + 1) * rows); ++k)
            offsets[k].rx() += widest / 2 + total;
        total += widest + 12;
    }
    rect = QRect(-4, 0, total - 4, 0);
    int totalY = 0;
    for (int r = 0; r < std::min(rows, n); ++r) {
        int ascent = 0, descent = 0;
        for (int k = r; k < n; k += rows)
            if (elems[k]) {
                ascent = std::max(ascent, -elems[k]->rect.top());
                descent = std::max(descent, elems[k]->rect.bottom());
            }
        for (int k = r; k < n; k += rows)
            offsets[k].ry() += ascent + totalY;
        totalY += ascent + descent + 12;
    }
    // Rows are stacked from 0 and then shifted up by half the height, not counting the last gap.
    // Two rows of ascent 10 and descent 4 give totalY 52, height 40, top -20, and baselines at -10
    // and 16.
    const int top = -(totalY - 12) / 2;
    rect.setTop(top);
    rect.setHeight(totalY - 12);
    for (QPoint& o : offsets)
        o.ry() += top;
    layoutFinish(p);
}

void matrixbox::draw(QPainter& p, int x, int y, const QFont* f, void* spare, const QColor* color)
{
    if (dirty)
        calculate(p, fontSize);
    lastx = x;
    lasty = y;
    for (int i = 0; i < elems.size(); ++i)
        if (elems[i])
            elems[i]->draw(p, x + offsets[i].x(), y + offsets[i].y(), f, spare, color);
}

QRect matrixbox::getCursorPos(const box* target, int posinbox, int x, int y)
{
    if (this != target) {
        for (int i = 0; i < elems.size(); ++i) {
            if (!elems[i])
                continue;
            const QRect r = elems[i]->getCursorPos(target, posinbox, x + offsets[i].x(), y + offsets[i].y());
            // The first element that reports a non-empty rect holds the target; an empty rect
            // means it was not found.
            if (!r.isEmpty())
                return r;
        }
        return QRect();
    }
    return box::getCursorPos(target, posinbox, x, y);
}
