/*
 * Moves text between GBK strings and the system clipboard. Writing converts the text to UTF-16
 * before the clipboard is opened, empties it and hands over one global block per format; reading
 * copies the CF_TEXT block out. Once opened, the clipboard is closed again on both paths, as other
 * programs cannot use it meanwhile.
 */
#include "runtime/Clipboard.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace runtime {

namespace {
constexpr UINT kGbkCodePage = 936;
// Another program may hold the clipboard for a moment.
constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenRetryMs = 20;

bool OpenClipboardPatiently() {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    // Retries ten times with 20 ms pauses, so a clipboard that stays busy costs the caller about
    // 200 ms.
    if (OpenClipboard(nullptr)) return true;
    Sleep(kOpenRetryMs);
  }
  return false;
}

// Copies size bytes into a new movable global block; nullptr on failure.
HGLOBAL GlobalCopy(const void* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  void* target = GlobalLock(block);
  if (!target) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(target, data, size);
  GlobalUnlock(block);
  return block;
}

// On success the system owns the block and it must not be freed here; after a refusal it is still
// ours.
bool PutOnClipboard(UINT format, HGLOBAL block) {
  if (!block) return false;
  if (SetClipboardData(format, block)) return true;
  GlobalFree(block);
  return false;
}

std::wstring ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The first call measures and the second converts; the length excludes a terminator because the
  // size is passed explicitly.
  int length = MultiByteToWideChar(kGbkCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(kGbkCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}
}  // namespace

bool SetClipboardText(const std::string& text) {
  std::wstring wide = ToWide(text);
  if (!OpenClipboardPatiently()) return false;
  bool ok = EmptyClipboard() != 0;
  // The extra byte carries the terminator that CF_TEXT requires.
  ok = ok && PutOnClipboard(CF_TEXT, GlobalCopy(text.c_str(), text.size() + 1));
  ok = ok && PutOnClipboard(CF_UNICODETEXT, GlobalCopy(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t)));
  CloseClipboard();
  return ok;
}

bool GetClipboardText(std::string& text) {
  text.clear();
  if (!OpenClipboardPatiently()) return false;
  bool ok = false;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    if (const char* data = static_cast<const char*>(GlobalLock(block))) {
      // The block's size bounds the search, in case the data has no terminator.
      text.assign(data, strnlen(data, GlobalSize(block)));
      GlobalUnlock(block);
      ok = true;
    }
  }
  CloseClipboard();
  return ok;
}

}  // namespace runtime
