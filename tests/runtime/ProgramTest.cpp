// The exit routine and the end of the program: once, with the code given;
// a fatal runtime error shows its box and ends with -1. The ending cases run
// in a child process of this test binary (death tests), which reports on
// stderr.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "runtime/FatalError.h"
#include "runtime/Program.h"

namespace {

constexpr const char* kFatalCaptionGbk = "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!";  // 运行时出错!
constexpr DWORD kFindBoxTimeoutMs = 5000;

int exitRoutineRuns = 0;
void CountingExitRoutine() { ++exitRoutineRuns; }
// Reports on stderr at once: ending the process flushes no buffer.
void Report(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}
void ReportingExitRoutine() { Report("<exit routine>"); }

TEST(Program, ExitRoutineRunsOnce) {
  exitRoutineRuns = 0;
  runtime::RegisterExitRoutine(CountingExitRoutine);
  runtime::RunExitRoutine();
  runtime::RunExitRoutine();
  EXPECT_EQ(exitRoutineRuns, 1);
}

TEST(Program, EndingIsKnownOnceTheExitRoutineRuns) {
  static bool endingSeenInside = false;
  runtime::RegisterExitRoutine([] { endingSeenInside = runtime::ProgramIsEnding(); });
  runtime::RunExitRoutine();
  EXPECT_TRUE(endingSeenInside);
  EXPECT_TRUE(runtime::ProgramIsEnding());
}

TEST(Program, TheStartRoutinesCodeIsReturnedAfterTheExitRoutine) {
  exitRoutineRuns = 0;
  runtime::RegisterExitRoutine(CountingExitRoutine);
  EXPECT_EQ(runtime::RunProgram([] { return exitRoutineRuns + 5; }), 5) << "the exit routine ran too early";
  EXPECT_EQ(exitRoutineRuns, 1);
  runtime::RunExitRoutine();
  EXPECT_EQ(exitRoutineRuns, 1);
}

// A handler ending the program: the exit routine runs once (EndProgram from
// inside it does not run it again), then the process ends with the code.
TEST(ProgramDeathTest, EndingTheProgramRunsTheExitRoutineOnceAndEndsWithTheCode) {
  const struct {
    int code;
    bool endAgainInside;
  } cases[] = {{0, false}, {7, false}, {3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EXIT(
        {
          if (c.endAgainInside) {
            static int code = c.code;
            code = c.code;
            runtime::RegisterExitRoutine([] {
              ReportingExitRoutine();
              runtime::EndProgram(code);
            });
          } else {
            runtime::RegisterExitRoutine(ReportingExitRoutine);
          }
          runtime::EndProgram(c.code);
          Report("<after the end>");
        },
        testing::ExitedWithCode(c.code), "^<exit routine>$");
  }
}

// Writes the text of a static control of a box to stderr.
BOOL CALLBACK ReportStaticText(HWND child, LPARAM) {
  char className[32] = "", text[256] = "";
  GetClassNameA(child, className, sizeof className);
  GetWindowTextA(child, text, sizeof text);
  for (char* c = text; *c; ++c)
    if (*c == '\r' || *c == '\n') *c = ' ';  // the matcher's '.' stops at line ends
  if (lstrcmpiA(className, "Static") == 0 && text[0]) Report(("<" + std::string(text) + ">").c_str());
  return TRUE;
}

// This process's visible fatal-error box, or nullptr.
HWND OwnFatalBox() {
  HWND box = nullptr;
  while ((box = FindWindowExA(nullptr, box, "#32770", kFatalCaptionGbk))) {
    DWORD process = 0;
    GetWindowThreadProcessId(box, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(box)) return box;
  }
  return nullptr;
}

// Finds the fatal-error box, reports its texts and presses OK.
void AnswerFatalBox() {
  ULONGLONG deadline = GetTickCount64() + kFindBoxTimeoutMs;
  HWND box = nullptr;
  while (!(box = OwnFatalBox()) && GetTickCount64() < deadline) Sleep(10);
  if (!box) {
    Report("<no box>");
    return;
  }
  EnumChildWindows(box, ReportStaticText, 0);
  PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
}

TEST(ProgramDeathTest, AFatalErrorShowsItsBoxThenEndsWithMinusOneAfterTheExitRoutine) {
  EXPECT_EXIT(
      {
        runtime::SetFatalErrorHandler(nullptr);
        runtime::RegisterExitRoutine(ReportingExitRoutine);
        std::thread answerer(AnswerFatalBox);
        answerer.detach();
        runtime::FatalRuntimeError(1234, "disk on fire");
      },
      testing::ExitedWithCode(-1),
      "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED!.*1234.*disk on fire.*<exit routine>$");
}

TEST(ProgramDeathTest, AReplacedHandlerSeesTheErrorAndNoBoxIsShown) {
  EXPECT_EXIT(
      {
        runtime::SetFatalErrorHandler(
            [](int code, const char* text) { Report(("<" + std::to_string(code) + " " + text + ">").c_str()); });
        runtime::RegisterExitRoutine(ReportingExitRoutine);
        runtime::FatalRuntimeError(42, "bad");
      },
      testing::ExitedWithCode(-1), "^<42 bad><exit routine>$");
}

}  // namespace
