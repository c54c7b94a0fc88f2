// Message boxes: text, caption, icon and buttons as MB_* flags; the answer is
// the 0-based index of the pressed button.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace runtime {

// Answers: the Win32 button id minus one.
constexpr int kAnswerOk = 0;
constexpr int kAnswerCancel = 1;
constexpr int kAnswerAbort = 2;
constexpr int kAnswerRetry = 3;
constexpr int kAnswerIgnore = 4;
constexpr int kAnswerYes = 5;
constexpr int kAnswerNo = 6;

// The caption of a box shown without one.
inline constexpr const char* kDefaultMessageBoxCaption = "信息：";

// One box as it is shown: GBK text and caption (already defaulted), MB_* flags.
struct MessageBoxRequest {
  std::string text;
  std::string caption;
  UINT flags = 0;
  HWND owner = nullptr;
};

// Decides the answer instead of a person; tests install one. It may be
// called from any thread that shows a box.
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;

// Installs an answerer and returns the previous one (empty = the real box).
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

// Shows a box (or asks the installed answerer) and returns the 0-based index
// of the pressed button. An empty caption becomes kDefaultMessageBoxCaption.
// The default flags give an information icon and an OK button. A box that
// could not be shown answers kAnswerCancel.
int ShowMessageBox(const std::string& text, const std::string& caption = std::string(),
                   UINT flags = MB_OK | MB_ICONINFORMATION, HWND owner = nullptr);

}  // namespace runtime
