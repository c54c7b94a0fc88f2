// The file-open dialog: filter and the remembered name, with the real
// dialog driven through its own controls, and the presenter seam.
#include "runtime/FileDialog.h"

#include <dlgs.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <thread>

#include "runtime/Files.h"
#include "support/HostProcess.h"

namespace {

// "Quenlark头像更换.jpg|*.jpg" as the portrait change gives it.
constexpr const char* kPortraitFilter = "Quenlark\xCD\xB7\xCF\xF1\xB8\xFC\xBB\xBB.jpg|*.jpg";
// The part of the filter before the bar, which is what the dialog shows in its list. It has to
// stay in step with kPortraitFilter.
constexpr const char* kPortraitDescription = "Quenlark\xCD\xB7\xCF\xF1\xB8\xFC\xBB\xBB.jpg";
constexpr DWORD kDialogTimeoutMs = 10000;

std::string Lower(std::string text) {
  // The cast to unsigned char is required: std::tolower is undefined for negative values, which
  // GBK bytes give where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Carries the wanted process id into the window enumeration and the match back out.
struct FindState {
  DWORD process;
  HWND found;
};

BOOL CALLBACK MatchOwnDialog(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<FindState*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[32];
  GetClassNameA(window, name, sizeof name);
  // "#32770" is the window class of system dialogs. Returning FALSE ends the enumeration, so the
  // first match is kept.
  if (process == s->process && IsWindowVisible(window) && std::string(name) == "#32770") {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible dialog of this process, or nullptr.
HWND FindOwnDialog() {
  FindState state{GetCurrentProcessId(), nullptr};
  EnumWindows(MatchOwnDialog, reinterpret_cast<LPARAM>(&state));
  return state.found;
}

HWND WaitForOwnDialog() {
  // Polls every 20 ms until the deadline. The 64-bit tick count does not wrap round in practice,
  // so the plain comparison is enough.
  ULONGLONG deadline = GetTickCount64() + kDialogTimeoutMs;
  while (GetTickCount64() < deadline) {
    if (HWND dialog = FindOwnDialog()) return dialog;
    Sleep(20);
  }
  return nullptr;
}

// What the person at the dialog sees and does, from another thread.
struct DialogVisit {
  std::atomic<bool> appeared{false};
  // Stays at -1 if the visitor never reached the filter list, which differs from a list with no
  // entries.
  std::atomic<int> filterCount{-1};
  // Not atomic, so it may be read only after the visiting thread has been joined.
  std::string firstFilter;
};

// ShowOpen blocks its caller while the dialog is up, so the controls are worked from a second
// thread. The visit is captured by reference and must outlive that thread, while the name is
// copied. An empty name leaves the name box as it is.
std::thread Visit(DialogVisit& visit, const std::string& typedName, int button) {
  return std::thread([&visit, typedName, button] {
    HWND dialog = WaitForOwnDialog();
    if (!dialog) return;
    visit.appeared = true;
    HWND filters = GetDlgItem(dialog, cmb1);
    visit.filterCount = static_cast<int>(SendMessageA(filters, CB_GETCOUNT, 0, 0));
    char text[256] = "";
    if (visit.filterCount > 0) SendMessageA(filters, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    visit.firstFilter = text;
    if (!typedName.empty()) {
      HWND nameBox = GetDlgItem(dialog, edt1);
      // The file name field is a plain edit control in one dialog style and a combo box in the
      // other, so both ids are tried.
      if (!nameBox) nameBox = GetDlgItem(dialog, cmb13);
      SendMessageA(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typedName.c_str()));
    }
    // Posted so that this thread does not wait on a dialog that is just closing.
    PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
  });
}

TEST(FileDialog, ShowsTheFilterAndKeepsTheLastConfirmedNameWhenCancelled) {
  testsupport::TempFolder folder;
  std::string chosen = folder.File("portrait.jpg");
  ASSERT_TRUE(runtime::WriteWholeFile(chosen, "\xFF\xD8 not really a jpeg"));
  runtime::FileDialog dialog;
  dialog.SetFilter(kPortraitFilter);

  DialogVisit first;
  std::thread person = Visit(first, chosen, IDOK);
  bool confirmed = dialog.ShowOpen();
  person.join();
  ASSERT_TRUE(first.appeared) << "no dialog within " << kDialogTimeoutMs << " ms";
  EXPECT_EQ(first.filterCount.load(), 1);
  EXPECT_EQ(first.firstFilter, kPortraitDescription);
  EXPECT_TRUE(confirmed);
  // Compared without regard to case, because Windows file names ignore it and the dialog may
  // return another spelling.
  EXPECT_EQ(Lower(dialog.FileName()), Lower(chosen));

  DialogVisit second;
  // A thread object may be assigned again only after join; assigning over a running one would
  // terminate the program.
  person = Visit(second, "", IDCANCEL);
  confirmed = dialog.ShowOpen();
  person.join();
  ASSERT_TRUE(second.appeared);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(Lower(dialog.FileName()), Lower(chosen)) << "a cancelled dialog must keep the earlier name";
}

TEST(FileDialog, PresenterSeesFilterAndNameAndOnlyAConfirmationChangesTheName) {
  runtime::FileOpenRequest seen;
  auto previous = runtime::SetFileOpenPresenter([&seen](runtime::FileOpenRequest& request) {
    // The request is copied before its name is changed, so the checks below see what the dialog
    // passed in.
    seen = request;
    request.fileName = "C:\\pictures\\new.jpg";
    return true;
  });
  runtime::FileDialog dialog;
  dialog.SetFilter(kPortraitFilter);
  dialog.SetFileName("C:\\pictures\\old.jpg");
  EXPECT_TRUE(dialog.ShowOpen());
  EXPECT_EQ(seen.filter, kPortraitFilter);
  EXPECT_EQ(seen.fileName, "C:\\pictures\\old.jpg");
  EXPECT_EQ(dialog.FileName(), "C:\\pictures\\new.jpg");

  runtime::SetFileOpenPresenter([](runtime::FileOpenRequest& request) {
    // The name is changed but the dialog is declined, so the change must be dropped and the
    // earlier name kept.
    request.fileName = "C:\\ignored.jpg";
    return false;
  });
  EXPECT_FALSE(dialog.ShowOpen());
  EXPECT_EQ(dialog.FileName(), "C:\\pictures\\new.jpg");
  // Puts the earlier presenter back so that later tests do not meet the one installed here.
  runtime::SetFileOpenPresenter(previous);
}

TEST(FileDialog, NativeFilterSplitsAtBarsButNotInsideGbkCharacters) {
  using namespace std::string_literals;
  struct Case {
    std::string filter, native;
  } cases[] = {
      {kPortraitFilter, kPortraitDescription + "\0*.jpg\0\0"s},
      {"a|*.a|b|*.b", "a\0*.a\0b\0*.b\0\0"s},
      {"\x81\x7C|*.x", "\x81\x7C\0*.x\0\0"s},  // the second byte of this character is '|'
  };
  // Each separating bar becomes a NUL and two NULs end the list. In the last case 0x81 is a lead
  // byte and takes the following 0x7C with it, so only the bar after them splits. The expected
  // texts need the s suffix to keep their embedded NULs.
  for (const Case& c : cases) EXPECT_EQ(runtime::ToNativeFilter(c.filter), c.native);
}

}  // namespace
