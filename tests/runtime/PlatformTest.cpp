// The test machine's Windows must look like a Chinese desktop: code page 936
// and a "宋体" face that GDI+ resolves by name. And no test may reach past
// loopback: the harness sends such HTTP to a proxy that is not there.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {
struct StartupInput {
  UINT32 version = 1;
  void* debugEventCallback = nullptr;
  BOOL suppressBackgroundThread = FALSE;
  BOOL suppressExternalCodecs = FALSE;
};
using StartupFn = int(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);
using ShutdownFn = void(WINAPI*)(ULONG_PTR);
using CreateFamilyFn = int(WINAPI*)(const WCHAR*, void*, void**);
using DeleteFamilyFn = int(WINAPI*)(void*);
}  // namespace

TEST(Platform, AnsiCodePageIsGbk) {
  ASSERT_EQ(GetACP(), 936u) << "the Wine prefix must be created under zh_CN.UTF-8";
}

TEST(Platform, SongTiResolvesInGdiplus) {
  HMODULE gdiplus = LoadLibraryA("gdiplus.dll");
  ASSERT_NE(gdiplus, nullptr);
  auto startup = reinterpret_cast<StartupFn>(GetProcAddress(gdiplus, "GdiplusStartup"));
  auto shutdown = reinterpret_cast<ShutdownFn>(GetProcAddress(gdiplus, "GdiplusShutdown"));
  auto createFamily = reinterpret_cast<CreateFamilyFn>(GetProcAddress(gdiplus, "GdipCreateFontFamilyFromName"));
  auto deleteFamily = reinterpret_cast<DeleteFamilyFn>(GetProcAddress(gdiplus, "GdipDeleteFontFamily"));
  ASSERT_TRUE(startup && shutdown && createFamily && deleteFamily);
  ULONG_PTR token = 0;
  StartupInput input;
  ASSERT_EQ(startup(&token, &input, nullptr), 0);
  void* family = nullptr;
  EXPECT_EQ(createFamily(L"\u5B8B\u4F53", nullptr, &family), 0) << "no font named 宋体 in the Wine prefix";
  if (family) deleteFamily(family);
  shutdown(token);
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
