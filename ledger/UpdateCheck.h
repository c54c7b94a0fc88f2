// The update check: at start-up a worker thread reads the notice page, shows
// the current and the latest version and the news line, and offers an update
// when the versions differ.
#pragma once

#include "runtime/Window.h"

namespace ledger {

// Start-up step of the main window, on the user-interface thread: when the
// network is reachable, takes the native handles the check writes to and
// starts UpdateCheckThread; otherwise both the version and the news label
// read "网络未连接，获取失败".
void StartUpdateCheck(runtime::Window& mainWindow);

// Takes the native handles of the main window and of the two labels that
// CheckForUpdate writes to. On the user-interface thread, before the check runs.
void AimUpdateCheckAt(runtime::Window& mainWindow);

// Routine of the worker thread: runs CheckForUpdate and ends.
void UpdateCheckThread();

// Reads the stored version and the notice page, writes the version and news
// labels and, when a latest version was read and differs from the stored one,
// asks whether to update; a confirm leads to a ten-second wait. Touches no
// window once the program has begun to end or the main window is gone.
void CheckForUpdate();

}  // namespace ledger
