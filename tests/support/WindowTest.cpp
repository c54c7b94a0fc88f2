/*
 * Drives windows from the test's own thread by running its message queue in small steps. One
 * dispatch helper serves both pumping functions, so waiting for a condition and draining the queue
 * treat messages alike. Pixel capture builds on this: it forces a repaint, drains the queue and
 * then copies the client area into memory. The window functions must run on the thread that owns
 * the windows, because only that thread's queue is pumped.
 */
#include "support/WindowTest.h"

#include "runtime/MessageLoop.h"

namespace testsupport {

namespace {
// Upper limit of one idle wait, so a condition that changes without any message is still noticed
// soon.
constexpr DWORD kWaitSliceMs = 10;

// Returns true when a message was taken, WM_QUIT included, and false when the queue is empty. The
// flag is only ever set, so the caller must start it at false.
bool DispatchOne(bool* sawQuit) {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  if (message.message == WM_QUIT) {
    if (sawQuit) *sawQuit = true;
    return true;
  }
  runtime::PreTranslateMessage(message);
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return true;
}

struct Search {
  const char* className;
  const char* text;
  HWND found;
};

BOOL CALLBACK FindInChildren(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  // Window classes are compared without regard to case, as Windows treats them, but the text must
  // match exactly. Returning FALSE ends the enumeration at the first match.
  if (lstrcmpiA(ClassOf(child).c_str(), search->className) == 0 && (!search->text || TextOf(child) == search->text)) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      std::string full = path + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // Read-only files can't be deleted until this attribute is cleared.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}
}  // namespace

bool PumpUntil(const std::function<bool()>& condition, unsigned timeoutMs, bool* sawQuit) {
  const DWORD start = GetTickCount();
  for (;;) {
    while (DispatchOne(sawQuit)) {
      // Checking after each message catches a state that a later one would undo, and it can leave
      // messages waiting on return.
      if (condition()) return true;
    }
    if (condition()) return true;
    // The time-out is checked only once the queue is empty, so even 0 gives one full pass.
    // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (GetTickCount() - start >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitSliceMs, QS_ALLINPUT);
  }
}

// A WM_QUIT in the queue is taken and dropped here, as no flag is passed.
void PumpPending() {
  while (DispatchOne(nullptr)) {
  }
}

std::string TextOf(HWND hwnd) {
  int length = GetWindowTextLengthA(hwnd);
  // The extra character leaves room for the terminating zero. The reported length can be larger
  // than the text, so the copied count decides the final size.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  length = GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}

std::string ClassOf(HWND hwnd) {
  char name[256] = "";
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

RECT RectInParent(HWND hwnd) {
  RECT rect;
  GetWindowRect(hwnd, &rect);
  // GA_PARENT gives the real parent and never the owner, which GetParent may return. The rectangle
  // is mapped as two points, its top-left and bottom-right corners.
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

HWND FindDescendant(HWND parent, const char* className, const char* text) {
  Search search{className, text, nullptr};
  EnumChildWindows(parent, FindInChildren, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

Capture CaptureClient(HWND hwnd) {
  // Repaints the window and its children before this call returns, so the copy doesn't show stale
  // content.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpPending();
  Capture capture;
  RECT client;
  GetClientRect(hwnd, &client);
  capture.width = client.right;
  capture.height = client.bottom;
  // An empty client area returns no pixels, so At must not be called on such a capture.
  if (capture.width <= 0 || capture.height <= 0) return capture;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = capture.width;
  // A negative height makes the bitmap top-down, so row 0 is the top row. At 32 bits per pixel
  // rows have no padding, which allows the single block copy below.
  info.bmiHeader.biHeight = -capture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC window = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(window);
  HBITMAP bitmap = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, capture.width, capture.height, window, 0, 0, SRCCOPY);
  // GDI may batch drawing calls, so they must be finished before the bitmap memory is read
  // directly.
  GdiFlush();
  const auto* source = static_cast<const unsigned*>(bits);
  capture.pixels.assign(source, source + static_cast<size_t>(capture.width) * capture.height);
  // Clears the unused top byte, so 0xFF336699 compares equal to 0x336699.
  for (unsigned& pixel : capture.pixels) pixel &= 0xFFFFFF;
  // A bitmap can't be deleted while it is selected into a device context, so the old one goes back
  // first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(hwnd, window);
  return capture;
}

TemporaryDirectory::TemporaryDirectory() {
  char base[MAX_PATH] = "";
  GetTempPathA(sizeof base, base);
  static unsigned serial = 0;
  for (;;) {
    path_ = std::string(base) + "quenlark-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount()) + "-" + std::to_string(++serial);
    // Creation fails if the name exists, so success means that the directory is new. Each pass
    // raises the serial and so tries another name.
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
  }
}

TemporaryDirectory::~TemporaryDirectory() { RemoveTree(path_); }

std::string TemporaryDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::string full = path_ + "\\" + name;
  // CREATE_ALWAYS replaces an existing file of that name, so a test can write the same file again
  // with new content.
  HANDLE file = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  return full;
}

}  // namespace testsupport
