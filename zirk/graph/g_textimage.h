#pragma once

// Formulas (labels, shown values) drawn once into a transparent image and
// then copied: laying out and shaping text again on every repaint costs far
// more than copying. What a formula looks like depends only on its text, the
// formulas its references show, the font, the colour and where the device
// puts it within a pixel; on the raster engine blending the premultiplied
// copy gives the pixels that drawing in place gives.
#include "formula/formulachars.h"
#include "formula/kformula.h"
#include "geometry/paint.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace G_textImage {

// Appends what decides the formula's look to out: its text and, for every
// reference, the shown formula's in turn. False when that cannot be told (a
// formula with a font or colour of its own, an unknown reference, too deep).
inline bool signature(const KFormula& formula, QString& out, int depth = 0)
{
    if (depth > 8 || formula.font() || formula.color())
        return false;
    const QString& text = formula.normalized();
    out += text;
    out += QChar(0x1f);
    const QSize size = formula.size();
    out += QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
    for (QChar c : text) {
        if (!formulachars::isReference(c.unicode()))
            continue;
        ReferenceFetcher* fetcher = formula.referenceFetcher();
        KFormula* shown = fetcher ? fetcher->formulaAt(c.unicode() - REFERENCE_BASE) : nullptr;
        if (!shown || shown == &formula)
            return false;
        out += QChar(0x1e);
        if (!signature(*shown, out, depth + 1))
            return false;
    }
    return true;
}

struct Key
{
    QString signature;
    QFont font;
    QRgb colour;
    double fx, fy;
    bool operator==(const Key& o) const
    {
        return colour == o.colour && fx == o.fx && fy == o.fy && signature == o.signature && font == o.font;
    }
};

inline size_t qHash(const Key& k, size_t seed = 0)
{
    return qHashMulti(seed, k.signature, k.colour, k.fx, k.fy);
}

struct Image
{
    QImage image;
    QPoint offset; // of the image's top left from the formula's position
};

// Draws formula at pos with the painter's font and pen as formula.draw would.
inline void draw(QPainter& painter, KFormula& formula, const QPoint& pos)
{
    // Drawing lays the formula out first; so does this, so that the size is
    // current.
    formula.calculate(painter);
    const std::optional<QPointF> phase = G_copyPhase(painter);
    QString sig;
    if (!phase || !signature(formula, sig)) {
        formula.setPos(pos.x(), pos.y());
        formula.draw(painter);
        return;
    }
    const Key key{sig, painter.font(), painter.pen().color().rgba(), phase->x(), phase->y()};
    thread_local QHash<Key, Image> cache;
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        if (cache.size() >= 4096)
            cache.clear();
        // Drawn around the middle of a roomy image, then cut to what was drawn.
        const QSize room = formula.size() + QSize(48, 48);
        QImage image(room, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QPoint middle(room.width() / 2, room.height() / 2);
        {
            QPainter p(&image);
            p.setRenderHints(painter.renderHints());
            p.translate(key.fx, key.fy);
            p.setFont(painter.font());
            p.setPen(painter.pen());
            p.setBrush(Qt::NoBrush);
            formula.setPos(middle.x(), middle.y());
            formula.draw(p);
        }
        int left = room.width(), right = -1, top = room.height(), bottom = -1;
        for (int y = 0; y < room.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < room.width(); ++x) {
                if (qAlpha(line[x])) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        Image cut;
        if (right >= 0) {
            const QRect used(QPoint(left, top), QPoint(right, bottom));
            cut.image = image.copy(used);
            cut.offset = used.topLeft() - middle;
        }
        it = cache.insert(key, cut);
    }
    formula.setPos(pos.x(), pos.y());
    if (it->image.isNull())
        return;
    painter.drawImage(QPointF(pos + it->offset) - *phase, it->image);
}

} // namespace G_textImage
