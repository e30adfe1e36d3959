/*
 * Finds the exemption file beside a machine module and reads its exemptions into the validator's
 * options. Each line that is neither blank nor a comment is split at its first colon into a name
 * and a reason. Each known name sets a flag and stores its reason. Any other name stops the read
 * with an error that names the file and line.
 */
#include "validation_file.h"

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace velk::host {

std::string validationFileFor(const std::string& module_path) {
  const size_t slash = module_path.find_last_of('/');
  // The suffix is cut only when the last dot comes after the last slash. For dir.v2/reverb the
  // stem stays whole and the file looked for is dir.v2/reverb.validate.
  const size_t dot = module_path.find_last_of('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? module_path.substr(0, dot)
                               : module_path;
  const std::string path = stem + ".validate";
  struct stat st {};
  // Only a regular file counts; a directory of that name gives the empty path.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
}

namespace {

std::string trimmed(const std::string& s) {
  // Carriage returns count as blanks, so files with CRLF line ends read like the others.
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

void applyValidationFile(const std::string& path, ValidateOptions& options) {
  if (path.empty()) return;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    const std::string name = trimmed(line.substr(0, colon));
    // A line without a colon is all name and no reason, which the next check rejects. For
    // "block-dependent: updates per buffer" the name is block-dependent and the reason is "updates
    // per buffer".
    const std::string reason = colon == std::string::npos ? std::string() : trimmed(line.substr(colon + 1));
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (reason.empty()) throw std::runtime_error(where + "\"" + name + "\" needs a reason after a colon");
    // A repeated name sets the flag again and keeps the later reason.
    if (name == "block-dependent") {
      options.block_dependent = true;
      options.block_dependent_reason = reason;
    } else if (name == "underflow-flags-info") {
      options.underflow_flags_info = true;
      options.underflow_flags_reason = reason;
    } else {
      throw std::runtime_error(where + "unknown exemption \"" + name + "\" (block-dependent or underflow-flags-info)");
    }
  }
}

}  // namespace velk::host
