// Our stand-in for the platform's modal dialog from a resource: a title, the
// lines of static text and an OK button that closes it. The tracker host
// offers no dialogs of its own, so the dialog runs through the host's message
// mechanism, which shows a modal box with an OK button and returns when the
// user dismisses it.
#pragma once

#include <machine_interface.h>

#include <string>

namespace velk::additive_synth {

struct ModalDialog {
  std::string title;
  std::string text;  // the static lines, separated by newlines
};

// The about dialog of the command button.
ModalDialog aboutDialog();

// Shows `dialog` and returns when it is closed. Does nothing without a host.
void runModal(plugin_interface::HostCallbacks* host, const ModalDialog& dialog);

}  // namespace velk::additive_synth
