// The update check against a loopback HTTP server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "NetworkFixture.h"
#include "ledger/PumpedCall.h"
#include "ledger/UpdateCheck.h"
#include "runtime/Controls.h"
#include "runtime/Files.h"
#include "runtime/Program.h"
#include "runtime/Settings.h"
#include "support/SavedSettings.h"
#include "support/WindowTest.h"

namespace {

using testsupport::NowMs;
using testsupport::PumpUntil;

// Texts in GBK.
constexpr const char* VersionMarker = "\xD7\xEE\xD0\xC2\xB0\xE6\xB1\xBE_";  // 最新版本_
constexpr const char* NewsMarker = "\xD7\xEE\xD0\xC2\xCF\xFB\xCF\xA2_";     // 最新消息_
// The expected version label is CurrentIs, "3.0", LatestIs and the version read from the page.
// When no version is found, the text ends right after LatestIs.
constexpr const char* CurrentIs = "\xCF\xD6\xD4\xDA\xB5\xC4\xB0\xE6\xB1\xBE\xCA\xC7\xA3\xBA";
constexpr const char* LatestIs = "\r\n\xD7\xEE\xD0\xC2\xB5\xC4\xB0\xE6\xB1\xBE\xCA\xC7\xA3\xBA";
constexpr const char* NoNetworkText =
    "\xCD\xF8\xC2\xE7\xCE\xB4\xC1\xAC\xBD\xD3\xA3\xAC\xBB\xF1\xC8\xA1\xCA\xA7\xB0\xDC";
constexpr const char* QuestionCaption = "\xA1\xBE\xD3\xD0\xD0\xC2\xB0\xE6\xB1\xBE\xA1\xBF";
constexpr const char* NewVersionFound = "\xBC\xEC\xB2\xE2\xB5\xBD\xD0\xC2\xB0\xE6\xB1\xBE\xA3\xBA";
constexpr const char* YourVersion = "\r\n\xC4\xFA\xCF\xD6\xD4\xDA\xB5\xC4\xB0\xE6\xB1\xBE\xA3\xBA";
constexpr const char* ShallUpdate = "\r\n\xCA\xC7\xB7\xF1\xB8\xFC\xD0\xC2\xA3\xBF";
constexpr const char* Rain = "\xBD\xF1\xCC\xEC\xD3\xD0\xD3\xEA";  // 今天有雨

// Upper limit for a check that must not enter the update wait. It lies far below UpdateWaitMs, so
// a wait entered by mistake shows as a failure.
constexpr double QuickMs = 3000;
constexpr double UpdateWaitMs = 10000;

// Puts each value between its marker and a closing </p>. An empty version leaves the marker
// directly before </p>, which the EmptyVersion page relies on.
std::string Page(const std::string& version, const std::string& news) {
  return "<html><body>\r\n<p>" + std::string(VersionMarker) + version + "</p>\r\n<p>" + NewsMarker + news +
         "</p>\r\n</body></html>";
}

// Aims the check at the fixture's window and at a notice page on loopback. Both labels are emptied
// first, so a text found in them later was written by the check.
class UpdateCheckTest : public testsupport::NetworkWindowTest {
 protected:
  void SetUp() override {
    NetworkWindowTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be tested
    // for here before the window is used.
    if (HasFatalFailure()) return;
    runtime::SetSetting("NoticePage", PageUrl("notice.html"));
    runtime::SetText(runtime::GetControl(Window(), "标签版本"), "");
    runtime::SetText(runtime::GetControl(Window(), "标签公告"), "");
    // CheckForUpdate takes no argument, so the window whose labels it writes must be set before
    // RunCheck is called.
    ledger::AimUpdateCheckAt(Window());
  }

  // Runs the check on a thread of its own while this thread serves the window;
  // returns the milliseconds it took.
  static double RunCheck() {
    double start = NowMs();
    ledger::RunWhilePumping([] {
      ledger::CheckForUpdate();
      return true;
    });
    return NowMs() - start;
  }
};

// latest and news are what the labels should show after their fixed beginnings, empty when the
// page yields nothing; asks tells whether a question box is expected.
struct PageCase {
  const char* name;
  const char* page;  // nullptr: no page (404)
  std::string latest;
  std::string news;
  bool asks;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// testing::Test base beside the fixture's own.
class UpdatePageTest : public UpdateCheckTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(UpdatePageTest, WritesTheLabelsAndAsksOnlyForANewVersion) {
  const PageCase& c = GetParam();
  if (c.page) WritePage("notice.html", c.page);
  else RemovePage("notice.html");
  // The answer must be set before the check, which asks for it while it runs. Cancel keeps the
  // NewVersion case out of the ten-second wait and so under QuickMs.
  boxes_->Answer(runtime::kAnswerCancel);
  EXPECT_LT(RunCheck(), QuickMs);
  EXPECT_EQ(ControlText("标签版本"), std::string(CurrentIs) + "3.0" + LatestIs + c.latest);
  // The two leading spaces are written even when there is no news. Exactly two spaces therefore
  // mean a check that found nothing, while an empty label means that nothing was written.
  EXPECT_EQ(ControlText("标签公告"), "  " + c.news);
  auto boxes = boxes_->Shown();
  // An empty version, from a missing page, absent markers or an empty value, also differs from 3.0
  // and still must not lead to a question.
  if (!c.asks) {
    EXPECT_TRUE(boxes.empty()) << "asked: " << (boxes.empty() ? "" : boxes[0].text);
    return;
  }
  // ASSERT rather than EXPECT, since the lines below read boxes[0], which exists only if a box was
  // recorded.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, std::string(NewVersionFound) + c.latest + YourVersion + "3.0" + ShallUpdate);
  EXPECT_EQ(boxes[0].caption, QuestionCaption);
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
  EXPECT_EQ(boxes[0].owner, nullptr) << "an owned box would disable the window";
}

// The page strings have static lifetime because the cases keep c_str() pointers into them; a
// temporary written in the table would leave a dangling pointer.
const std::string SameVersion = Page("3.0", Rain);
const std::string NewVersion = Page("3.1", Rain);
// A second </p> follows the news. The value ends at the first one after its marker, so the text
// between the two must not reach the label.
const std::string NewsWithTail =
    std::string(VersionMarker) + "3.0</p><p>" + NewsMarker + Rain + "</p>\xC3\xF7\xCC\xEC</p>";
const std::string NoMarkers = "<p>3.1</p><p>nothing here</p>";
const std::string EmptyVersion = Page("", Rain);

INSTANTIATE_TEST_SUITE_P(
    Pages, UpdatePageTest,
    ::testing::Values(PageCase{"SameVersion", SameVersion.c_str(), "3.0", Rain, false},
                      PageCase{"NewVersion", NewVersion.c_str(), "3.1", Rain, true},
                      PageCase{"NewsKeepsTextBeforeEndMarker", NewsWithTail.c_str(), "3.0", Rain, false},
                      PageCase{"PageMissing", nullptr, "", "", false},
                      PageCase{"NoMarkers", NoMarkers.c_str(), "", "", false},
                      PageCase{"EmptyVersionValue", EmptyVersion.c_str(), "", Rain, false}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// A refused connection ends like a missing page: both labels get their fixed beginning with
// nothing after it, not the NoNetworkText that StartUpdateCheck writes when the network is
// unreachable.
TEST_F(UpdateCheckTest, UnreachablePageAsksNothing) {
  runtime::SetSetting("NoticePage", "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) +
                                        "/notice.html");
  EXPECT_LT(RunCheck(), QuickMs);
  EXPECT_EQ(ControlText("标签版本"), std::string(CurrentIs) + "3.0" + LatestIs);
  EXPECT_EQ(ControlText("标签公告"), "  ");
  EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(UpdateCheckTest, AsksForThePageWithTheTimeStampQuery) {
  WritePage("notice.html", SameVersion);
  RunCheck();
  // The closing \n pins the end of the query, so a longer number or a further parameter would not
  // match.
  EXPECT_NE(RequestLog().find("/notice.html?timeStamp=1337871643718\n"), std::string::npos);
}

TEST_F(UpdateCheckTest, StartWithoutNetworkWritesTheFailureToBothLabels) {
  SetNetworkReachable(false);
  // The page offers 3.1 on purpose: a check that ran in spite of the missing network would have a
  // new version to report and ask about.
  WritePage("notice.html", NewVersion);
  ledger::StartUpdateCheck(Window());
  // Compared without pumping in between, so the failure text must be in both labels before
  // StartUpdateCheck returns.
  EXPECT_EQ(ControlText("标签版本"), NoNetworkText);
  EXPECT_EQ(ControlText("标签公告"), NoNetworkText);
  // No worker runs: nothing changes and nothing is asked.
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(ControlText("标签版本"), NoNetworkText);
  EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(UpdateCheckTest, StartWithNetworkChecksOnAWorkerThread) {
  WritePage("notice.html", Page("3.0", Rain));
  double start = NowMs();
  ledger::StartUpdateCheck(Window());
  EXPECT_LT(NowMs() - start, QuickMs) << "the start-up step waited for the page";
  // Waits for the news label and then compares the version label at once, which relies on the
  // version being written no later than the news.
  ASSERT_TRUE(PumpUntil([] { return ControlText("标签公告") == std::string("  ") + Rain; }, 10000));
  EXPECT_EQ(ControlText("标签版本"), std::string(CurrentIs) + "3.0" + LatestIs + "3.0");
}

TEST_F(UpdateCheckTest, WindowGoneMeansNothingIsWrittenOrAsked) {
  // A stand-in window with the two labels, closed before the check runs.
  // Definitions are UTF-8 text.
  runtime::Window* standIn = runtime::LoadWindowFromText(
      reinterpret_cast<const char*>(u8"window StandIn\n  rect 0 0 200 100\n\nlabel 标签版本\n  rect 0 0 100 20\n\n"
                                    u8"label 标签公告\n  rect 0 20 100 20\n"),
      {});
  ASSERT_NE(standIn, nullptr);
  // Compared again at the end, to show that the empty text read there belongs to the same label
  // that existed before the check.
  HWND label = ControlHandle("标签版本");
  // Replaces the aim set in SetUp. The window is destroyed only after this, so the check has to
  // notice by itself that its target is gone.
  ledger::AimUpdateCheckAt(*standIn);
  DestroyWindow(runtime::NativeHandle(*standIn));
  WritePage("notice.html", NewVersion);
  EXPECT_LT(RunCheck(), QuickMs);
  EXPECT_TRUE(boxes_->Shown().empty()) << "asked although the window was gone";
  EXPECT_EQ(ControlText("标签版本"), "");
  EXPECT_EQ(label, ControlHandle("标签版本"));
}

TEST_F(UpdateCheckTest, ConfirmedUpdateWaitsTenSecondsWhileTheWindowAnswers) {
  WritePage("notice.html", NewVersion);
  boxes_->Answer(runtime::kAnswerOk);
  std::atomic<bool> done{false};
  std::atomic<double> took{0};
  // RunCheck would hold this thread until the check is over. A separate thread leaves it free to
  // start the probe and to pump with a time limit.
  std::thread worker([&] {
    double start = NowMs();
    ledger::CheckForUpdate();
    took = NowMs() - start;
    done = true;
  });
  testsupport::ResponsivenessProbe probe(runtime::NativeHandle(Window()));
  // Gives up after 10000 + 5000 = 15000 ms, later than the 13000 ms allowed below, so a check that
  // is slightly slow fails on its time instead of here.
  bool finished = PumpUntil([&] { return done.load(); }, static_cast<unsigned>(UpdateWaitMs) + 5000);
  probe.Stop();
  // Joined before the first ASSERT, which may return from the test: destroying a std::thread that
  // is still joinable terminates the process.
  worker.join();
  ASSERT_TRUE(finished);
  ASSERT_EQ(boxes_->Shown().size(), 1u);
  EXPECT_GE(took.load(), UpdateWaitMs - 50);
  EXPECT_LT(took.load(), UpdateWaitMs + 3000);
  // More than 100 answers in about ten seconds means one every 100 ms or so on average. The count
  // catches a window that is slow throughout, the longest answer a single stall.
  EXPECT_GT(probe.Answers(), 100) << "the window did not answer during the wait";
  EXPECT_LT(probe.LongestAnswerMs(), 500.0);
  EXPECT_TRUE(IsWindowEnabled(runtime::NativeHandle(Window())));
}

}  // namespace

namespace {

// Once the program has begun to end, a check that reads a new version writes
// no label and asks nothing. Ending cannot be undone, so this runs in a child
// process of the test binary. False when something was touched.
bool CheckAfterTheEndHasBegunTouchesNothing() {
  runtime::Window* standIn = runtime::LoadWindowFromText(
      reinterpret_cast<const char*>(u8"window StandIn\n  rect 0 0 200 100\n\nlabel 标签版本\n  rect 0 0 100 20\n\n"
                                    u8"label 标签公告\n  rect 0 20 100 20\n"),
      {});
  testsupport::HostServer http;
  testsupport::TempFolder pages;
  runtime::WriteWholeFile(pages.File("notice.html"), NewVersion);
  if (!standIn || !http.Start("servers/notice_server.py", {"--root", pages.HostFile(""), "--log",
                                                           pages.HostFile("requests.log")})) {
    return false;
  }
  testsupport::SavedSettings savedPage({"NoticePage"});
  runtime::SetSetting("NoticePage", "http://127.0.0.1:" + std::to_string(http.Port()) + "/notice.html");
  testsupport::MessageBoxRecorder boxes;
  ledger::AimUpdateCheckAt(*standIn);
  // Comes after the aim and before the check: window and page are still good, so only the ending
  // state can hold back the label and the box.
  runtime::RunExitRoutine();
  ledger::RunWhilePumping([] {
    ledger::CheckForUpdate();
    return true;
  });
  return runtime::GetText(runtime::GetControl(*standIn, "标签版本")).empty() && boxes.Shown().empty();
}

TEST(UpdateCheckEnding, NothingIsTouchedOnceTheProgramEnds) {
  // In this style the child starts the test binary anew and runs just this test, so it carries no
  // state over from earlier ones.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The servers of the child stop with their objects, before it exits.
  EXPECT_EXIT(std::exit(CheckAfterTheEndHasBegunTouchesNothing() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
