#pragma once

#include "document/zirkdocument.h"
#include "document/zirkgrid.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

// The drawing as a TikZ picture for LaTeX documents. The picture is the
// same as the one the picture export draws at size pixels with transform:
// one pixel is 1/96 inch (so 1 cm is 96 / 2.54 pixels), coordinates are in
// centimetres from the picture's bottom left corner with the y axis
// upward. Every visible object is written in its style: points as dots of
// their size, segments, rays and lines cut to the picture, circles and arcs,
// filled shapes with their colour or pattern, loci as smooth paths, labels
// and value texts as TeX math at their font's size; colours by \definecolor.
// The document is left exactly as it was.

// The whole standalone LaTeX document (body false), or only the
// tikzpicture to paste into a larger document (body true; it needs
// \usepackage{tikz}, \usetikzlibrary{patterns} and \usepackage{amsmath}).
// title goes into the first comment line. The axes and grid come under
// the drawing when shown says so.
QByteArray zirkTikz(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                    const QColor& background, bool body, const QString& title = QString(),
                    const ZirkGridShown& shown = {});

// Writes zirkTikz to fileName through a temporary file; false, with a
// message for the user in *error, when it could not be written.
bool zirkSaveTikz(ZirkDocument& doc, const ZirkTransform& transform, const QSize& size,
                  const QColor& background, bool body, const QString& fileName, QString* error,
                  const ZirkGridShown& shown = {});
