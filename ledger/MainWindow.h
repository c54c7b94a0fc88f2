// MainWindow, the program's only window, and the routines that reach its controls.
#pragma once

#include "runtime/Controls.h"
#include "runtime/Events.h"
#include "runtime/Window.h"

namespace ledger {

// Name of the window definition resource.
inline constexpr const char* kMainWindowName = "MainWindow";

// The loaded main window; a fatal runtime error when it is not loaded.
runtime::Window& TheMainWindow();

// A control of the main window by its definition name (`按钮2`, `超级列表收入`).
runtime::Control& MainControl(const char* name);

// Created event of MainWindow.
void OnMainWindowCreated(const runtime::EventArgs& args);

}  // namespace ledger
