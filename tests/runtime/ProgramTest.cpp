#include <gtest/gtest.h>

#include "runtime/Program.h"

namespace {
int exitRoutineRuns = 0;
void CountingExitRoutine() { ++exitRoutineRuns; }
}  // namespace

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
