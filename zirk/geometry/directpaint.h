#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>

// The two things that cost most in a repaint of a large sketch, done straight
// into the pixels of a raster image, with exactly the toolkit's pixels:
//
// - Pattern fills (the hatched and dotted brushes). The toolkit blends every
//   pixel of one through a tiled texture, several times the cost of a solid
//   fill. Here the same painter call fills the shape solid into a coverage
//   mask of the image's size, with the same transform and a rectangular
//   clip, so the same pixels are covered; then the pattern's pixels, laid
//   out on the device as the toolkit lays them (read back from a small probe
//   the toolkit paints), are copied where the mask is set.
// - Hairlines (smoothed, one device pixel wide): the toolkit blends them one
//   pixel at a time through a general span function. Here the same stepping
//   in fixed point (clipped to the device, caps half a pixel long, coverage
//   split between the two pixels the line passes) writes the pixels itself,
//   and only within the rows that are kept, so a band of a picture pays only
//   for its own part of a long line.
//
// Where the painter's state or the pen or brush is one it does not handle,
// a call declines and the caller lets the toolkit draw.
class G_directPainter
{
public:
    // Serves painter, which paints on image, on this thread while it lives.
    // Only pixels within kept (device pixels) are ever read again: outside
    // it, what is drawn through the direct painter may be left out.
    G_directPainter(QPainter& painter, QImage& image, const QRect& kept);
    ~G_directPainter();
    G_directPainter(const G_directPainter&) = delete;
    G_directPainter& operator=(const G_directPainter&) = delete;

    // The direct painter that serves painter on this thread, or null.
    static G_directPainter* serving(const QPainter& painter);

    // Fills with the painter's brush what draw fills on a painter like this
    // one, all of it within extents (logical coordinates). The pen must be
    // off. False, with nothing drawn, unless the brush is a pattern of an
    // opaque colour and the painter draws unsmoothed, with plain source-over
    // and a translation.
    bool fillPattern(const QRect& extents, const std::function<void(QPainter&)>& draw);

    // Draws the line from a to b (logical coordinates) with the painter's
    // pen. False, with nothing drawn, unless the pen is a solid hairline of
    // an opaque colour and the painter draws smoothed, unclipped, with plain
    // source-over and a translation.
    bool strokeLine(const QPoint& a, const QPoint& b);

private:
    bool plainRaster() const;

    QPainter& mPainter;
    QImage& mImage;
    QRect mKept;
    G_directPainter* mOuter;
    std::unique_ptr<QPainter> mMaskPainter; // opened on the first pattern fill
};

// Fills through the direct painter serving painter where it can, else by
// draw on painter itself.
void G_fillShape(QPainter& painter, const QRect& extents, const std::function<void(QPainter&)>& draw);
// Draws a line through the direct painter serving painter where it can,
// else with painter.drawLine.
void G_strokeLine(QPainter& painter, const QPoint& a, const QPoint& b);
