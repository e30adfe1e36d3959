#pragma once

#include "document/zirkdocument.h"
#include "document/zirkgrid.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class ZirkAnimation;

// Animated pictures: the frames of one cycle of animated points, written as
// a GIF that loops for ever.

// The frames as a GIF: one palette for all of them (every colour exactly
// when there are at most 255, else the 255 that represent the pictures best,
// each pixel taking the nearest), each frame shown for delay hundredths of
// a second. After the first frame only the rectangle that changed is
// written, with the pixels that stayed the same left transparent. All frames
// must have the first one's size. Empty, with a message in *error, when
// there are no frames or giflib refuses them.
QByteArray zirkEncodeGif(const QList<QImage>& frames, int delay, QString* error = nullptr);

// The hundredths of a second a frame is shown at fps frames per second
// (at least 2: many viewers slow down shorter delays).
int zirkGifDelay(double fps);

// Draws frames pictures of size (frame i with every animated point at
// i / frames of its cycle, as the picture export draws them, with the axes
// and grid shown says) and writes
// them as a GIF at fps frames per second. The document is left as it was.
// False, with a message for the user in *error, when nothing could be
// written.
bool zirkSaveAnimatedGif(ZirkDocument& doc, ZirkAnimation& animation, const ZirkTransform& transform,
                         const QSize& size, const QColor& background, int frames, double fps,
                         const QString& fileName, QString* error, const ZirkGridShown& shown = {});
