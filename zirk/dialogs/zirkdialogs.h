#pragma once

// Fills the document's dialog hooks (zirkdialoghooks.h) and the view's
// double-click hooks with the dialogs of this module. The application calls
// it once at start-up.
void zirkInstallDialogs();
