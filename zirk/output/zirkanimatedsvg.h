#pragma once

#include "document/zirkdocument.h"
#include "document/zirkgrid.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

class ZirkAnimation;

// One SVG that plays a cycle of animated points in any browser, without
// script: what does not move is written once, as the SVG export draws it
// (with the axes and grid shown says);
// every object that moves with the animated points (and its label) is an
// element whose coordinates change over the cycle through SMIL <animate>
// values, one per frame, the cycle taking frames / fps seconds and
// repeating for ever. Texts whose words change (values of measurements)
// are one text per frame, each shown during its frame. The document is
// left as it was.
QByteArray zirkAnimatedSvg(ZirkDocument& doc, ZirkAnimation& animation, const ZirkTransform& transform,
                           const QSize& size, const QColor& background, int frames, double fps,
                           const QString& title = QString(), const ZirkGridShown& shown = {});

// Writes zirkAnimatedSvg to fileName; false, with a message for the user in
// *error, when it could not be written.
bool zirkSaveAnimatedSvg(ZirkDocument& doc, ZirkAnimation& animation, const ZirkTransform& transform,
                         const QSize& size, const QColor& background, int frames, double fps,
                         const QString& fileName, QString* error, const ZirkGridShown& shown = {});
