/*
 * Runs an HTTP server on loopback and loads the real main window against it, once for all suites
 * of the fixture. SetUpTestSuite works in a fixed order: program directory, server, pages,
 * settings, registry and last the window, whose start-up check reads the notice page. The results
 * stay in static members and file-level pointers until a global test environment calls
 * TearDownAll. The per-test SetUp verifies them, installs a new box recorder and makes the network
 * reachable again. A probe thread can meanwhile measure how fast a window answers while the test's
 * own thread is at work.
 */
#include "NetworkFixture.h"

#include <stdexcept>

#include "ledger/Handlers.h"
#include "ledger/MainWindow.h"
#include "runtime/Controls.h"
#include "runtime/FatalError.h"
#include "runtime/Files.h"
#include "runtime/Program.h"
#include "runtime/ProgramDirectory.h"
#include "runtime/Registry.h"
#include "runtime/Settings.h"
#include "support/SavedSettings.h"
#include "support/WindowTest.h"

namespace testsupport {

namespace {
constexpr const char* CurrentVersionItem = "SYSTEM\\Quenlark\\";
// The same number ends QuietNoticePage, so the stored and the published version agree when the
// window loads.
constexpr const char* StoredVersion = "3.0";
constexpr unsigned StartUpCheckTimeoutMs = 15000;
constexpr int ProbeIntervalMs = 20;
constexpr UINT ProbeTimeoutMs = 5000;

// "最新版本_3.0</p>", the page the start-up check reads.
constexpr const char* QuietNoticePage = "<p>\xD7\xEE\xD0\xC2\xB0\xE6\xB1\xBE_3.0</p>";

testsupport::TemporaryDirectory* programDirectory = nullptr;
// The HTTP server's pages and its request log.
TempFolder* pages = nullptr;
SavedSettings* savedPages = nullptr;
constexpr const char* RequestLogName = "requests.log";
}  // namespace

HostServer* NetworkWindowTest::http_ = nullptr;
runtime::Window* NetworkWindowTest::window_ = nullptr;

double NowMs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  // Multiplying by a double first keeps fractions of a millisecond.
  return now.QuadPart * 1000.0 / frequency.QuadPart;
}

ResponsivenessProbe::ResponsivenessProbe(HWND window, HWND watched) {
  thread_ = std::thread([this, window, watched] {
    while (running_) {
      double start = NowMs();
      DWORD_PTR result = 0;
      // A probe that times out returns 0: it is not counted as an answer, but its waiting time of
      // about 5000 ms still enters the maximum below.
      if (SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, ProbeTimeoutMs, &result)) ++answers_;
      double took = NowMs() - start;
      // Only this thread writes the maximum, so a separate compare and store is enough.
      if (took > longestMs_) longestMs_ = took;
      // Sampled once a round, so a disabled spell shorter than a round can go unseen.
      if (watched && !IsWindowEnabled(watched)) watchedDisabled_ = true;
      Sleep(ProbeIntervalMs);
    }
    finished_ = true;
  });
}

ResponsivenessProbe::~ResponsivenessProbe() { Stop(); }

void ResponsivenessProbe::Stop() {
  running_ = false;
  // A probe may be waiting for this thread's answer: keep answering until it ends.
  testsupport::PumpUntil([this] { return finished_.load(); }, 2 * ProbeTimeoutMs);
  // After a first Stop the thread is no longer joinable and finished_ is set, so the destructor
  // may call Stop again.
  if (thread_.joinable()) thread_.join();
}

namespace {
// Ends what the first network suite set up, once, after the last test.
class NetworkTearDown : public ::testing::Environment {
 public:
  void TearDown() override { NetworkWindowTest::TearDownAll(); }
};
// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// object.
[[maybe_unused]] ::testing::Environment* const networkTearDown =
    ::testing::AddGlobalTestEnvironment(new NetworkTearDown);
}  // namespace

void NetworkWindowTest::SetUpTestSuite() {
  // GoogleTest calls this for each suite derived from the fixture; a set http_ marks the work as
  // done.
  if (http_) return;
  // A fatal error must fail the test, not wait for someone to close its box.
  runtime::SetFatalErrorHandler([](int code, const char* text) {
    ADD_FAILURE() << "fatal runtime error " << code << ": " << text;
    throw std::runtime_error(text);
  });
  runtime::StartRuntime();
  programDirectory = new testsupport::TemporaryDirectory;
  runtime::OverrideProgramDirectory(programDirectory->Path());

  http_ = new HostServer;
  pages = new TempFolder;
  // The server logs into the folder it serves, where RequestLog reads the file back.
  http_->Start("servers/notice_server.py", {"--root", pages->HostFile(""), "--log", pages->HostFile(RequestLogName)});
  // Made before the two settings are overwritten below.
  savedPages = new SavedSettings({"ConnectivityPage", "NoticePage"});
  WritePage("ok.html", "ok");
  WritePage("notice.html", QuietNoticePage);
  // Needs the server's port for the URL, hence after Start.
  SetNetworkReachable(true);
  runtime::SetSetting("NoticePage", PageUrl("notice.html"));
  runtime::WriteRegistryText(CurrentVersionItem, StoredVersion);

  MessageBoxRecorder startUpBoxes;
  window_ = runtime::LoadWindow(ledger::kMainWindowName, ledger::AllHandlers());
  // Let the start-up check write its labels before the tests begin.
  if (window_ && http_->Port()) {
    // Goes on after 15 seconds even if the label is still empty. Without a window or a port there
    // is no wait, and SetUp fails each test instead.
    testsupport::PumpUntil([] { return !ControlText("标签版本").empty(); }, StartUpCheckTimeoutMs);
  }
}

void NetworkWindowTest::TearDownAll() {
  if (!http_) return;
  // A test may have destroyed the window already, which IsWindow detects.
  if (window_ && IsWindow(runtime::NativeHandle(*window_))) DestroyWindow(runtime::NativeHandle(*window_));
  window_ = nullptr;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  delete savedPages;
  savedPages = nullptr;
  delete http_;
  http_ = nullptr;
  // Deleted after the server, whose root and log lie in this folder.
  delete pages;
  pages = nullptr;
  runtime::OverrideProgramDirectory("");
  delete programDirectory;
  programDirectory = nullptr;
}

void NetworkWindowTest::SetUp() {
  ASSERT_NE(http_->Port(), 0) << "the loopback HTTP server did not start: " << http_->Error();
  ASSERT_NE(window_, nullptr) << "MainWindow did not load";
  boxes_ = std::make_unique<MessageBoxRecorder>();
  // The settings are shared, so an earlier test may have left the network unreachable.
  SetNetworkReachable(true);
}

void NetworkWindowTest::TearDown() { boxes_.reset(); }

std::string NetworkWindowTest::PageUrl(const std::string& name) {
  return "http://127.0.0.1:" + std::to_string(http_->Port()) + "/" + name;
}

void NetworkWindowTest::WritePage(const std::string& name, const std::string& bytes) {
  runtime::WriteWholeFile(pages->File(name), bytes);
}

void NetworkWindowTest::RemovePage(const std::string& name) { runtime::DeleteFileAt(pages->File(name)); }

std::string NetworkWindowTest::RequestLog() {
  std::string log;
  runtime::ReadWholeFile(pages->File(RequestLogName), log);
  return log;
}

void NetworkWindowTest::SetNetworkReachable(bool reachable) {
  runtime::SetSetting("ConnectivityPage", reachable ? PageUrl("ok.html")
                                                    : "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/");
}

runtime::Window& NetworkWindowTest::Window() { return *window_; }

HWND NetworkWindowTest::ControlHandle(const char* name) {
  return runtime::NativeHandle(runtime::GetControl(*window_, name));
}

std::string NetworkWindowTest::ControlText(const char* name) {
  return runtime::GetText(runtime::GetControl(*window_, name));
}

}  // namespace testsupport
