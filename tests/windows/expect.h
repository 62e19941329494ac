// The Windows programs' own checks: a line for each failure and, at the end,
// "N passed, M failed" as CTest's log shows it.
#pragma once

#include <cstdio>
#include <string>

namespace expect {

inline int passed = 0, failed = 0;

inline void that(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

} // namespace expect
