/*
 * Keeps one process-wide answerer, which the C entry point VelkShowFileOpenDialog consults for
 * every request, and counts each call whether or not it is answered. answerWith returns a fixed
 * path and refuses a missing file when the request needs one. answerFromTerminal prompts until it
 * gets an existing file or an empty line. The entry point copies the choice into the caller's
 * buffer only when it fits with its terminating zero.
 */
#include "file_open_dialog.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>

namespace velk::host {
namespace {

FileOpenAnswerer g_answerer;
// Counts every call of VelkShowFileOpenDialog, including those that return 0 before asking.
long g_shown = 0;

bool isFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name typed without an extension gets the default one, as the platform's
// dialog does.
std::string withDefaultExtension(std::string path, const char* extension) {
  if (!extension || !*extension || path.empty()) return path;
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // Appends only when no dot follows the last slash: "dir.v1/song" becomes "dir.v1/song.sf2" for
  // "sf2", while "song.SF2" is left as it is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += std::string(".") + extension;
  return path;
}

}  // namespace

void setFileOpenAnswerer(FileOpenAnswerer answerer) { g_answerer = std::move(answerer); }

FileOpenAnswerer answerWith(std::string path, bool honour_must_exist) {
  // The path is captured by value, so the answerer does not depend on the caller's string.
  return [path = std::move(path), honour_must_exist](const VelkFileOpenRequest& request, std::string& out) {
    if (honour_must_exist && (request.flags & kVelkFileMustExist) && !isFile(path)) return false;
    out = path;
    return true;
  };
}

FileOpenAnswerer answerFromTerminal(std::istream& in, std::ostream& out) {
  // The streams are captured by reference, so they must outlive every dialog this answerer
  // handles.
  return [&in, &out](const VelkFileOpenRequest& request, std::string& path) {
    for (;;) {
      out << "Open file";
      if (request.filter && *request.filter) {
        // Show the first filter's label: "SF2 (*.sf2)|*.sf2|..." -> "SF2 (*.sf2)".
        const char* bar = std::strchr(request.filter, '|');
        out << " ["
            << std::string(request.filter,
                           bar ? static_cast<size_t>(bar - request.filter) : std::strlen(request.filter))
            << "]";
      }
      out << " (empty line: Cancel): " << std::flush;
      std::string line;
      if (!std::getline(in, line) || line.empty()) return false;
      std::string chosen = line;
      if ((request.flags & kVelkFileMustExist) && !isFile(chosen)) {
        // The extension as given, or in lower case (file names here are case-sensitive).
        std::string extension = request.default_extension ? request.default_extension : "";
        std::string lower = extension;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::string found;
        // Tries the extension as given, then in lower case, and the first one that names an
        // existing file wins; a name that already has an extension is tested unchanged.
        for (const std::string& e : {extension, lower})
          if (found.empty() && isFile(withDefaultExtension(chosen, e.c_str())))
            found = withDefaultExtension(chosen, e.c_str());
        if (found.empty()) {
          out << chosen << ": no such file.\n";
          continue;
        }
        chosen = found;
      }
      path = chosen;
      return true;
    }
  };
}

long fileOpenDialogsShown() { return g_shown; }

}  // namespace velk::host

extern "C" int VelkShowFileOpenDialog(const VelkFileOpenRequest* request, char* path, uint32_t path_size) {
  ++velk::host::g_shown;
  if (!request || !path || path_size == 0 || !velk::host::g_answerer) return 0;
  std::string chosen;
  if (!velk::host::g_answerer(*request, chosen)) return 0;
  // A path of path_size bytes or more leaves no room for the terminating zero, so it is refused
  // like a cancel.
  if (chosen.empty() || chosen.size() >= path_size) return 0;
  std::memcpy(path, chosen.c_str(), chosen.size() + 1);
  return 1;
}
