// Clipboard text: GBK as CF_TEXT and the same text as CF_UNICODETEXT.
#pragma once

#include <string>

namespace runtime {

// Replaces the clipboard's content with the GBK text; true on success.
bool SetClipboardText(const std::string& text);

// The clipboard's text as GBK (from CF_TEXT), or false when there is none.
bool GetClipboardText(std::string& text);

}  // namespace runtime
