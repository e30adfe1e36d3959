// Style operations: what the selection (or the style of new objects) has, and
// changing one property of it.
#include "document/zirkstyles.h"

#include "document/zirkdocument.h"
#include "document/zirkpredicates.h"

#include "geometry/drawstyle.h"
#include "graph/g_assert.h"
#include "graph/g_kinds.h"
#include "graph/g_ref.h"

namespace {

// Reports a query its menu's predicate does not allow, as a command would.
void expectAllowed(bool allowed, const char* predicate, int line)
{
    // Only reports: the query still goes on and returns its value. The predicate's name and the
    // caller's line go into the report to show which menu check failed.
    if (!allowed)
        G_assertFailed(predicate, "menu", line);
}

// read(style, type) for every selected object, when they all agree (else
// mixed), or for the style of new objects when nothing is selected.
template<class Read, class T> T current(const ZirkDocument& document, Read read, T mixed)
{
    // With nothing selected the style of new objects answers, with type 0. No G_FILLED bit is set
    // then, so currentColor reads the pen colour.
    const G_refs& selected = document.selection().refs();
    if (selected.isEmpty())
        return read(*document.currentDrawstyle(), 0);
    // The first selected object sets the value, and the first one that differs returns mixed at
    // once. For example, pen widths 2, 2 and 3 give -1 from currentPenWidth.
    const T value = read(*selected.first()->drawstyle, selected.first()->type);
    for (const G_ref* ref : selected) {
        // Written as !(a == b), so a value type needs only operator==.
        if (!(read(*ref->drawstyle, ref->type) == value))
            return mixed;
    }
    return value;
}

} // namespace

QColor currentColor(const ZirkDocument& document)
{
    expectAllowed(canEditChangeColor(document.selection()), "canEditChangeColor()", __LINE__);
    // Filled objects answer with their brush colour and the others with their pen colour. So a
    // filled polygon and a segment agree when the polygon's brush matches the segment's pen,
    // whatever the polygon's pen is.
    return current(
        document,
        [](const G_drawstyle& s, int type) { return (type & G_FILLED) ? s.brush.color() : s.pen.color(); },
        QColor());
}

int currentPenStyle(const ZirkDocument& document)
{
    expectAllowed(canEditChangeLinestyle(document.selection()), "canEditChangeLinestyle()", __LINE__);
    return current(
        document, [](const G_drawstyle& s, int) { return int(s.pen.style()); }, 0);
}

int currentPenWidth(const ZirkDocument& document)
{
    expectAllowed(canEditChangeLinestyle(document.selection()), "canEditChangeLinestyle()", __LINE__);
    return current(
        document, [](const G_drawstyle& s, int) { return s.pen.width(); }, -1);
}

int currentPointStyle(const ZirkDocument& document)
{
    expectAllowed(canEditChangePointstyle(document.selection()), "canEditChangePointstyle()", __LINE__);
    return current(
        document, [](const G_drawstyle& s, int) { return s.pointStyle; }, 0);
}

int currentFontSize(const ZirkDocument& document)
{
    expectAllowed(canEditChangeFont(document.selection()), "canEditChangeFont()", __LINE__);
    return current(
        document, [](const G_drawstyle& s, int) { return s.font.pointSize(); }, -1);
}

QFont currentFont(const ZirkDocument& document)
{
    expectAllowed(canEditChangeFont(document.selection()), "canEditChangeFont()", __LINE__);
    return current(
        document, [](const G_drawstyle& s, int) { return s.font; }, QFont());
}

template<class Change> void ZirkDocument::changeStyle(Change change)
{
    // Copies the four parts of a style, lets change edit the copies and asks G_drawstyle::match
    // for a style with the result. The style passed in is not altered.
    auto restyled = [&change](const G_drawstyle* from) {
        int pointStyle = from->pointStyle;
        QFont font = from->font;
        QPen pen = from->pen;
        QBrush brush = from->brush;
        change(pointStyle, font, pen, brush);
        return G_drawstyle::match(pointStyle, &font, &pen, &brush);
    };
    // With nothing selected only the style of new objects changes. No object of the sketch moved,
    // so documentChanged is not emitted and the document is not marked modified.
    if (mSelection.refs().isEmpty()) {
        // The new style is taken from mDrawstyle before release is called on it, so its values are
        // read while the old style is still held.
        G_drawstyle* s = restyled(mDrawstyle);
        mDrawstyle->release();
        mDrawstyle = s;
        return;
    }
    // Each object is restyled from its own old style, so setting a colour keeps each object's
    // width, point style and font.
    for (G_ref* ref : mSelection.refs())
        ref->setDrawstyle(restyled(ref->drawstyle));
    emit documentChanged();
    setModified(true);
}

void ZirkDocument::setColor(const QColor& color)
{
    if (!canEditChangeColor(mSelection))
        G_assertFailed("canEditChangeColor()", "menu", __LINE__);
    changeStyle([&color](int&, QFont&, QPen& pen, QBrush& brush) {
        // Pen and brush both take the colour, so currentColor reads it back for filled and
        // unfilled objects alike.
        pen.setColor(color);
        brush.setColor(color);
    });
}

void ZirkDocument::setPenStyle(int style)
{
    if (!canEditChangeLinestyle(mSelection))
        G_assertFailed("canEditChangeLinestyle()", "menu", __LINE__);
    // The int comes from the menu and is cast straight to Qt::PenStyle.
    changeStyle([style](int&, QFont&, QPen& pen, QBrush&) { pen.setStyle(Qt::PenStyle(style)); });
}

void ZirkDocument::setPenWidth(int width)
{
    if (!canEditChangeLinestyle(mSelection))
        G_assertFailed("canEditChangeLinestyle()", "menu", __LINE__);
    changeStyle([width](int&, QFont&, QPen& pen, QBrush&) { pen.setWidth(width); });
}

void ZirkDocument::setPointStyle(int style)
{
    if (!canEditChangePointstyle(mSelection))
        G_assertFailed("canEditChangePointstyle()", "menu", __LINE__);
    // Only the point style changes; font, pen and brush pass through match unchanged.
    changeStyle([style](int& pointStyle, QFont&, QPen&, QBrush&) { pointStyle = style; });
}

void ZirkDocument::setFontSize(int size)
{
    if (!canEditChangeFont(mSelection))
        G_assertFailed("canEditChangeFont()", "menu", __LINE__);
    changeStyle([size](int&, QFont& font, QPen&, QBrush&) { font.setPointSize(size); });
}

void ZirkDocument::setFont(const QFont& newFont)
{
    if (!canEditChangeFont(mSelection))
        G_assertFailed("canEditChangeFont()", "menu", __LINE__);
    changeStyle([&newFont](int&, QFont& font, QPen&, QBrush&) { font = newFont; });
}
