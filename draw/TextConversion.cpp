/*
 * Converts text between the ANSI code page and UTF-16, and GUIDs between bytes and text; the GUID
 * routines work in UTF-16 and go through the two text routines for the other side.
 */
#include "draw/TextConversion.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstring>

namespace draw {
namespace {
constexpr int kGuidTextChars = 39;  // 38 characters and the terminator
constexpr std::size_t kGuidBytes = 16;
}  // namespace

ByteSet ToUtf16(const GbkText& text) {
  int count = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (count < 1) count = 1;
  // The count includes the terminator and the buffer starts as zeros, so the last character stays
  // NUL: "abc" gives count 4 and 8 bytes. A failed count is raised to 1 and yields just the
  // terminator.
  ByteSet result(static_cast<std::size_t>(count) * sizeof(wchar_t), 0);
  int length = static_cast<int>(std::strlen(text.c_str()));  // up to the first NUL, as counted
  if (length > 0)
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), length, reinterpret_cast<wchar_t*>(result.data()), count - 1);
  return result;
}

GbkText Utf16ToText(const wchar_t* text) {
  if (!text) return {};
  int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // Zero means the conversion failed and 1 means only the terminator; both give the empty text.
  if (size <= 1) return {};
  GbkText result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), size, nullptr, nullptr);
  result.resize(std::strlen(result.c_str()));
  return result;
}

GbkText GuidToText(const ByteSet& guid) {
  GUID value{};
  if (!guid.empty()) std::memcpy(&value, guid.data(), std::min(guid.size(), kGuidBytes));
  wchar_t buffer[kGuidTextChars + 1] = {};
  StringFromGUID2(value, buffer, kGuidTextChars);
  return Utf16ToText(buffer);
}

ByteSet TextToClsid(const GbkText& text) {
  ByteSet result(kGuidBytes, 0);
  ByteSet wide = ToUtf16(text);
  CLSID clsid{};
  if (CLSIDFromString(reinterpret_cast<LPCOLESTR>(wide.data()), &clsid) == NOERROR)
    std::memcpy(result.data(), &clsid, kGuidBytes);
  return result;
}

}  // namespace draw
