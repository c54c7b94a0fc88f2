// The records behind Window and Control, shared by the runtime's window
// modules only.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Controls.h"
#include "runtime/Events.h"
#include "runtime/WindowDefinition.h"

namespace runtime {

class Window;

class Control {
 public:
  DefinitionEntry definition;       // as parsed
  Window* owner = nullptr;
  Control* parent = nullptr;        // nullptr: the window itself
  HWND hwnd = nullptr;              // nullptr for non-visual entries
  WNDPROC replacedProc = nullptr;   // the class procedure our subclass replaced
  int commandId = 0;                // control id, or menu command id
  bool visible = true;              // the visibility property
  std::string picture;              // picture box: bytes shown
  unsigned timerInterval = 0;       // timer
  UINT_PTR timerId = 0;             // timer
  HMENU menu = nullptr;             // menu: its pop-up menu
  HFONT font = nullptr;             // a font of its own, owned
};

class Window {
 public:
  DefinitionEntry definition;
  HWND hwnd = nullptr;
  std::vector<std::unique_ptr<Control>> controls;  // definition order
  std::map<std::pair<const Control*, int>, EventHandler> bindings;
  bool created = false;  // the created event has been fired

  ~Window();
};

// Window property naming the Control of a native control.
inline constexpr const char* kControlProperty = "Rt_Control";

// The Control of a native window created by a loader, or nullptr.
Control* ControlOf(HWND hwnd);

// Registers the top-level window class (once).
bool RegisterWindowClass();
inline constexpr const char* kWindowClass = "QuenlarkWindow";

// Subclass procedure installed on every native control.
LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the controls of the tab's current page and hides the others.
void ShowTabPage(Control& tab);

// The page area of a tab control in its client coordinates.
RECT TabPageArea(HWND tab);

// Live windows, for FindLoadedWindow and the quit on the last close.
void AddLiveWindow(Window* window);
void RemoveLiveWindow(Window* window);

}  // namespace runtime
