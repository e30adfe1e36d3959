#pragma once

class ZirkDocument;
class ZirkView;

// The view a document command works in: the first view of the document in
// the active window, else its first view; null when it has none.
ZirkView* zirkCurrentView(ZirkDocument* document);

// Fills the document's dialog hooks (zirkdialoghooks.h) and the view's
// double-click hooks with the dialogs of this module. The application calls
// it once at start-up.
void zirkInstallDialogs();
