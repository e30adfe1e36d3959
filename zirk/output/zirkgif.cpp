/*
 * Turns a list of same-sized pictures into a looping GIF in memory with giflib, and draws those
 * pictures from the document's animation for saving. All pixels of all frames are counted into one
 * shared palette, exact for up to 255 colours and reduced by median cut otherwise. Each frame is
 * then mapped to palette indices and compared with the one before it. Only the changed rectangle
 * is written, with unchanged pixels marked by the reserved index 255. Saving draws every phase,
 * restores the animation, encodes, and only then writes the file.
 */
#include "output/zirkgif.h"

#include "document/zirkanimation.h"
#include "output/zirkoutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSaveFile>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// ---------------------------------------------------------------- palette

struct Entry
{
    // Colours are stored with the alpha byte masked off, so a colour equals the keys of the
    // counting and index hashes.
    QRgb colour;
    // Number of pixels of this colour over all frames, used as its weight.
    quint64 count;
};

// which is 0 for red, 1 for green, anything else for blue.
int channel(QRgb c, int which)
{
    return which == 0 ? qRed(c) : which == 1 ? qGreen(c) : qBlue(c);
}

// Median cut over the counted colours: the box with the widest channel is
// split at its weighted median until there are `wanted` boxes; each box
// gives the weighted mean of its colours.
std::vector<QRgb> medianCut(std::vector<Entry> entries, int wanted)
{
    // A half-open range [begin, end) of entries; sorting inside a box never moves entries across
    // box borders.
    struct Box
    {
        std::size_t begin, end;
    };
    std::vector<Box> boxes{{0, entries.size()}};
    // Returns the largest max-min range over the three channels and puts that channel in *which;
    // best starts at -1, so a box whose colours are all equal still yields channel 0 with spread
    // 0, and ties keep the earlier channel.
    auto widest = [&](const Box& b, int* which) {
        int best = -1;
        for (int ch = 0; ch < 3; ++ch) {
            int lo = 255, hi = 0;
            for (std::size_t i = b.begin; i < b.end; ++i) {
                const int v = channel(entries[i].colour, ch);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            if (hi - lo > best) {
                best = hi - lo;
                *which = ch;
            }
        }
        return best;
    };
    // Stops early when no box can be split any more, so the palette may have fewer than wanted
    // colours.
    while (int(boxes.size()) < wanted) {
        // Split the box with the widest spread, weighted by how much of the
        // pictures it covers.
        double bestScore = 0;
        int bestBox = -1, bestChannel = 0;
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            const Box& b = boxes[k];
            // A single colour cannot be split.
            if (b.end - b.begin < 2)
                continue;
            int ch = 0;
            const int spread = widest(b, &ch);
            quint64 weight = 0;
            for (std::size_t i = b.begin; i < b.end; ++i)
                weight += entries[i].count;
            // The square root of the pixel count keeps a large, nearly flat area from always
            // winning over a small area of very different colours.
            const double score = spread * std::sqrt(double(weight));
            // Boxes with zero spread hold one colour only and are never split.
            if (spread > 0 && score > bestScore) {
                bestScore = score;
                bestBox = int(k);
                bestChannel = ch;
            }
        }
        // Every box is a single colour or flat: nothing left to split.
        if (bestBox < 0)
            break;
        Box b = boxes[bestBox];
        std::sort(entries.begin() + b.begin, entries.begin() + b.end, [&](const Entry& x, const Entry& y) {
            return channel(x.colour, bestChannel) < channel(y.colour, bestChannel);
        });
        quint64 total = 0;
        for (std::size_t i = b.begin; i < b.end; ++i)
            total += entries[i].count;
        quint64 run = 0;
        // The cut lies between begin+1 and end-1, so both halves keep at least one entry. With
        // counts 1, 1, 10 sorted, total 12: run reaches 2 at i=1, cut becomes 2, and the boxes are
        // {begin, 2} and {2, end}.
        std::size_t cut = b.begin + 1;
        for (std::size_t i = b.begin; i < b.end - 1; ++i) {
            run += entries[i].count;
            cut = i + 1;
            if (run * 2 >= total)
                break;
        }
        boxes[bestBox] = {b.begin, cut};
        boxes.push_back({cut, b.end});
    }
    std::vector<QRgb> palette;
    for (const Box& b : boxes) {
        double r = 0, g = 0, bl = 0, w = 0;
        for (std::size_t i = b.begin; i < b.end; ++i) {
            const double c = double(entries[i].count);
            r += qRed(entries[i].colour) * c;
            g += qGreen(entries[i].colour) * c;
            bl += qBlue(entries[i].colour) * c;
            w += c;
        }
        // Every box is non-empty and every count is at least 1, so w is positive here.
        if (w > 0)
            palette.push_back(
                qRgb(int(std::lround(r / w)), int(std::lround(g / w)), int(std::lround(bl / w))));
    }
    return palette;
}

// Returns the index of the closest palette colour by squared channel differences weighted 2, 4, 3
// for red, green, blue, so green errors count most; ties keep the lower index.
int nearest(const std::vector<QRgb>& palette, QRgb c)
{
    int best = 0;
    int bestDistance = INT_MAX;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = qRed(c) - qRed(palette[i]);
        const int dg = qGreen(c) - qGreen(palette[i]);
        const int db = qBlue(c) - qBlue(palette[i]);
        const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

// Output callback for EGifOpen: UserData is the QByteArray passed there. Returning length tells
// giflib all bytes were taken.
int writeToArray(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

} // namespace

// !(fps > 0) also catches NaN. For fps 12.5: 100 / 12.5 = 8 hundredths; for fps 100: 1, raised to
// 2; the upper bound is the largest 16-bit delay.
int zirkGifDelay(double fps)
{
    if (!(fps > 0))
        return 10;
    return std::clamp(int(std::lround(100.0 / fps)), 2, 65535);
}

QByteArray zirkEncodeGif(const QList<QImage>& frames, int delay, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (frames.isEmpty() || frames.first().isNull())
        return fail(QCoreApplication::translate("ZirkWindow", "there is nothing to draw"));
    // Every later frame must match this size, since one screen and one index buffer size serve
    // them all.
    const QSize size = frames.first().size();
    // GIF widths and heights are 16-bit fields.
    if (size.width() > 65535 || size.height() > 65535)
        return fail(QCoreApplication::translate("ZirkWindow", "the picture is too large"));
    std::vector<QImage> images;
    images.reserve(frames.size());
    for (const QImage& f : frames) {
        if (f.size() != size)
            return fail(QCoreApplication::translate("ZirkWindow", "the drawing could not be converted"));
        // RGB32 lets each scanline be read as one QRgb word per pixel.
        images.push_back(f.convertToFormat(QImage::Format_RGB32));
    }

    // One palette for every frame, so that nothing flickers between them.
    // Pictures of sketches have few colours; runs of one colour are the rule.
    QHash<QRgb, quint64> counts;
    for (const QImage& img : images) {
        for (int y = 0; y < size.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            int x = 0;
            while (x < size.width()) {
                // Runs of one colour are added in one step instead of one hash update per pixel.
                const QRgb c = line[x] & 0xffffff;
                int end = x + 1;
                while (end < size.width() && (line[end] & 0xffffff) == c)
                    ++end;
                counts[c] += quint64(end - x);
                x = end;
            }
        }
    }
    std::vector<Entry> entries;
    entries.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        entries.push_back({it.key(), it.value()});
    // Index 255 stays free: transparent, for pixels a frame leaves as they were.
    constexpr int transparent = 255;
    std::vector<QRgb> palette;
    QHash<QRgb, quint8> index;
    // Up to 255 colours each get their own index in hash order, keeping 255 free for transparency.
    if (entries.size() <= 255) {
        for (const Entry& e : entries) {
            index.insert(e.colour, quint8(palette.size()));
            palette.push_back(e.colour);
        }
    } else {
        // Every counted colour is mapped once to its nearest reduced colour, so pixels later need
        // only a hash lookup.
        palette = medianCut(entries, 255);
        for (const Entry& e : entries)
            index.insert(e.colour, quint8(nearest(palette, e.colour)));
    }

    // The map has 256 entries, a power of two that an 8-bit colour resolution needs.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (!map)
        return fail(QCoreApplication::translate("ZirkWindow", "the drawing could not be converted"));
    for (int i = 0; i < 256; ++i) {
        // Unused entries, including 255, are filled with black; the frames mark 255 as
        // transparent, so its colour is not shown.
        const QRgb c = i < int(palette.size()) ? palette[i] : qRgb(0, 0, 0);
        map->Colors[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }

    QByteArray out;
    int code = 0;
    GifFileType* gif = EGifOpen(&out, writeToArray, &code);
    if (!gif) {
        GifFreeMapObject(map);
        return fail(QString::fromLatin1(GifErrorString(code)));
    }
    // The error is read before EGifCloseFile, which releases gif; the map is freed on every
    // failure path.
    auto giveUp = [&] {
        const QString why = QString::fromLatin1(GifErrorString(gif->Error));
        EGifCloseFile(gif, &code);
        GifFreeMapObject(map);
        return fail(why);
    };
    // Asks for GIF89, which the extension blocks below need.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, map) == GIF_ERROR)
        return giveUp();
    // Loop for ever.
    static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block 1 followed by a 16-bit loop count of 0, which viewers take as endless repetition.
    static const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
        || EGifPutExtensionBlock(gif, sizeof app, app) == GIF_ERROR
        || EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_ERROR
        || EGifPutExtensionTrailer(gif) == GIF_ERROR)
        return giveUp();

    const int w = size.width(), h = size.height();
    std::vector<GifByteType> previous(std::size_t(w) * h), current(std::size_t(w) * h);
    std::vector<GifByteType> line(w);
    for (std::size_t f = 0; f < images.size(); ++f) {
        const QImage& img = images[f];
        for (int y = 0; y < h; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            GifByteType* dst = current.data() + std::size_t(y) * w;
            // Masked colours have a zero top byte, so no pixel equals this and the first one
            // always looks up its index.
            QRgb last = ~0u;
            GifByteType lastIndex = 0;
            for (int x = 0; x < w; ++x) {
                const QRgb c = src[x] & 0xffffff;
                if (c != last) {
                    last = c;
                    // Every colour was counted above, so the lookup always finds an entry.
                    lastIndex = index.value(c);
                }
                dst[x] = lastIndex;
            }
        }
        // The rectangle that changed since the frame before (all of the first).
        int left = 0, top = 0, right = w - 1, bottom = h - 1;
        if (f > 0) {
            left = w;
            top = h;
            right = -1;
            bottom = -1;
            for (int y = 0; y < h; ++y) {
                const GifByteType* a = previous.data() + std::size_t(y) * w;
                const GifByteType* b = current.data() + std::size_t(y) * w;
                if (std::equal(a, a + w, b))
                    continue;
                top = std::min(top, y);
                bottom = y;
                int x0 = 0;
                // The row is known to differ, so both scans stop inside it: x0 at its first
                // changed pixel, x1 at its last.
                while (a[x0] == b[x0])
                    ++x0;
                int x1 = w - 1;
                while (a[x1] == b[x1])
                    --x1;
                left = std::min(left, x0);
                right = std::max(right, x1);
            }
            // No row differed; a 1x1 frame still carries the delay, and its one pixel is written
            // transparent because it equals the previous one.
            if (right < 0) {
                // Nothing moved: one transparent pixel keeps the frame's time.
                left = right = top = bottom = 0;
            }
        }
        GraphicsControlBlock gcb;
        // Each frame stays on screen, so its transparent pixels show the frame before.
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = delay;
        // The first frame is written whole and has nothing underneath, so it needs no transparent
        // index.
        gcb.TransparentColor = f > 0 ? transparent : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_ERROR)
            return giveUp();
        const int fw = right - left + 1, fh = bottom - top + 1;
        if (EGifPutImageDesc(gif, left, top, fw, fh, false, nullptr) == GIF_ERROR)
            return giveUp();
        for (int y = top; y <= bottom; ++y) {
            const GifByteType* a = previous.data() + std::size_t(y) * w;
            const GifByteType* b = current.data() + std::size_t(y) * w;
            for (int x = 0; x < fw; ++x)
                line[x] = (f > 0 && a[left + x] == b[left + x]) ? GifByteType(transparent) : b[left + x];
            if (EGifPutLine(gif, line.data(), fw) == GIF_ERROR)
                return giveUp();
        }
        // previous now holds this frame's indices; current is fully overwritten on the next pass.
        std::swap(previous, current);
    }
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &code) == GIF_ERROR)
        return fail(QString::fromLatin1(GifErrorString(code)));
    return out;
}

bool zirkSaveAnimatedGif(ZirkDocument& doc, ZirkAnimation& animation, const ZirkTransform& transform,
                         const QSize& size, const QColor& background, int frames, double fps,
                         const QString& fileName, QString* error, const ZirkGridShown& shown)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QCoreApplication::translate("ZirkWindow", "Could not write %1: %2")
                         .arg(QDir::toNativeSeparators(fileName), why);
        return false;
    };
    if (frames < 1)
        return fail(QCoreApplication::translate("ZirkWindow", "there is nothing to draw"));
    QList<QImage> pictures;
    pictures.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        // Phases run from 0 up to (frames-1)/frames, never 1: with frames 4 they are 0, 0.25, 0.5,
        // 0.75, so the loop does not show the starting picture twice.
        animation.showPhase(double(i) / frames);
        pictures.append(zirkRenderImage(doc, transform, size, background, shown));
        if (pictures.last().isNull()) {
            // The animation is restored on every exit after showPhase, so the document is left as
            // it was.
            animation.restore();
            return fail(QCoreApplication::translate("ZirkWindow", "the picture is too large"));
        }
    }
    animation.restore();
    QString why;
    const QByteArray data = zirkEncodeGif(pictures, zirkGifDelay(fps), &why);
    if (data.isEmpty())
        return fail(why);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
    // untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return fail(file.errorString());
    return true;
}
