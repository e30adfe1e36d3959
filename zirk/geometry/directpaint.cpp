#include "geometry/directpaint.h"

#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

thread_local G_directPainter* innermost = nullptr;

// The coverage mask of a thread: zero everywhere between fills.
struct Mask
{
    QImage image;
    bool busy = false;
};
thread_local Mask threadMask;

// The pattern's pixels as the toolkit fills them with a brush under a
// transform and brush origin: row y & 7 of `rows` holds device row y's pixels
// for x from 0 to `width` - 1 (the pattern repeats every 8 device pixels
// under a translation), transparent ones as 0.
struct Tile
{
    Qt::BrushStyle style;
    QRgb colour;
    qreal dx, dy;
    QPointF origin;
    int width;
    std::vector<quint32> rows;
};

const Tile& tileFor(const QBrush& brush, const QTransform& t, const QPointF& origin, int width)
{
    thread_local std::vector<Tile> tiles;
    const QRgb colour = brush.color().rgba();
    for (const Tile& tile : tiles) {
        if (tile.style == brush.style() && tile.colour == colour && tile.dx == t.dx() && tile.dy == t.dy()
            && tile.origin == origin && tile.width == width)
            return tile;
    }
    if (tiles.size() >= 16)
        tiles.clear();
    // Painted by the toolkit itself over device pixels 0..7.
    QImage probe(8, 8, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter p(&probe);
        p.setTransform(t);
        p.setBrushOrigin(origin);
        p.fillRect(t.inverted().mapRect(QRectF(-2, -2, 12, 12)), brush);
    }
    Tile tile{brush.style(), colour, t.dx(), t.dy(), origin, width, {}};
    tile.rows.resize(size_t(8) * size_t(width));
    for (int y = 0; y < 8; ++y) {
        const auto* pattern = reinterpret_cast<const quint32*>(probe.constScanLine(y));
        for (int x = 0; x < width; ++x)
            tile.rows[size_t(y * width + x)] = pattern[x & 7];
    }
    tiles.push_back(std::move(tile));
    return tiles.back();
}

// Puts the pattern's pixels where the mask is set and clears the mask, on
// n pixels; written without branches so that it runs in vector registers,
// the widest the processor has.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void copyCovered(uchar* covered, quint32* dest, const quint32* pattern, int n)
{
    for (int i = 0; i < n; ++i) {
        const quint32 take = (covered[i] != 0 && pattern[i] != 0) ? ~0u : 0u;
        dest[i] = (dest[i] & ~take) | (pattern[i] & take);
        covered[i] = 0;
    }
}

// ---------------------------------------------------------------- hairlines

// x * a / 255 per channel, rounded as the toolkit's blending rounds.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

// The 26.6 fixed-point form of a coordinate, truncated as the toolkit's
// hairline stepping has it.
inline int toF26Dot6(qreal v)
{
    return int(v * 64.);
}

// x / y in 16.16 fixed point: the minor axis's step per pixel.
inline int fixedDiv(int x, int y)
{
    return int(qint64(x) * 65536 / y);
}

// Writes the pixels of one hairline of an opaque colour within a rectangle.
struct HairlinePixels
{
    uchar* bits;
    qsizetype stride;
    QRect kept;
    quint32 colour;

    void put(int x, int y, int coverage) const
    {
        if (x < kept.left() || x > kept.right() || y < kept.top() || y > kept.bottom() || coverage <= 0)
            return;
        quint32& d = reinterpret_cast<quint32*>(bits + qsizetype(y) * stride)[x];
        const quint32 c = coverage < 255 ? byteMul(colour, quint32(coverage)) : colour;
        d = c + byteMul(d, 255 - qAlpha(c));
    }
};

// Cuts the line from (u1, v1) to (u2, v2) to min <= u <= max, moving v
// along; false when nothing of it is left.
bool clipAxis(qreal& u1, qreal& v1, qreal& u2, qreal& v2, qreal min, qreal max)
{
    if (u1 < min) {
        if (u2 <= min)
            return false;
        v1 += (v2 - v1) / (u2 - u1) * (min - u1);
        u1 = min;
    } else if (u1 > max) {
        if (u2 >= max)
            return false;
        v1 += (v2 - v1) / (u2 - u1) * (max - u1);
        u1 = max;
    }
    if (u2 < min) {
        v2 += (v2 - v1) / (u2 - u1) * (min - u2);
        u2 = min;
    } else if (u2 > max) {
        v2 += (v2 - v1) / (u2 - u1) * (max - u2);
        u2 = max;
    }
    return true;
}

// Cuts the line to the device's rectangle widened by a pixel on the top and
// left and two on the bottom and right, in floating point, first across and
// then down, as the toolkit does before it steps; false when nothing of it
// is left.
bool clipToDevice(qreal& x1, qreal& y1, qreal& x2, qreal& y2, const QRect& device)
{
    return clipAxis(x1, y1, x2, y2, device.left() - 1, device.right() + 2)
        && clipAxis(y1, x1, y2, x2, device.top() - 1, device.bottom() + 2);
}

// Steps along the major axis u from u1 to u2 (26.6) with the minor axis v
// in 16.16 starting at v1 (26.6), vinc per step; put(u, v, coverage) draws.
// Only the steps whose pixels can fall within [lo, hi] on the major axis
// or, through the minor axis, within [vlo, vhi] are taken.
template<class Put>
void stepHairline(int u1, int v1, int u2, int vinc, bool caps, int lo, int hi, int vlo, int vhi, Put&& put)
{
    int v = (v1 - 32) * (1 << 10);
    v -= (((u1 & 63) - 32) * vinc) >> 6;
    if (caps) {
        u1 -= 32;
        v -= vinc >> 1;
        u2 += 32;
    }
    int u = u1 >> 6;
    const int us = u2 >> 6;
    int alphaStart, alphaEnd;
    if (u == us) {
        alphaStart = u2 - u1;
        alphaEnd = 0;
    } else {
        alphaStart = 64 - (u1 & 63);
        alphaEnd = u2 & 63;
    }
    auto both = [&](int at, int pos, int scale) {
        const int alpha = quint8(pos >> 8);
        put(at, pos >> 16, (255 - alpha) * scale >> 6);
        put(at, (pos >> 16) + 1, alpha * scale >> 6);
    };
    both(u, v, alphaStart);
    v += vinc;
    ++u;
    // The steps in between: v is linear in u, so those whose pixels lie
    // outside the kept rows or columns are passed over in one go.
    int first = std::max(u, lo);
    int last = std::min(us - 1, hi);
    if (vinc != 0) {
        // Steps k from u where v's pixel row (v >> 16 or one more) meets
        // [vlo, vhi]: v + k * vinc within [(vlo - 1) << 16, (vhi + 1) << 16).
        const qint64 from = (qint64(vlo) - 1) * 65536 - v;
        const qint64 to = (qint64(vhi) + 1) * 65536 - v;
        qint64 kmin, kmax;
        if (vinc > 0) {
            kmin = from <= 0 ? 0 : (from + vinc - 1) / vinc;
            kmax = to <= 0 ? -1 : (to - 1) / vinc;
        } else {
            const qint64 n = -qint64(vinc);
            kmin = to > 0 ? 0 : (-to + n) / n;
            kmax = from > 0 ? -1 : (-from) / n;
        }
        first = int(std::max<qint64>(first, u + kmin));
        last = int(std::min<qint64>(last, u + kmax));
    } else if ((v >> 16) + 1 < vlo || (v >> 16) > vhi) {
        last = first - 1;
    }
    for (int at = first; at <= last; ++at)
        both(at, v + (at - u) * vinc, 64);
    if (alphaEnd)
        both(us, v + (us - u) * vinc, alphaEnd);
}

bool handledBrush(const QBrush& brush)
{
    return brush.style() >= Qt::Dense1Pattern && brush.style() <= Qt::DiagCrossPattern
        && brush.transform().isIdentity() && brush.color().alpha() == 255;
}

} // namespace

G_directPainter::G_directPainter(QPainter& painter, QImage& image, const QRect& kept)
    : mPainter(painter), mImage(image), mKept(kept & image.rect()), mOuter(innermost)
{
    innermost = this;
}

G_directPainter::~G_directPainter()
{
    if (mMaskPainter) {
        mMaskPainter->end();
        threadMask.busy = false;
    }
    innermost = mOuter;
}

G_directPainter* G_directPainter::serving(const QPainter& painter)
{
    for (G_directPainter* d = innermost; d; d = d->mOuter) {
        if (&d->mPainter == &painter)
            return d;
    }
    return nullptr;
}

// Painting on the image itself, in a format whose pixels are written here,
// with plain source-over at full opacity and a translation.
bool G_directPainter::plainRaster() const
{
    const QPainter& p = mPainter;
    const QImage::Format format = mImage.format();
    return p.device() == &mImage
        && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
        && mImage.devicePixelRatio() == 1 && mImage.isDetached()
        && p.compositionMode() == QPainter::CompositionMode_SourceOver && p.opacity() == 1.0
        && p.combinedTransform().type() <= QTransform::TxTranslate;
}

bool G_directPainter::fillPattern(const QRect& extents, const std::function<void(QPainter&)>& draw)
{
    QPainter& p = mPainter;
    if (!handledBrush(p.brush()) || p.pen().style() != Qt::NoPen || !plainRaster()
        || p.testRenderHint(QPainter::Antialiasing) || p.testRenderHint(QPainter::NonCosmeticBrushPatterns)
        || p.backgroundMode() != Qt::TransparentMode)
        return false;
    const QTransform t = p.combinedTransform();
    if (!mMaskPainter) {
        if (threadMask.busy)
            return false;
        if (threadMask.image.size() != mImage.size()) {
            threadMask.image = QImage(mImage.size(), QImage::Format_Alpha8);
            threadMask.image.fill(0);
        }
        threadMask.busy = true;
        mMaskPainter = std::make_unique<QPainter>(&threadMask.image);
        mMaskPainter->setPen(Qt::NoPen);
        mMaskPainter->setBrush(QColor(0, 0, 0, 255));
    }

    // Room for the roundings of the shape's corners and angles.
    const QRect scan = t.mapRect(QRectF(extents)).toAlignedRect().adjusted(-8, -8, 8, 8) & mKept;
    if (scan.isEmpty())
        return true;

    // The solid fill covers what the pattern fill would; the clip keeps it
    // within what is read back and cleared below.
    QPainter& m = *mMaskPainter;
    m.resetTransform();
    m.setClipRect(scan);
    m.setTransform(t);
    draw(m);

    const Tile& tile = tileFor(p.brush(), t, p.brushOrigin(), mImage.width());
    QImage& mask = threadMask.image;
    uchar* maskBits = mask.bits();
    uchar* imageBits = mImage.bits();
    constexpr int block = 32;
    for (int y = scan.top(); y <= scan.bottom(); ++y) {
        uchar* covered = maskBits + qsizetype(y) * mask.bytesPerLine();
        auto* dest = reinterpret_cast<quint32*>(imageBits + qsizetype(y) * mImage.bytesPerLine());
        const quint32* pattern = &tile.rows[size_t((y & 7) * tile.width)];
        const int end = scan.right() + 1;
        int x = scan.left();
        // Blocks that the shape does not cover are skipped whole.
        for (; x + block <= end; x += block) {
            quint64 words[block / 8];
            std::memcpy(words, covered + x, sizeof words);
            quint64 any = 0;
            for (quint64 w : words)
                any |= w;
            if (any)
                copyCovered(covered + x, dest + x, pattern + x, block);
        }
        copyCovered(covered + x, dest + x, pattern + x, end - x);
    }
    return true;
}

bool G_directPainter::strokeLine(const QPoint& a, const QPoint& b)
{
    QPainter& p = mPainter;
    const QPen& pen = p.pen();
    if (a == b || pen.widthF() != 0 || pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern
        || pen.color().alpha() != 255 || !p.testRenderHint(QPainter::Antialiasing) || p.hasClipping()
        || !plainRaster())
        return false;
    const QTransform t = p.combinedTransform();
    qreal x1 = a.x() + t.dx(), y1 = a.y() + t.dy(), x2 = b.x() + t.dx(), y2 = b.y() + t.dy();
    if (!clipToDevice(x1, y1, x2, y2, mImage.rect()))
        return true;
    int fx1 = toF26Dot6(x1), fy1 = toF26Dot6(y1), fx2 = toF26Dot6(x2), fy2 = toF26Dot6(y2);
    const bool caps = pen.capStyle() != Qt::FlatCap;
    const HairlinePixels pixels{mImage.bits(), mImage.bytesPerLine(), mKept, pen.color().rgba()};
    const QRect& k = mKept;
    if (std::abs(fx2 - fx1) < std::abs(fy2 - fy1)) {
        // Steep: steps down the rows.
        if (fy1 > fy2) {
            std::swap(fx1, fx2);
            std::swap(fy1, fy2);
        }
        stepHairline(fy1, fx1, fy2, fixedDiv(fx2 - fx1, fy2 - fy1), caps, k.top(), k.bottom(), k.left(),
                     k.right(), [&](int y, int x, int c) { pixels.put(x, y, c); });
    } else {
        if (fx1 == fx2)
            return true;
        if (fx1 > fx2) {
            std::swap(fx1, fx2);
            std::swap(fy1, fy2);
        }
        stepHairline(fx1, fy1, fx2, fixedDiv(fy2 - fy1, fx2 - fx1), caps, k.left(), k.right(), k.top(),
                     k.bottom(), [&](int x, int y, int c) { pixels.put(x, y, c); });
    }
    return true;
}

void G_fillShape(QPainter& painter, const QRect& extents, const std::function<void(QPainter&)>& draw)
{
    if (G_directPainter* direct = G_directPainter::serving(painter);
        direct && direct->fillPattern(extents, draw))
        return;
    draw(painter);
}

void G_strokeLine(QPainter& painter, const QPoint& a, const QPoint& b)
{
    if (G_directPainter* direct = G_directPainter::serving(painter); direct && direct->strokeLine(a, b))
        return;
    painter.drawLine(a, b);
}
