// HTTP GET and the connectivity check against a loopback server.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/Connectivity.h"
#include "runtime/Files.h"
#include "runtime/Http.h"
#include "runtime/Settings.h"
#include "support/HostProcess.h"

namespace {

// A GBK notice page as the update check reads it.
const std::string kGbkPage =
    "<html><p>\xD7\xEE\xD0\xC2\xB0\xE6\xB1\xBE_3.1</p>"              // 最新版本_3.1
    "<p>\xD7\xEE\xD0\xC2\xCF\xFB\xCF\xA2_\xD6\xD0\xCE\xC4\xD2\xB3\xC3\xE6</p></html>";  // 最新消息_中文页面
constexpr unsigned kShortTimeoutMs = 1500;

// One server and one page folder serve all tests of the suite, so the tests must not change the
// page.
class HttpTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testsupport::HostServer;
    pageFolder_ = new testsupport::TempFolder;
    // The page is written before the server starts, since the server is given its path on the
    // command line.
    ASSERT_TRUE(runtime::WriteWholeFile(pageFolder_->File("page.html"), kGbkPage));
    ASSERT_TRUE(server_->Start("servers/http_server.py", {"--page", pageFolder_->HostFile("page.html")}))
        << server_->Error();
  }
  static void TearDownTestSuite() {
    // The server goes first because it serves a file from the folder deleted next.
    delete server_;
    delete pageFolder_;
    server_ = nullptr;
    pageFolder_ = nullptr;
  }
  static std::string Url(const std::string& path) {
    // Port 0 stands in when there is no server, so building an address does not dereference a null
    // pointer.
    return "http://127.0.0.1:" + std::to_string(server_ ? server_->Port() : 0) + path;
  }
  static testsupport::HostServer* server_;
  static testsupport::TempFolder* pageFolder_;
};
testsupport::HostServer* HttpTest::server_ = nullptr;
testsupport::TempFolder* HttpTest::pageFolder_ = nullptr;

TEST_F(HttpTest, ReadsAGbkPageByteForByte) {
  // The query string must not disturb the request: the same page comes back with and without it.
  runtime::HttpResult result = runtime::HttpGet(Url("/page?timeStamp=1337871643718"));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.status, 200u);
  // Compared as a bool so that a failure reports the size and not the raw GBK bytes.
  EXPECT_TRUE(result.body == kGbkPage) << "got " << result.body.size() << " bytes";
  EXPECT_TRUE(runtime::HttpGetBytes(Url("/page")) == kGbkPage);
}

TEST_F(HttpTest, FailuresGiveNoBytes) {
  struct Case {
    const char* what;
    std::string url;
    // The expected HTTP status, or 0 where no response came at all, as with a refused connection
    // or an unusable address.
    unsigned status;
  } cases[] = {
      {"404", Url("/missing"), 404},
      {"refused", "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/page", 0},
      {"bad address", "not a url", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::HttpResult result = runtime::HttpGet(c.url, kShortTimeoutMs);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(runtime::HttpGetBytes(c.url).empty());
  }
}

TEST_F(HttpTest, ASilentServerCannotHoldTheCallerPastTheTimeout) {
  ULONGLONG start = GetTickCount64();
  runtime::HttpResult result = runtime::HttpGet(Url("/silent"), kShortTimeoutMs);
  ULONGLONG took = GetTickCount64() - start;
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.body.empty());
  // The limit is 4500 ms for a timeout of 1500 ms, which leaves room for a slow machine but still
  // catches a call that hangs.
  EXPECT_LT(took, 3 * kShortTimeoutMs) << "took " << took << " ms";
}

TEST_F(HttpTest, ConnectivityNeedsTheFixedPageToOpen) {
  EXPECT_TRUE(runtime::IsNetworkConnectedVia(Url("/page")));
  // A server that answers 404 does not count as connected: reaching the host is not enough, the
  // page itself must open.
  EXPECT_FALSE(runtime::IsNetworkConnectedVia(Url("/missing")));
  EXPECT_FALSE(runtime::IsNetworkConnectedVia(
      "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/"));
}

TEST_F(HttpTest, ConnectivityFollowsThePageSetting) {
  ASSERT_TRUE(runtime::SetSetting("ConnectivityPage", Url("/page")));
  EXPECT_TRUE(runtime::IsNetworkConnected());
  // Changing the setting between two calls must change the answer, so neither the address nor the
  // earlier result may be cached.
  ASSERT_TRUE(runtime::SetSetting("ConnectivityPage", Url("/missing")));
  EXPECT_FALSE(runtime::IsNetworkConnected());
  runtime::ClearSetting("ConnectivityPage");
}

}  // namespace
