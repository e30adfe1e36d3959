#include "file_dialog.h"

#define VELK_FILE_OPEN_DIALOG_MACHINE_SIDE
#include <file_open_dialog.h>

#include <vector>

// The host exports the dialog from its executable. A weak reference keeps the
// module loadable by a process that has none: the address is then null and
// the dialog counts as cancelled.
#pragma weak VelkShowFileOpenDialog

namespace soundfont_player {

static_assert(FileDialog::kFileMustExist == kVelkFileMustExist && FileDialog::kHideReadOnly == kVelkHideReadOnly);

bool FileDialog::run() {
  if (!&VelkShowFileOpenDialog) return false;
  VelkFileOpenRequest request{flags_, default_extension_, initial_name_, filter_};
  std::vector<char> chosen(4096 + 1, '\0');  // one more than the longest path a state block stores
  if (VelkShowFileOpenDialog(&request, chosen.data(), static_cast<uint32_t>(chosen.size())) != 1) return false;
  chosen.back() = '\0';
  path_ = chosen.data();
  return !path_.empty();
}

}  // namespace soundfont_player
