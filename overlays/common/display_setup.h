#pragma once
// The display-object set-up both plug-ins start with, and their error box.

#include "ovl/platform.h"

namespace overlay {

inline constexpr const char* kErrorCaption = "Dynamic Mode error";

struct DisplaySet {
    ovl::DisplayHandle display;
    ovl::SurfaceHandle primary;
};

// Creates the display object for the default device, sets the normal
// cooperative level, creates the primary surface and checks that the card
// can show overlays. Returns null on success, else the message to show;
// on failure nothing stays allocated.
const char* setUpDisplay(DisplaySet* out);

// Releases the primary surface, then the display object.
void releaseDisplaySet(DisplaySet* set);

// A modal box with no owner, an OK button and the error caption.
void showError(const char* message);

}  // namespace overlay
