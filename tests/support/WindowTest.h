// Helpers for tests that drive real windows under Xvfb: pumping messages
// until a condition holds, reading pixels back, finding child windows, and a
// temporary directory that serves as the program directory.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Default time-out of PumpUntil: long enough for a loaded machine, short
// enough that a failing test ends quickly.
inline constexpr unsigned kPumpTimeoutMs = 5000;

// Dispatches messages (pre-translated as the runtime's loop does) until
// `condition` holds or `timeoutMs` pass; returns whether it holds. WM_QUIT
// met on the way is consumed and reported through `sawQuit` when given.
bool PumpUntil(const std::function<bool()>& condition, unsigned timeoutMs = kPumpTimeoutMs, bool* sawQuit = nullptr);

// Dispatches what is waiting now, then returns.
void PumpPending();

// Text, class and rectangle of a native window; the rectangle in its
// parent's client coordinates.
std::string TextOf(HWND hwnd);
std::string ClassOf(HWND hwnd);
RECT RectInParent(HWND hwnd);

// The first descendant (depth first) of `parent` of the class (case-
// insensitive) and, when `text` is not null, with exactly that text.
HWND FindDescendant(HWND parent, const char* className, const char* text = nullptr);

// The client area of a window as it shows on the screen after painting,
// copied into 32-bit pixels (0x00RRGGBB), row by row from the top.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<unsigned> pixels;
  unsigned At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Capture CaptureClient(HWND hwnd);

// Red, green and blue of a captured pixel.
inline int Red(unsigned pixel) { return (pixel >> 16) & 0xFF; }
inline int Green(unsigned pixel) { return (pixel >> 8) & 0xFF; }
inline int Blue(unsigned pixel) { return pixel & 0xFF; }

// A fresh directory under the system's temporary folder, removed with its
// files when the object goes.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& Path() const { return path_; }
  // Writes a file in the directory; returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace testsupport
