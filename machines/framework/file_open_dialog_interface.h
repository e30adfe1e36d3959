// The file-open dialog a machine may open from OnCommand: the machine's half
// of the contract, beside machine_interface.h.
//
// On the desktop this is the platform's common dialog. Here the process that
// loads the machine stands in for it: the machine calls
// VelkShowFileOpenDialog, which the host exports from its executable, and the
// host decides the answer (see machines/host/file_open_dialog.h). A machine
// loaded by a process that offers no dialog sees every dialog cancelled.
#pragma once

#include <cstdint>

extern "C" {

// VelkFileOpenRequest::flags
constexpr uint32_t kVelkFileMustExist = 1;  // only an existing file may be chosen
constexpr uint32_t kVelkHideReadOnly = 2;   // no "open read-only" box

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
VELK_FILE_OPEN_DIALOG_API int VelkShowFileOpenDialog(const VelkFileOpenRequest* request, char* path,
                                                     uint32_t path_size);

}  // extern "C"
