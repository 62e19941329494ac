// The PE reader now lives with the translators' tool, which reads the same exports.
#pragma once

#include "tools/packtool/pe_image.h"
