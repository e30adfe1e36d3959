#pragma once

#include "document/zirkdocument.h"
#include "document/zirkgrid.h"

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QPainter;

// Drawing a document for paper, picture files and the clipboard, without a
// window: everything here works on an offscreen platform. Each function draws
// through ZirkDocument::printDraw, so nothing is highlighted and no chosen
// transformation marks appear, and the document's geometry is left exactly as
// it was. The axes and grid a view shows come along when shown says so,
// under the drawing.

// Where the visible area of width x height screen pixels goes on a printed
// page whose painter viewport (the printable area) is viewport: scaled from
// 96 dots per inch to the printer's resolution, shrunk in proportion when it
// would not fit, and centred on the viewport.
QRect zirkPrintTarget(const QRect& viewport, int width, int height, int dpiX, int dpiY);

// The transform that shows the whole drawing centred in a picture of size,
// with a 5% margin (as Zoom To Fit does). The identity for an empty drawing.
ZirkTransform zirkFitTransform(const QRect& worldBounds, const QSize& size);
// The picture size that shows the drawing at its own size (zoom 1) with the
// same margin; 400 x 300 for an empty drawing. Never smaller than 16 x 16.
QSize zirkNaturalSize(const QRect& worldBounds);

// The whole drawing, labels and texts included (they keep their size in
// pixels at any zoom), centred in a picture of size.
ZirkTransform zirkFitDrawing(ZirkDocument& doc, const QSize& size);
// The picture that shows the whole drawing, labels included, at its own size.
QSize zirkDrawingSize(ZirkDocument& doc);

// The plain picture: size filled with background, the document drawn over it.
QImage zirkRenderImage(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                       const QColor& background, const ZirkGridShown& shown = {});

// The high-quality picture: the plain picture with smooth edges (sixteen
// samples per pixel), lines as wide and texts as large as in the plain one.
// The result is 4 * ceil(W / 4) x 4 * ceil(H / 4) pixels. progress, when
// given, is called after each of the sixteen passes with the number done.
QImage zirkRenderHighQuality(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                             const QColor& background, const std::function<void(int)>& progress = {},
                             const ZirkGridShown& shown = {});

// The picture formats offered for export, as QImageWriter names them: the
// common ones first (png, jpeg, bmp, webp when the writer has them), then
// the others it writes, except the cursor, icon and X bitmap formats, which
// are no pictures of a drawing. Each format once (jpeg, not also jpg).
QStringList zirkPictureFormats();

// Writes image in format (a name from QImageWriter, or empty to go by the file
// name's extension). False, with a message for the user in *error, when the
// file could not be written.
bool zirkSaveImage(const QImage& image, const QString& fileName, const QString& format, QString* error);

// The drawing as SVG: lines stay lines and labels stay text. The picture is
// size pixels; the background is a filled rectangle behind everything.
bool zirkWriteSvg(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                  const QColor& background, QIODevice* device, const QString& title,
                  const ZirkGridShown& shown = {});
bool zirkSaveSvg(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                 const QColor& background, const QString& fileName, QString* error,
                 const ZirkGridShown& shown = {});

// The drawing as a one-page PDF whose page is the picture at 96 dots per inch
// (so one screen pixel is 1/96 inch on paper).
bool zirkSavePdf(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                 const QColor& background, const QString& fileName, QString* error,
                 const ZirkGridShown& shown = {});

// Which output a file name asks for by its extension (case does not matter):
// "png", "jpg" (also .jpeg), "svg", "pdf", or another format the image writer
// knows; empty when there is no usable extension.
QString zirkOutputKind(const QString& fileName);
