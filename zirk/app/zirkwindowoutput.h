#pragma once

class QPrinter;
class ZirkDocument;

// The printer of a document: its settings stay for as long as the document
// lives (the print dialog starts from the last choice); deleted with the
// document.
QPrinter* zirkDocumentPrinter(ZirkDocument* document);
