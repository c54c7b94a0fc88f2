// Windows built from window definitions, their menus and their events.
#pragma once

#include <windows.h>

#include <string>

#include "runtime/Events.h"

namespace runtime {

class Control;

// A top-level window loaded from a definition, with its controls, menus and
// bindings. Owned by the runtime; it lives until its native window is
// destroyed, after which every pointer to it or its controls is invalid.
class Window;

// Builds a window from the definition stored as RCDATA resource
// `resourceName` in the program module: creates the window, its controls and
// menus, binds each event whose handler name is found in `handlers`, then
// fires the created event (event 0 of the window). Visibility is as the
// definition says. A definition that cannot be found or parsed is a fatal
// runtime error. Returns the window (nullptr if the created handler closed it).
Window* LoadWindow(const char* resourceName, HandlerTable handlers);

// The same from definition text held in memory (tests, tools).
Window* LoadWindowFromText(const std::string& definitionText, HandlerTable handlers);

// The live window loaded under that definition name, or nullptr.
Window* FindLoadedWindow(const char* name);

// The definition name of the window ("MainWindow").
std::string WindowName(const Window& window);

// The window's native handle.
HWND NativeHandle(const Window& window);

// Caption text of the window (GBK, through the ANSI API).
std::string GetText(const Window& window);
void SetText(Window& window, const std::string& text);

// Shows or hides the window. Showing a window whose definition says centred
// first centres it on the work area of the primary screen.
bool IsVisible(const Window& window);
void SetVisible(Window& window, bool visible);

// Calls the handler bound to (window, control, eventNumber); control nullptr
// means the window itself. Returns false when no handler is bound.
bool FireEvent(Window& window, Control* control, int eventNumber, const EventArgs& args = {});

// True when a handler is bound to (window, control, eventNumber).
bool IsEventBound(const Window& window, const Control* control, int eventNumber);

// Pops up the entries of the hidden top-level menu `menuName` at the given
// screen position, tracking the right button, and runs the click handler of
// the chosen entry. Returns false when the window has no such menu.
bool PopUpMenu(Window& window, const char* menuName, int screenX, int screenY);

// Pops up the menu at the mouse cursor moved 3 pixels right and 3 down.
bool PopUpMenuAtCursor(Window& window, const char* menuName);

// The native pop-up menu built for the top-level menu `menuName`, or nullptr.
// Entry i of the menu has the item at position i (separators included).
HMENU NativeMenu(const Window& window, const char* menuName);

// Closes the window as its close box would (WM_CLOSE).
void CloseLoadedWindow(Window& window);

}  // namespace runtime
