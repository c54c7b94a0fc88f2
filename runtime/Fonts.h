// Fonts the runtime gives its controls: TrueType only, GBK character set.
#pragma once

#include <windows.h>

#include <string>

namespace runtime {

// The runtime's default font, 宋体 9 pt; created on first use, lives for the
// whole run.
HFONT DefaultFont();

// A TrueType font of the given face and character height in pixels; where
// the face is missing the system substitutes another TrueType face. The
// caller owns the font.
HFONT CreateTrueTypeFont(const std::string& face, int heightPixels, bool bold);

}  // namespace runtime
