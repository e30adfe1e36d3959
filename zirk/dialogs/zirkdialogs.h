#pragma once

// Fills the document's dialog hooks (zirkdialoghooks.h: the commands that ask
// first and the depth of a play) and the view's double-click hooks with the
// dialogs of this module, each run through the answerer (zirkasker.h). The
// one installer: the program calls it once at start-up.
void zirkInstallDialogs();
