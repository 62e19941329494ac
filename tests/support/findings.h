// Findings as the tools print them, for tests that compare with their output.
#pragma once

#include <span>
#include <string>

#include "lib/catalogue/finding.h"

namespace support {

// One finding a line, each as packtool prints it.
std::string finding_lines(std::span<const catalogue::Finding> findings);

} // namespace support
