// Style operations: what the selection (or the style of new objects) has, and
// changing one property of it.
#include "document/zirkdocument.h"

#include "geometry/drawstyle.h"
#include "graph/g_assert.h"
#include "graph/g_kinds.h"
#include "graph/g_ref.h"

namespace {

// One answer for all selected objects, or the mixed answer.
template<class Read, class T> T commonValue(const G_refs& refs, Read read, T mixed)
{
    bool first = true;
    T value = mixed;
    for (const G_ref* ref : refs) {
        const T v = read(ref);
        if (first) {
            value = v;
            first = false;
        } else if (!(v == value)) {
            return mixed;
        }
    }
    return value;
}

QColor colorOf(const G_ref* ref)
{
    return (ref->type & G_FILLED) ? ref->drawstyle->brush.color() : ref->drawstyle->pen.color();
}

} // namespace

QColor ZirkDocument::currentColor()
{
    if (!canEditChangeColor())
        G_assertFailed("canEditChangeColor()", "menu", __LINE__);
    if (selectedRefs.isEmpty())
        return mDrawstyle->pen.color();
    return commonValue(selectedRefs, colorOf, QColor());
}

int ZirkDocument::currentPenStyle()
{
    if (!canEditChangeLinestyle())
        G_assertFailed("canEditChangeLinestyle()", "menu", __LINE__);
    if (selectedRefs.isEmpty())
        return int(mDrawstyle->pen.style());
    return commonValue(
        selectedRefs, [](const G_ref* r) { return int(r->drawstyle->pen.style()); }, 0);
}

int ZirkDocument::currentPenWidth()
{
    if (!canEditChangeLinestyle())
        G_assertFailed("canEditChangeLinestyle()", "menu", __LINE__);
    if (selectedRefs.isEmpty())
        return mDrawstyle->pen.width();
    return commonValue(
        selectedRefs, [](const G_ref* r) { return r->drawstyle->pen.width(); }, -1);
}

int ZirkDocument::currentPointStyle()
{
    if (!canEditChangePointstyle())
        G_assertFailed("canEditChangePointstyle()", "menu", __LINE__);
    if (selectedRefs.isEmpty())
        return mDrawstyle->pointStyle;
    return commonValue(
        selectedRefs, [](const G_ref* r) { return r->drawstyle->pointStyle; }, 0);
}

int ZirkDocument::currentFontSize()
{
    if (!canEditChangeFont())
        G_assertFailed("canEditChangeFont()", "menu", __LINE__);
    if (selectedRefs.isEmpty())
        return mDrawstyle->font.pointSize();
    return commonValue(
        selectedRefs, [](const G_ref* r) { return r->drawstyle->font.pointSize(); }, -1);
}

QFont ZirkDocument::currentFont()
{
    if (!canEditChangeFont())
        G_assertFailed("canEditChangeFont()", "menu", __LINE__);
    if (selectedRefs.isEmpty())
        return mDrawstyle->font;
    return commonValue(
        selectedRefs, [](const G_ref* r) { return r->drawstyle->font; }, QFont());
}

template<class Change> void ZirkDocument::changeStyle(Change change)
{
    auto restyled = [&change](const G_drawstyle* from) {
        int pointStyle = from->pointStyle;
        QFont font = from->font;
        QPen pen = from->pen;
        QBrush brush = from->brush;
        change(pointStyle, font, pen, brush);
        return G_drawstyle::match(pointStyle, &font, &pen, &brush);
    };
    if (selectedRefs.isEmpty()) {
        G_drawstyle* s = restyled(mDrawstyle);
        mDrawstyle->release();
        mDrawstyle = s;
        return;
    }
    for (G_ref* ref : selectedRefs)
        ref->setDrawstyle(restyled(ref->drawstyle));
    emit documentChanged();
    setModified(true);
}

void ZirkDocument::setColor(const QColor& color)
{
    if (!canEditChangeColor())
        G_assertFailed("canEditChangeColor()", "menu", __LINE__);
    changeStyle([&color](int&, QFont&, QPen& pen, QBrush& brush) {
        pen.setColor(color);
        brush.setColor(color);
    });
}

void ZirkDocument::setPenStyle(int style)
{
    if (!canEditChangeLinestyle())
        G_assertFailed("canEditChangeLinestyle()", "menu", __LINE__);
    changeStyle([style](int&, QFont&, QPen& pen, QBrush&) { pen.setStyle(Qt::PenStyle(style)); });
}

void ZirkDocument::setPenWidth(int width)
{
    if (!canEditChangeLinestyle())
        G_assertFailed("canEditChangeLinestyle()", "menu", __LINE__);
    changeStyle([width](int&, QFont&, QPen& pen, QBrush&) { pen.setWidth(width); });
}

void ZirkDocument::setPointStyle(int style)
{
    if (!canEditChangePointstyle())
        G_assertFailed("canEditChangePointstyle()", "menu", __LINE__);
    changeStyle([style](int& pointStyle, QFont&, QPen&, QBrush&) { pointStyle = style; });
}

void ZirkDocument::setFontSize(int size)
{
    if (!canEditChangeFont())
        G_assertFailed("canEditChangeFont()", "menu", __LINE__);
    changeStyle([size](int&, QFont& font, QPen&, QBrush&) { font.setPointSize(size); });
}

void ZirkDocument::setFont(const QFont& newFont)
{
    if (!canEditChangeFont())
        G_assertFailed("canEditChangeFont()", "menu", __LINE__);
    changeStyle([&newFont](int&, QFont& font, QPen&, QBrush&) { font = newFont; });
}
