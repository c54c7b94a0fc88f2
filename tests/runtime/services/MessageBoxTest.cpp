/*
 * Checks message boxes in two ways: as real windows pressed by the test, and through a recorder
 * that answers in their place. For a real box, a second thread shows it and blocks there while the
 * test thread finds it by its caption, clicks a button and joins to get the answer. The recorder
 * tests show no window; they check the recorded text, caption and flags, and that recorders nest
 * by scope.
 */
#include "runtime/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/MessageBoxRecorder.h"

namespace {

constexpr const char* kDefaultCaptionGbk = "\xD0\xC5\xCF\xA2\xA3\xBA";  // 信息：
constexpr DWORD kFindBoxTimeoutMs = 5000;

// Waits for a top-level dialog with the caption, at most kFindBoxTimeoutMs.
HWND WaitForBox(const char* caption) {
  ULONGLONG deadline = GetTickCount64() + kFindBoxTimeoutMs;
  while (GetTickCount64() < deadline) {
    if (HWND box = FindWindowA("#32770", caption)) {
      // The window can be found before it is shown, so an invisible match is polled again.
      if (IsWindowVisible(box)) return box;
    }
    Sleep(10);
  }
  return nullptr;
}

struct RealBoxCase {
  UINT buttons;
  int buttonId;
  int answer;
};

class RealMessageBox : public testing::TestWithParam<RealBoxCase> {};

// The real box, pressed through its own button: the answer is the id - 1,
// and a box without a caption shows the default one.
TEST_P(RealMessageBox, AnswersWithTheIndexOfThePressedButton) {
  const RealBoxCase& c = GetParam();
  // Starts at a value that no button gives, so an answer that was never stored cannot pass for a
  // real one.
  std::atomic<int> answer{-100};
  std::thread shower([&] { answer = runtime::ShowMessageBox("pick one", "", c.buttons | MB_ICONINFORMATION); });
  HWND box = WaitForBox(kDefaultCaptionGbk);
  ASSERT_NE(box, nullptr) << "no box with the default caption appeared";
  HWND button = GetDlgItem(box, c.buttonId);
  ASSERT_NE(button, nullptr);
  // Posted to the thread that owns the box, whose own message loop then performs the click.
  PostMessageA(button, BM_CLICK, 0, 0);
  shower.join();
  EXPECT_EQ(answer.load(), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Buttons, RealMessageBox,
                         testing::Values(RealBoxCase{MB_OKCANCEL, IDOK, runtime::kAnswerOk},
                                         RealBoxCase{MB_OKCANCEL, IDCANCEL, runtime::kAnswerCancel},
                                         RealBoxCase{MB_YESNO, IDYES, runtime::kAnswerYes},
                                         RealBoxCase{MB_YESNO, IDNO, runtime::kAnswerNo}));

TEST(MessageBoxAnswerer, RecordsEachBoxAndGivesQueuedAnswers) {
  testsupport::MessageBoxRecorder boxes;
  boxes.Answer(runtime::kAnswerNo);
  EXPECT_EQ(runtime::ShowMessageBox("first", "\xBE\xAF\xB8\xE6", MB_YESNO | MB_ICONEXCLAMATION), runtime::kAnswerNo);
  // Only one answer was queued, so the second box gets the recorder's default. Called with text
  // alone, it must also record the default caption and flags, checked below.
  EXPECT_EQ(runtime::ShowMessageBox("second"), runtime::kAnswerOk);
  auto shown = boxes.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "first");
  EXPECT_EQ(shown[0].caption, "\xBE\xAF\xB8\xE6");
  EXPECT_EQ(shown[0].flags, UINT(MB_YESNO | MB_ICONEXCLAMATION));
  EXPECT_EQ(shown[1].caption, kDefaultCaptionGbk);
  EXPECT_EQ(shown[1].flags, UINT(MB_OK | MB_ICONINFORMATION));
}

TEST(MessageBoxAnswerer, RemovingTheRecorderRestoresThePreviousAnswerer) {
  testsupport::MessageBoxRecorder outer(runtime::kAnswerYes);
  {
    testsupport::MessageBoxRecorder inner(runtime::kAnswerCancel);
    EXPECT_EQ(runtime::ShowMessageBox("inner"), runtime::kAnswerCancel);
  }
  EXPECT_EQ(runtime::ShowMessageBox("outer"), runtime::kAnswerYes);
  // The inner recorder took the first box for itself, so the outer one has seen only the second.
  EXPECT_EQ(outer.Shown().size(), 1u);
}

}  // namespace
