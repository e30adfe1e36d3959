// The machine's side of the platform's file-open dialog: set it up, run it
// modally, read the chosen path. The dialog itself belongs to the process that
// loaded the machine (see machines/framework/file_open_dialog_interface.h); a process that
// offers none cancels every dialog.
#pragma once

#include <cstdint>
#include <string>

namespace velk::soundfont_player {

class FileDialog {
 public:
  enum Flags : uint32_t { kFileMustExist = 1, kHideReadOnly = 2 };

  FileDialog(uint32_t flags, const char* default_extension, const char* initial_name, const char* filter)
      : flags_(flags), default_extension_(default_extension), initial_name_(initial_name), filter_(filter) {}

  // Shows the dialog and waits for it: true when the user chose a file (OK).
  bool run();
  const std::string& path() const { return path_; }

 private:
  uint32_t flags_;
  const char* default_extension_;
  const char* initial_name_;
  const char* filter_;
  std::string path_;
};

}  // namespace velk::soundfont_player
