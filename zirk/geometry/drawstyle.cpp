#include "geometry/drawstyle.h"

#include "geometry/streamlimits.h"

#include <QDataStream>
#include <QIODevice>
#include <QTime>
#include <QtGlobal>

namespace {

QList<G_drawstyle*>& stylePool()
{
    static QList<G_drawstyle*> styles;
    return styles;
}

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

G_drawstyle* G_drawstyle::match(int pointStyle, const QFont* font, const QPen* pen, const QBrush* brush)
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

void G_drawstyle::release()
{
    if (--refcount > 0)
        return;
    stylePool().removeOne(this);
    delete this;
}

QHash<const G_drawstyle*, int> G_drawstyle::writeTable(QDataStream& stream,
                                                       const QList<const G_drawstyle*>& used)
{
    QHash<const G_drawstyle*, int> index;
    QList<const G_drawstyle*> rows;
    for (const G_drawstyle* s : used) {
        if (!s || index.contains(s))
            continue;
        index.insert(s, int(rows.size()));
        rows.append(s);
    }
    int numStyles = int(rows.size());
    if (!(numStyles < 32767))
        qWarning("ASSERT: \"%s\" in %s (%d)", "numStyles < 32767", "G_drawstyle", __LINE__);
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

namespace {

// What zirk writes in a table row, in the version-3 encodings: the point
// style (1 byte); the font: family (QString), point size x 10 (2 bytes), style
// hint, character set, weight and flags (1 byte each); the pen: style with cap
// and join (1 byte), width (1 byte) and colour (4 bytes); the brush: style
// (1 byte) and colour (4 bytes).
constexpr qint64 fontBytesAfterFamily = 6;
constexpr qint64 minRowBytes = 1 + 4 + fontBytesAfterFamily + 6 + 5;
// Family names are short; anything longer was not written by zirk.
constexpr qint64 maxFamilyBytes = 2 * 256;

// The first byte ahead, not consumed.
int peekByte(QDataStream& stream)
{
    char c = 0;
    if (!stream.device() || stream.device()->peek(&c, 1) != 1)
        return -1;
    return uchar(c);
}

// Reads one row; false, with the stream marked, on damage or on anything zirk
// never writes. Each field is looked at before Qt's reader sees it, because
// those readers allocate by counts taken from the data (a gradient's stops, a
// texture's image) before they find out the data is not there.
bool readRow(QDataStream& stream, qint8& pointStyle, QFont& font, QPen& pen, QBrush& brush)
{
    stream >> pointStyle;
    if (!streamLengthFits(stream, maxFamilyBytes))
        return streamDamage(stream);
    stream >> font;
    // Solid, dashed and dotted lines or none; no custom dash patterns.
    const int penStyle = peekByte(stream);
    if (penStyle < 0 || (penStyle & Qt::MPenStyle) > Qt::DashDotDotLine)
        return streamDamage(stream);
    stream >> pen;
    // Plain colours and the toolkit's patterns; no gradients or textures.
    const int brushStyle = peekByte(stream);
    if (brushStyle < 0 || brushStyle > Qt::DiagCrossPattern)
        return streamDamage(stream);
    stream >> brush;
    return stream.status() == QDataStream::Ok;
}

} // namespace

QList<G_drawstyle*> G_drawstyle::loadTable(QDataStream& stream)
{
    QList<G_drawstyle*> styles;
    qint16 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count < 0 || !streamHolds(stream, count, minRowBytes)) {
        streamDamage(stream);
        return styles;
    }
    styles.reserve(count);
    for (int i = 0; i < count; ++i) {
        qint8 pointStyle = 0;
        QFont font;
        QPen pen;
        QBrush brush;
        if (!readRow(stream, pointStyle, font, pen, brush)) {
            // Nothing half-loaded: the rows merged so far go again.
            for (G_drawstyle* s : styles)
                s->release();
            styles.clear();
            return styles;
        }
        // A stored 0 would mean "any point style" to match.
        const int ps = pointStyle > 0 ? pointStyle : 3;
        styles.append(match(ps, &font, &pen, &brush));
    }
    return styles;
}

QColor G_contrastColor(const QColor& objectColour, const QColor& background)
{
    auto distance2 = [](const QColor& a, const QColor& b) {
        const int dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
        return dr * dr + dg * dg + db * db;
    };
    // How far a candidate is from the nearer of the two colours it must stand out against.
    auto score = [&](const QColor& c) { return qMin(distance2(c, background), distance2(c, objectColour)); };
    const int red = score(QColor(255, 0, 0));
    const int black = score(QColor(0, 0, 0));
    const int white = score(QColor(255, 255, 255));
    if (red > black && red > white)
        return QColor(255, 0, 0);
    return white < black ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

QColor G_cyclingColor()
{
    return QColor::fromHsv((QTime::currentTime().msec() * 17) % 360, 255, 255);
}
