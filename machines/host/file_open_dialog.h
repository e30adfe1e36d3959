// How the host answers the file-open dialogs machines open: from a path
// given beforehand (machine-host --open FILE, or a test) or by asking on the
// terminal. The interface machines call is file_open_dialog_interface.h in
// machines/framework.
#pragma once

#include <file_open_dialog_interface.h>

#include <functional>
#include <iosfwd>
#include <string>

namespace velk::host {

// Decides one dialog: true with `path` set for OK, false for Cancel.
using FileOpenAnswerer = std::function<bool(const VelkFileOpenRequest& request, std::string& path)>;

// The answerer for every dialog from now on; an empty one cancels them all.
void setFileOpenAnswerer(FileOpenAnswerer answerer);

// Answers every dialog with `path`, the way a user picks that file. With
// kVelkFileMustExist a missing file is refused (Cancel), as the platform's
// dialog refuses it, unless `honour_must_exist` is false (a file that vanished
// between the choice and the load).
FileOpenAnswerer answerWith(std::string path, bool honour_must_exist = true);

// Asks on `out` and reads one line from `in`; an empty line or the end of
// input cancels. Asks again while a required file does not exist.
FileOpenAnswerer answerFromTerminal(std::istream& in, std::ostream& out);

// Dialogs shown since the start of the process.
long fileOpenDialogsShown();

}  // namespace velk::host
