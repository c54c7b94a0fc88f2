/*
 * Checks that ledger::WaitPumpingMessages blocks for about the given number of microseconds while
 * its thread keeps serving messages. The length is measured with the performance counter. Posted
 * and sent messages are tested apart: timer messages have to be retrieved and dispatched, while a
 * message sent from another thread is handled when the waiting thread looks for messages.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ledger/WaitPumpingMessages.h"

namespace {

constexpr int TickMilliseconds = 20;

std::atomic<int> timerTicks{0};
// The timer has a callback and no window, so this runs only when the wait dispatches the WM_TIMER
// messages it retrieves.
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++timerTicks; }

double MillisecondsSince(LARGE_INTEGER start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return (now.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
}

LARGE_INTEGER Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

TEST(WaitPumpingMessages, WaitsTheGivenTime) {
  struct Case {
    int microseconds;
    double atLeastMs;
    double atMostMs;
  };
  for (Case c : {Case{0, 0, 500}, Case{50'000, 45, 1000}, Case{250'000, 240, 1500}}) {
    LARGE_INTEGER start = Now();
    ledger::WaitPumpingMessages(c.microseconds);
    double elapsed = MillisecondsSince(start);
    EXPECT_GE(elapsed, c.atLeastMs) << c.microseconds << " us";
    EXPECT_LE(elapsed, c.atMostMs) << c.microseconds << " us";
  }
}

TEST(WaitPumpingMessages, ProcessesPostedMessagesWhileWaiting) {
  timerTicks = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, TickMilliseconds, CountTick);
  ASSERT_NE(timer, 0u);
  ledger::WaitPumpingMessages(300'000);
  KillTimer(nullptr, timer);
  // 300 ms hold up to 15 ticks of 20 ms; 3 are enough, since WM_TIMER has low priority and missed
  // ticks are merged.
  EXPECT_GE(timerTicks.load(), 3) << "timer messages were not dispatched during the wait";
}

TEST(WaitPumpingMessages, AnswersSentMessagesWhileWaiting) {
  HWND window = CreateWindowExA(0, "STATIC", "before", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  std::atomic<bool> answered{false};
  std::atomic<double> answerMs{0};
  LARGE_INTEGER start = Now();
  std::thread sender([&] {
    DWORD_PTR result = 0;
    answered = SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("after"),
                                   SMTO_BLOCK, 2000, &result) != 0;
    answerMs = MillisecondsSince(start);
  });
  ledger::WaitPumpingMessages(400'000);
  sender.join();
  char text[16] = {};
  GetWindowTextA(window, text, sizeof text);
  DestroyWindow(window);
  EXPECT_TRUE(answered.load());
  // The wait lasts 400 ms, so an answer before 350 ms must have come from within it.
  EXPECT_LT(answerMs.load(), 350.0) << "the sent message waited for the end of the wait";
  EXPECT_STREQ(text, "after");
}

}  // namespace
