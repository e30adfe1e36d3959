/*
 * Keeps one process-wide pool of reference-counted draw styles, so that objects with equal point
 * style, font, pen and brush share one style. match either retains the first pooled style that
 * fits or creates and pools a new one, and release deletes a style once its last reference is
 * gone. saveTable writes the distinct styles of a node list as a numbered table and returns the
 * row of each style. loadTable reads such a table back through match, so loaded styles merge with
 * equal ones already in the pool.
 */
#include "graph/g_drawstyle.h"

#include "graph/g_assert.h"
#include "graph/g_ref.h"
#include "graph/g_refs.h"

#include <QDataStream>

namespace {

QList<G_drawstyle*>& stylePool()
{
    // A function-local static, created on first use; entries leave it only through release.
    static QList<G_drawstyle*> styles;
    return styles;
}

// The largest row count written, since the table's count is stored as a qint16.
constexpr int maxStyles = 32766;

} // namespace

const QList<G_drawstyle*>& G_drawstyle::pool()
{
    return stylePool();
}

QFont G_drawstyle::defaultFont()
{
    // Normal weight: written as the legacy 50 in version-3 streams.
    return QFont(QStringLiteral("Arial"), 20, QFont::Normal, false);
}

QPen G_drawstyle::defaultPen()
{
    return QPen(QBrush(Qt::black), 0, Qt::SolidLine);
}

QBrush G_drawstyle::defaultBrush()
{
    return QBrush(Qt::black, Qt::Dense4Pattern);
}

// A zero point style or a null font, pen or brush means "any" when searching. The first fitting
// style in pool order wins: match(0, nullptr, &pen, nullptr) returns the first style with an equal
// pen, whatever its font. A new style fills the open criteria with the defaults, using point style
// 3.
G_drawstyle* G_drawstyle::match(int pointStyle, const QFont* font, const QPen* pen,
                                const QBrush* brush)
{
    for (G_drawstyle* s : stylePool()) {
        if ((pointStyle == 0 || s->pointStyle == pointStyle) && (!font || s->font == *font)
            && (!pen || s->pen == *pen) && (!brush || s->brush == *brush)) {
            s->retain();
            return s;
        }
    }
    auto* s = new G_drawstyle;
    s->pointStyle = pointStyle ? pointStyle : 3;
    s->font = font ? *font : defaultFont();
    s->pen = pen ? *pen : defaultPen();
    s->brush = brush ? *brush : defaultBrush();
    // The one reference belongs to the caller, just as a found style is retained for it.
    s->refcount = 1;
    stylePool().append(s);
    return s;
}

G_drawstyle* G_drawstyle::defaultStyle()
{
    const QFont font = defaultFont();
    const QPen pen = defaultPen();
    const QBrush brush = defaultBrush();
    return match(3, &font, &pen, &brush);
}

// Each match needs one release. The style is deleted when its count reaches zero, so the caller's
// pointer must not be used after its last release.
void G_drawstyle::release()
{
    if (--refcount > 0)
        return;
    stylePool().removeOne(this);
    delete this;
}

// Rows follow the order in which styles are first used in refs. Nodes without a style are skipped,
// and a style shared by many nodes gets one row.
QHash<const G_drawstyle*, int> G_drawstyle::saveTable(QDataStream& stream, const G_refs& refs)
{
    QHash<const G_drawstyle*, int> index;
    QList<const G_drawstyle*> rows;
    for (const G_ref* ref : refs) {
        const G_drawstyle* s = ref->drawstyle;
        if (!s || index.contains(s))
            continue;
        index.insert(s, int(rows.size()));
        rows.append(s);
    }
    int numStyles = int(rows.size());
    G_ASSERT(numStyles < 32767, "G_drawstyle");
    // Styles beyond the limit are not written, and their nodes are mapped to row 0. Example: with
    // 32770 distinct styles, rows 32766 to 32769 become 0 and the count written is 32766.
    if (numStyles > maxStyles) {
        for (auto it = index.begin(); it != index.end(); ++it) {
            if (it.value() >= maxStyles)
                it.value() = 0;
        }
        numStyles = maxStyles;
    }
    stream << qint16(numStyles);
    for (int i = 0; i < numStyles; ++i) {
        const G_drawstyle* s = rows.at(i);
        stream << qint8(s->pointStyle) << s->font << s->pen << s->brush;
    }
    return index;
}

QList<G_drawstyle*> G_drawstyle::loadTable(QDataStream& stream)
{
    QList<G_drawstyle*> styles;
    qint16 count = 0;
    stream >> count;
    // A stream error ends reading, so the list can be shorter than the stored count. A negative
    // count reads nothing.
    for (int i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        qint8 pointStyle = 0;
        QFont font;
        QPen pen;
        QBrush brush;
        stream >> pointStyle >> font >> pen >> brush;
        if (stream.status() != QDataStream::Ok)
            break;
        // A stored 0 would mean "any point style" to match.
        const int ps = pointStyle > 0 ? pointStyle : 3;
        // Each entry holds the one reference that match took for it.
        styles.append(match(ps, &font, &pen, &brush));
    }
    return styles;
}
