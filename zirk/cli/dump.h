#pragma once

class QTextStream;
class ZirkDocument;

// Writes one JSON object per line for every object of doc, in file order.
void dumpDocument(ZirkDocument& doc, QTextStream& out);
