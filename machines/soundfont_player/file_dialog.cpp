#include "file_dialog.h"

#if defined(_WIN32)

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velk::soundfont_player {
namespace {

std::wstring wide(const char* text) {
  if (!text || !*text) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring w(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, w.data(), n);
  if (!w.empty()) w.pop_back();  // the terminator
  return w;
}

}  // namespace

// The system's common file-open dialog, modal to the host's active window.
// The chosen path comes back in UTF-8, which the synthesis library takes for
// file names on Windows: a name outside the ANSI code page still opens.
bool FileDialog::run() {
  // "Label|pattern|Label|pattern||" becomes the dialog's NUL-separated list.
  std::wstring filter = wide(filter_);
  for (wchar_t& c : filter)
    if (c == L'|') c = L'\0';
  filter.push_back(L'\0');
  const std::wstring extension = wide(default_extension_);
  std::vector<wchar_t> chosen(4096 + 1, L'\0');
  const std::wstring initial = wide(initial_name_);
  initial.copy(chosen.data(), std::min(initial.size(), chosen.size() - 1));

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = chosen.data();
  ofn.nMaxFile = static_cast<DWORD>(chosen.size() - 1);
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The host's working folder stays where it was.
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  if (flags_ & kFileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
  if (flags_ & kHideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&ofn)) return false;
  chosen.back() = L'\0';
  const int n = WideCharToMultiByte(CP_UTF8, 0, chosen.data(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return false;
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, chosen.data(), -1, utf8.data(), n, nullptr, nullptr);
  utf8.pop_back();
  path_ = utf8;
  return !path_.empty();
}

}  // namespace velk::soundfont_player

#else

#include <file_open_dialog_interface.h>

#include <vector>

// The host exports the dialog from its executable. A weak reference keeps the
// module loadable by a process that has none: the address is then null and
// the dialog counts as cancelled.
#pragma weak VelkShowFileOpenDialog

namespace velk::soundfont_player {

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

}  // namespace velk::soundfont_player

#endif
