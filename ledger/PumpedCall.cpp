#include "ledger/PumpedCall.h"

#include <windows.h>

#include <process.h>

#include "runtime/Files.h"

namespace ledger {

namespace {
struct Job {
  const std::function<bool()>& work;
  bool result = false;
};

unsigned __stdcall RunJob(void* context) {
  Job& job = *static_cast<Job*>(context);
  job.result = job.work();
  return 0;
}

bool QuitPending() {
  MSG message;
  return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

// Answers messages sent by other threads, leaving the queue to the message loop.
void AnswerSentMessages() {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}
}  // namespace

bool RunWhilePumping(const std::function<bool()>& work) {
  Job job{work};
  auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunJob, &job, 0, nullptr));
  if (!thread) return work();
  bool quitting = false;
  // The job lives on this stack: never leave before the thread has finished.
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, quitting ? QS_SENDMESSAGE : QS_ALLINPUT) ==
         WAIT_OBJECT_0 + 1) {
    if (quitting) {
      AnswerSentMessages();
    } else {
      runtime::ProcessPendingMessages();
      quitting = QuitPending();
    }
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return job.result;
}

}  // namespace ledger
