// The test machine's Windows must look like a Chinese desktop: code page 936
// (the draw tests check that GDI+ finds "宋体"). And no test may reach past
// loopback: the harness sends such HTTP to a proxy that is not there.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

TEST(Platform, AnsiCodePageIsGbk) {
  ASSERT_EQ(GetACP(), 936u) << "the Wine prefix must be created under zh_CN.UTF-8";
}

// The harness also points the connectivity and notice pages at loopback,
// but tests of other executables may change those while this one runs; the
// proxy is the guard that holds whatever they do.
TEST(Platform, HttpThatIsNotForLoopbackGoesToADeadLoopbackProxy) {
  constexpr const char* kInternetKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  DWORD enabled = 0, size = sizeof enabled;
  EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kInternetKey, "ProxyEnable", RRF_RT_REG_DWORD, nullptr, &enabled, &size),
            ERROR_SUCCESS)
      << "run the tests through scripts/test, which sets the test prefix's proxy";
  EXPECT_EQ(enabled, 1u);
  char proxy[64] = "";
  size = sizeof proxy;
  RegGetValueA(HKEY_CURRENT_USER, kInternetKey, "ProxyServer", RRF_RT_REG_SZ, nullptr, proxy, &size);
  EXPECT_EQ(std::string(proxy).rfind("127.0.0.1:", 0), 0u) << proxy;
}
