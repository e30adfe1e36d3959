#pragma once

#include <QColor>
#include <QFont>

class ZirkDocument;

// What the document's selection has of one style property, or the style of
// new objects when nothing is selected; a mixed selection gives the value in
// brackets. Each reports, as a command would, a call its menu's predicate
// does not allow.
QColor currentColor(const ZirkDocument& document);   // [invalid]
int currentPenStyle(const ZirkDocument& document);   // [0]
int currentPenWidth(const ZirkDocument& document);   // [-1]
int currentPointStyle(const ZirkDocument& document); // [0]
int currentFontSize(const ZirkDocument& document);   // [-1]
QFont currentFont(const ZirkDocument& document);     // [default QFont]
