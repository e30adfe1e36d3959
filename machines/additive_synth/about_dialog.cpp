/*
 * Builds the about text for the machine's command button and shows it through the host's message
 * call.
 */
#include "about_dialog.h"

namespace velk::additive_synth {

ModalDialog aboutDialog() {
  ModalDialog d;
  d.title = "About Mirelle GlimSynth";
  d.text =
      "GlimSynth is a basically a additive based synthetiser with up to 14 oscillators depending on the "
      "GlimType used. For more information about this machine. Click on \"help\" on the machine's "
      "parameter window.\n"
      "\n"
      "Version 1.0\n"
      "Written by Mirelle";
  return d;
}

void runModal(plugin_interface::HostCallbacks* host, const ModalDialog& dialog) {
  // Without a host there is nothing to show through, so the call returns at once.
  if (!host) return;
  host->ShowMessage(dialog.text.c_str(), dialog.title.c_str(), 0);
}

}  // namespace velk::additive_synth
