// The glossary's bytes as the build found them, compiled in.
#include "lib/glossary/glossary.h"

namespace glossary {
namespace {

constexpr char kBytes[] = {
#include "compiled_glossary.inc"
    0};

} // namespace

std::string_view compiled() { return std::string_view(kBytes, sizeof kBytes - 1); }

} // namespace glossary
