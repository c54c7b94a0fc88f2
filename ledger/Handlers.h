// The ledger's event handlers, offered to the window loader by name.
// Each ledger module keeps one table of its own handlers in its own file
// (one line per handler); Handlers.cpp joins the tables.
#pragma once

#include <span>

#include "runtime/Events.h"

namespace ledger {

// Tables of the ledger modules.
std::span<const runtime::HandlerEntry> MainWindowHandlers();   // MainWindow.cpp
std::span<const runtime::HandlerEntry> EntryHandlers();        // Entries.cpp
std::span<const runtime::HandlerEntry> EntryActionHandlers();  // EntryActions.cpp
std::span<const runtime::HandlerEntry> PagesHandlers();        // Pages.cpp
std::span<const runtime::HandlerEntry> PrintingHandlers();     // Printing.cpp
std::span<const runtime::HandlerEntry> AppearanceHandlers();   // Appearance.cpp
std::span<const runtime::HandlerEntry> FeedbackHandlers();     // Feedback.cpp

// Every handler of the ledger, joined.
runtime::HandlerTable AllHandlers();

}  // namespace ledger
