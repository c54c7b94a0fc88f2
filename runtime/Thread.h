// Worker threads.
#pragma once

namespace runtime {

using ThreadRoutine = void (*)();

// Starts a thread that runs the routine once; the thread is not joined and
// its handle is not kept. False when the thread could not be started.
bool StartWorkerThread(ThreadRoutine routine);

}  // namespace runtime
