/*
 * Checks that RunWhilePumping returns the result of its work and keeps the calling thread serving
 * messages meanwhile. The work sends a message to a window of the calling thread, which can only
 * be answered if that thread pumps. Timer ticks and a pending quit request show what happens to
 * other messages during the wait.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

#include "ledger/PumpedCall.h"

namespace {

std::atomic<int> ticks{0};
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++ticks; }

HWND MakeWindow(const char* text) {
  // Created without WS_VISIBLE, so nothing appears on the screen.
  return CreateWindowExA(0, "STATIC", text, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

std::string TextOf(HWND window) {
  char text[64] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

TEST(RunWhilePumping, GivesTheResultOfTheWork) {
  for (bool expected : {true, false}) {
    EXPECT_EQ(ledger::RunWhilePumping([=] { return expected; }), expected);
  }
}

TEST(RunWhilePumping, KeepsTheCallingThreadsMessagesFlowing) {
  HWND window = MakeWindow("before");
  ASSERT_NE(window, nullptr);
  ticks = 0;
  // A timer without a window posts to this thread's queue, and CountTick runs only when the
  // message is dispatched.
  UINT_PTR timer = SetTimer(nullptr, 0, 20, CountTick);
  bool sent = ledger::RunWhilePumping([&] {
    Sleep(250);
    // A message sent to a window of the waiting thread is answered at once.
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("after")) != 0;
  });
  KillTimer(nullptr, timer);
  EXPECT_TRUE(sent);
  EXPECT_EQ(TextOf(window), "after");
  // 250 ms hold about 12 intervals of 20 ms; asking for 3 leaves room for a slow machine.
  EXPECT_GE(ticks.load(), 3) << "timer messages were not dispatched while the work ran";
  DestroyWindow(window);
}

TEST(RunWhilePumping, LeavesAPendingQuitToTheMessageLoop) {
  HWND window = MakeWindow("before");
  ASSERT_NE(window, nullptr);
  // Set before the call, so the quit request is pending for the whole wait.
  PostQuitMessage(7);
  bool sent = ledger::RunWhilePumping([&] {
    Sleep(100);
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("after")) != 0;
  });
  EXPECT_TRUE(sent) << "a message sent during a pending quit was not answered";
  EXPECT_EQ(TextOf(window), "after");
  MSG quit;
  ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit request was lost";
  // The exit code has to survive as well, not just the request.
  EXPECT_EQ(quit.wParam, 7u);
  DestroyWindow(window);
}

}  // namespace
