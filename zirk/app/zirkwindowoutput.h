#pragma once

#include "document/zirkgrid.h"

#include <QSize>
#include <QString>

class QPrinter;
class ZirkDocument;
struct ZirkTransform;

// The printer of a document: its settings stay for as long as the document
// lives (the print dialog starts from the last choice); deleted with the
// document.
QPrinter* zirkDocumentPrinter(ZirkDocument* document);

// Prints the visible area (visible, seen through transform) on one page of
// printer, as on screen: texts in proportion to the drawing, shrunk to the
// printable area when larger, centred. False, with a message for the user in
// *error, when the printer would not print. The axes and grid come along
// when shown says so.
bool zirkPrintView(ZirkDocument& document, const ZirkTransform& transform, const QSize& visible,
                   QPrinter* printer, QString* error, const ZirkGridShown& shown = {});
