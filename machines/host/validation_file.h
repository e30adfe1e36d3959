// What `machine-host validate` relaxes for one machine, and why. A machine
// declares it in NAME.validate beside NAME.so, so that a plain validate of
// the module agrees with the build's own check of it. Each line:
//
//   block-dependent: the reason, shown as the INFO line of the skipped check
//   underflow-flags-info: the reason
//
// Blank lines and lines starting with '#' are ignored.
#pragma once

#include "validator.h"

#include <string>

namespace velk::host {

// NAME.validate for NAME.so (or NAME.dll, or any other suffix); empty when
// there is no such file.
std::string validationFileFor(const std::string& module_path);

// Sets the exemptions the file declares, with their reasons, in `options`.
// An empty path does nothing. Throws std::runtime_error naming the file and
// line for an unknown exemption or a line without a reason, or when the file
// cannot be read.
void applyValidationFile(const std::string& path, ValidateOptions& options);

}  // namespace velk::host
