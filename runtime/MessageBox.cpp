/*
 * Answers a message box either through an installed callback or through the real Win32 box. The
 * callback is one variable shared by all threads and guarded by a mutex.
 */
#include "runtime/MessageBox.h"

#include <mutex>
#include <utility>

namespace runtime {

namespace {
std::mutex answererLock;
MessageBoxAnswerer installedAnswerer;

MessageBoxAnswerer CurrentAnswerer() {
  std::lock_guard<std::mutex> hold(answererLock);
  return installedAnswerer;
}
}  // namespace

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  std::lock_guard<std::mutex> hold(answererLock);
  return std::exchange(installedAnswerer, std::move(answerer));
}

int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags, HWND owner) {
  MessageBoxRequest request{text, caption.empty() ? std::string(kDefaultMessageBoxCaption) : caption, flags, owner};
  // The answerer is a copy taken under the lock, so it runs with the lock released and may itself
  // install another one.
  if (MessageBoxAnswerer answerer = CurrentAnswerer()) return answerer(request);
  int id = MessageBoxA(owner, request.text.c_str(), request.caption.c_str(), flags);
  // Win32 button ids start at 1, so IDYES, 6, becomes 5; MessageBoxA returns 0 on failure, which
  // counts as cancel.
  return id > 0 ? id - 1 : kAnswerCancel;
}

}  // namespace runtime
