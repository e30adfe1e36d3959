#pragma once

class QString;
class QTextStream;
class ZirkDocument;

// Writes one JSON object per line for every object of doc, in file order.
void dumpDocument(ZirkDocument& doc, QTextStream& out);

// The name dump gives a kind of a type ("free", "midpoint", "distance", ...),
// empty for a combination that has none.
QString dumpKindName(int type, int kind);
