// The text and GUID conversions of the drawing object layer. Both text
// directions use the ANSI code page, so names round-trip.
#pragma once

#include "draw/Records.h"

namespace draw {

// GBK text to UTF-16LE characters followed by one NUL character (two zero
// bytes); the empty text gives just the terminator.
ByteSet ToUtf16(const GbkText& text);

// NUL-terminated UTF-16 to GBK text (nullptr gives the empty text).
GbkText Utf16ToText(const wchar_t* text);

// A 16-byte GUID to its registry form, 38 characters in braces with upper-case
// digits. Bytes missing from a shorter byte set count as zero.
GbkText GuidToText(const ByteSet& guid);

// A GUID text to 16 bytes; a text that is not a GUID gives 16 zero bytes.
ByteSet TextToClsid(const GbkText& text);

// The UTF-16 characters of a ToUtf16 result.
inline const wchar_t* Utf16Chars(const ByteSet& utf16) {
  return reinterpret_cast<const wchar_t*>(utf16.data());
}

}  // namespace draw
