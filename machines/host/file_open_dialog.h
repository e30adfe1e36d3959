// The file-open dialog a machine may open from OnCommand.
//
// On the desktop this is the platform's common dialog. Here the process that
// loads the machine stands in for it: the machine calls
// VelkShowFileOpenDialog, which the host exports from its executable, and the
// host answers from a path given beforehand (machine-host --open FILE, or a
// test) or by asking on the terminal. A machine loaded by a process that
// offers no dialog sees every dialog cancelled.
//
// The C part is the whole interface between a machine module and the host;
// the velk::host part is how the host decides the answer.
#pragma once

#include <cstdint>

extern "C" {

// VelkFileOpenRequest::flags
constexpr uint32_t kVelkFileMustExist = 1;    // only an existing file may be chosen
constexpr uint32_t kVelkHideReadOnly = 2;     // no "open read-only" box

struct VelkFileOpenRequest {
  uint32_t flags;
  const char* default_extension;  // appended (after a dot) to a name typed without one, e.g. "SF2"
  const char* initial_name;       // e.g. "*.sf2"
  const char* filter;             // "Label|pattern|Label|pattern||"
};

// Shows the dialog. On OK writes the chosen path, NUL-terminated, into `path`
// (at most `path_size` bytes) and returns 1; on Cancel, or when the choice
// does not fit, returns 0 and leaves `path` alone.
#if defined(_WIN32)
#define VELK_FILE_OPEN_DIALOG_API  // Windows machines open the system's dialog themselves
#else
#define VELK_FILE_OPEN_DIALOG_API __attribute__((visibility("default")))
#endif
VELK_FILE_OPEN_DIALOG_API int VelkShowFileOpenDialog(const VelkFileOpenRequest* request,
                                                                  char* path, uint32_t path_size);

}  // extern "C"

#ifndef VELK_FILE_OPEN_DIALOG_MACHINE_SIDE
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
#endif
