#include "ledger/UpdateCheck.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "ledger/TextBetweenMarkers.h"
#include "ledger/WaitPumpingMessages.h"
#include "runtime/Connectivity.h"
#include "runtime/Controls.h"
#include "runtime/Http.h"
#include "runtime/MessageBox.h"
#include "runtime/Program.h"
#include "runtime/Registry.h"
#include "runtime/Settings.h"
#include "runtime/Thread.h"

namespace ledger {

namespace {
constexpr const char* VersionLabelName = "标签版本";
constexpr const char* NewsLabelName = "标签公告";
constexpr const char* CurrentVersionItem = "SYSTEM\\Quenlark\\";
constexpr const char* NoticePageQuery = "?timeStamp=1337871643718";
constexpr const char* LatestVersionMarker = "最新版本_";
constexpr const char* NewsMarker = "最新消息_";
constexpr const char* ValueEndMarker = "</p>";
constexpr const char* NoNetworkText = "网络未连接，获取失败";
constexpr const char* UpdateQuestionCaption = "【有新版本】";
constexpr int UpdateWaitMicroseconds = 10'000'000;

// Native handles of what the worker writes to, taken on the user-interface
// thread before it starts. The worker never goes through the runtime's window
// objects, which end with the window; a handle of a destroyed window is
// refused by the system.
struct UpdateCheckTargets {
  std::atomic<HWND> mainWindow{nullptr};
  std::atomic<HWND> versionLabel{nullptr};
  std::atomic<HWND> newsLabel{nullptr};
};
UpdateCheckTargets targets;

// True while the worker may still touch the window.
bool WindowStillInUse() {
  return !runtime::ProgramIsEnding() && IsWindow(targets.mainWindow.load());
}

void WriteLabel(HWND label, const std::string& text) {
  if (!WindowStillInUse()) return;
  SetWindowTextA(label, text.c_str());
}
}  // namespace

void StartUpdateCheck(runtime::Window& mainWindow) {
  if (!runtime::IsNetworkConnected()) {
    runtime::SetText(runtime::GetControl(mainWindow, VersionLabelName), NoNetworkText);
    runtime::SetText(runtime::GetControl(mainWindow, NewsLabelName), NoNetworkText);
    return;
  }
  AimUpdateCheckAt(mainWindow);
  runtime::StartWorkerThread(UpdateCheckThread);
}

void AimUpdateCheckAt(runtime::Window& mainWindow) {
  targets.mainWindow = runtime::NativeHandle(mainWindow);
  targets.versionLabel = runtime::NativeHandle(runtime::GetControl(mainWindow, VersionLabelName));
  targets.newsLabel = runtime::NativeHandle(runtime::GetControl(mainWindow, NewsLabelName));
}

void UpdateCheckThread() { CheckForUpdate(); }

void CheckForUpdate() {
  std::string current;
  runtime::ReadRegistryText(CurrentVersionItem, current);
  std::string page = runtime::HttpGetBytes(runtime::NoticePageAddress() + NoticePageQuery);
  std::string latest = TextBetweenMarkers(page, LatestVersionMarker, ValueEndMarker);
  std::string news = TextBetweenMarkers(page, NewsMarker, ValueEndMarker);

  WriteLabel(targets.versionLabel, "现在的版本是：" + current + "\r\n最新的版本是：" + latest);
  WriteLabel(targets.newsLabel, "  " + news);

  // Only a version actually read from the page is worth a question.
  if (latest.empty() || latest == current || !WindowStillInUse()) return;
  std::string question = "检测到新版本：" + latest + "\r\n您现在的版本：" + current + "\r\n是否更新？";
  // No owner: the box belongs to this thread and the window stays usable.
  int answer = runtime::ShowMessageBox(question, UpdateQuestionCaption, MB_OKCANCEL | MB_ICONINFORMATION);
  if (answer != runtime::kAnswerOk || !WindowStillInUse()) return;
  // The status strip's first part reads "正在更新版本中……" in red during this
  // wait and "在线更新失败……请联系作者获取新版本" after it once the skin
  // engine draws the strip; both calls must check WindowStillInUse first.
  WaitPumpingMessages(UpdateWaitMicroseconds);
}

}  // namespace ledger
