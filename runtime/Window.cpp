// The top-level window procedure, the control subclass, event delivery and
// menus of windows loaded from definitions.
#include "runtime/Window.h"

#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>

#include "runtime/Controls.h"
#include "runtime/WindowInternals.h"

namespace runtime {

namespace {

constexpr int kPopUpOffset = 3;
constexpr WORD kColourChosenCode = 1;

std::vector<Window*>& LiveWindows() {
  // Holds the windows without owning them: an entry is removed at WM_DESTROY and its object
  // deleted at WM_NCDESTROY.
  static std::vector<Window*> windows;
  return windows;
}

// Null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it, which lets
// callers detect a destroyed window.
Window* WindowOf(HWND hwnd) { return reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

Control* FindByCommandId(Window& window, int id, ControlKind kind) {
  for (auto& control : window.controls)
    if (control->commandId == id && control->definition.kind == kind) return control.get();
  return nullptr;
}

// Shift state of key events: 1 Shift, 2 Ctrl, 4 Alt.
unsigned ShiftState() {
  unsigned state = 0;
  if (GetKeyState(VK_SHIFT) < 0) state |= 1;
  if (GetKeyState(VK_CONTROL) < 0) state |= 2;
  if (GetKeyState(VK_MENU) < 0) state |= 4;
  return state;
}

// The common event of a message, or 1 when the message has none.
int CommonEventOf(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: return kLeftButtonDown;
    case WM_LBUTTONUP: return kLeftButtonUp;
    case WM_LBUTTONDBLCLK: return kDoubleClick;
    case WM_RBUTTONDOWN: return kRightButtonDown;
    case WM_RBUTTONUP: return kRightButtonUp;
    case WM_MOUSEMOVE: return kMouseMove;
    case WM_SETFOCUS: return kFocusGained;
    case WM_KILLFOCUS: return kFocusLost;
    case WM_KEYDOWN: case WM_SYSKEYDOWN: return kKeyDown;
    case WM_KEYUP: case WM_SYSKEYUP: return kKeyUp;
    case WM_CHAR: return kCharacter;
    case WM_MOUSEWHEEL: return kMouseWheel;
    default: return 1;
  }
}

// Fires the common event of a message on (window, control) when one is bound.
void FireCommonEvent(Window& window, Control* control, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  int eventNumber = CommonEventOf(message);
  if (eventNumber == 1 || !IsEventBound(window, control, eventNumber)) return;
  EventArgs args;
  // Must precede the mouse range test, which includes the wheel: this message gives screen
  // coordinates, unlike the other mouse messages handled here, so they are converted to client
  // ones.
  if (message == WM_MOUSEWHEEL) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hwnd, &point);
    args.x = point.x;
    args.y = point.y;
    args.keyState = GET_KEYSTATE_WPARAM(wParam);
    args.wheelDelta = GET_WHEEL_DELTA_WPARAM(wParam);
  } else if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    args.x = GET_X_LPARAM(lParam);
    args.y = GET_Y_LPARAM(lParam);
    // These are the MK_ flags (Shift 4, Ctrl 8), not the values of ShiftState.
    args.keyState = static_cast<unsigned>(wParam);
  } else if (eventNumber <= kKeyDown) {
    // Which events get a key code depends on the numeric order of the event constants, so
    // renumbering them changes this branch.
    args.keyCode = static_cast<int>(wParam);
    args.keyState = ShiftState();
  }
  FireEvent(window, control, eventNumber, args);
}

bool IsDroppedCombo(HWND hwnd) {
  char className[32] = "";
  GetClassNameA(hwnd, className, sizeof className);
  return lstrcmpiA(className, "ComboBox") == 0 && SendMessageA(hwnd, CB_GETDROPPEDSTATE, 0, 0);
}

// Esc closes a window whose definition says so, unless it closes a drop list.
bool HandleEscape(Window& window, HWND hwnd, UINT message, WPARAM wParam) {
  if (message != WM_KEYDOWN || wParam != VK_ESCAPE || !window.definition.escapeCloses) return false;
  if (IsDroppedCombo(hwnd)) return false;
  // Posted, not sent, so the window outlives the key message now being handled. Returning true
  // makes the caller swallow Esc, and no key event fires.
  PostMessageA(window.hwnd, WM_CLOSE, 0, 0);
  return true;
}

// Notifications a container receives from its own child controls (a
// container that passes them on to its parent does not fire them twice).
void HandleChildCommand(Window& window, HWND container, WPARAM wParam, LPARAM lParam) {
  HWND childHwnd = reinterpret_cast<HWND>(lParam);
  Control* child = ControlOf(childHwnd);
  if (!child || child->owner != &window || GetParent(childHwnd) != container) return;
  WORD code = HIWORD(wParam);
  bool ownEvent = false;
  // The kind decides what a code means, as the numbers overlap: CBN_SELCHANGE and
  // kColourChosenCode are both 1.
  switch (child->definition.kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: ownEvent = code == BN_CLICKED; break;
    case ControlKind::ComboBox: ownEvent = code == CBN_SELCHANGE; break;
    case ControlKind::ColourPicker: ownEvent = code == kColourChosenCode; break;
    default: break;
  }
  if (ownEvent) FireEvent(window, child, kOwnEvent);
}

// TCN_SELCHANGE comes after the selection has moved, so ShowTabPage can ask the tab for the new
// page. No handler is fired for it.
void HandleChildNotify(Window& window, HWND container, LPARAM lParam) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  Control* child = ControlOf(header->hwndFrom);
  if (child && child->owner == &window && GetParent(header->hwndFrom) == container &&
      child->definition.kind == ControlKind::TabControl &&
      header->code == static_cast<UINT>(TCN_SELCHANGE))
    ShowTabPage(*child);
}

// Ties a Window to its native window from WM_NCCREATE to WM_NCDESTROY and turns messages into
// events. The Window must be passed as the creation parameter. Menu, timer and child events return
// right after firing, because the handler may have destroyed the window.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    window->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  Window* window = WindowOf(hwnd);
  if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      // A menu choice has no control handle and code 0. An accelerator has code 1 and a null
      // handle, so HandleChildCommand finds no control and ignores it.
      if (lParam == 0 && HIWORD(wParam) == 0) {
        if (Control* entry = FindByCommandId(*window, LOWORD(wParam), ControlKind::MenuEntry))
          FireEvent(*window, entry, kOwnEvent);
      } else {
        HandleChildCommand(*window, hwnd, wParam, lParam);
      }
      return 0;
    case WM_NOTIFY:
      HandleChildNotify(*window, hwnd, lParam);
      return 0;
    case WM_TIMER:
      // The timer id is compared with commandId, so timers must be started with that number.
      if (Control* timer = FindByCommandId(*window, static_cast<int>(wParam), ControlKind::Timer))
        FireEvent(*window, timer, kOwnEvent);
      return 0;
    case WM_DESTROY:
      for (auto& control : window->controls)
        if (control->timerId) KillTimer(hwnd, control->timerId), control->timerId = 0;
      // Leaving the list here, before the object is deleted, keeps FindLoadedWindow from returning
      // a window that is being torn down.
      RemoveLiveWindow(window);
      if (LiveWindows().empty()) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // Child windows are destroyed between WM_DESTROY and this last message, and their subclass
      // procedures need the Control objects until then, so deletion waits until now. Clearing the
      // pointer first makes WindowOf return null from here on.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      delete window;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    default:
      break;
  }
  if (HandleEscape(*window, hwnd, message, wParam)) return 0;
  LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
  // The default processing may have run a handler that destroyed the window.
  if (WindowOf(hwnd) == window) FireCommonEvent(*window, nullptr, hwnd, message, wParam, lParam);
  return result;
}

}  // namespace

Window::~Window() {
  for (auto& control : controls) {
    if (control->menu) DestroyMenu(control->menu);
    if (control->font) DeleteObject(control->font);
  }
}

Control* ControlOf(HWND hwnd) { return hwnd ? static_cast<Control*>(GetPropA(hwnd, kControlProperty)) : nullptr; }

bool RegisterWindowClass() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{sizeof existing};
  if (GetClassInfoExA(instance, kWindowClass, &existing)) return true;
  WNDCLASSEXA windowClass{sizeof windowClass};
  // Without this style Windows sends no WM_LBUTTONDBLCLK and kDoubleClick would not fire.
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassExA(&windowClass) != 0;
}

// Sits in front of a control's own procedure and, once the Control is found, passes on every
// message except a swallowed Esc. The window property and replacedProc must both be set before
// messages arrive here.
LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Control* control = ControlOf(hwnd);
  if (!control) return DefWindowProcA(hwnd, message, wParam, lParam);
  // Copied first, because a handler run below may destroy the Control while the original procedure
  // still has to be called.
  WNDPROC replaced = control->replacedProc;
  Window& window = *control->owner;
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) HandleChildCommand(window, hwnd, wParam, lParam);
      break;
    case WM_NOTIFY:
      HandleChildNotify(window, hwnd, lParam);
      break;
    case WM_NCDESTROY:
      // Unhooks before passing the message on. The Control stays in the window's list, with a null
      // hwnd so that ShowTabPage skips it.
      RemovePropA(hwnd, kControlProperty);
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replaced));
      control->hwnd = nullptr;
      return CallWindowProcA(replaced, hwnd, message, wParam, lParam);
    default:
      if (HandleEscape(window, hwnd, message, wParam)) return 0;
      break;
  }
  LRESULT result = CallWindowProcA(replaced, hwnd, message, wParam, lParam);
  // The class procedure may have run a handler that destroyed the window.
  if (ControlOf(hwnd) == control) FireCommonEvent(window, control, hwnd, message, wParam, lParam);
  return result;
}

RECT TabPageArea(HWND tab) {
  RECT area;
  GetClientRect(tab, &area);
  // FALSE converts the tab's outer rectangle into its page area, in the tab's client coordinates,
  // which suits child windows of the tab.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  return area;
}

void ShowTabPage(Control& tab) {
  int page = static_cast<int>(SendMessageA(tab.hwnd, TCM_GETCURSEL, 0, 0));
  for (auto& control : tab.owner->controls) {
    if (control->parent != &tab || !control->hwnd) continue;
    // Both conditions must hold: with page 1 selected, a control of page 1 whose visible flag is
    // off stays hidden. Changing pages leaves that flag alone.
    ShowWindow(control->hwnd, control->visible && control->definition.page == page ? SW_SHOWNA : SW_HIDE);
  }
}

void AddLiveWindow(Window* window) { LiveWindows().push_back(window); }

void RemoveLiveWindow(Window* window) {
  auto& windows = LiveWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

Window* FindLoadedWindow(const char* name) {
  for (Window* window : LiveWindows())
    if (window->definition.name == name) return window;
  return nullptr;
}

std::string WindowName(const Window& window) { return window.definition.name; }

HWND NativeHandle(const Window& window) { return window.hwnd; }

std::string GetText(const Window& window) {
  int length = GetWindowTextLengthA(window.hwnd);
  // One extra character holds the terminator: a caption of 5 needs 6. The reported length may be
  // too high, so the text is cut to what was copied.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  length = GetWindowTextA(window.hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

void SetText(Window& window, const std::string& text) { SetWindowTextA(window.hwnd, text.c_str()); }

bool IsVisible(const Window& window) { return IsWindowVisible(window.hwnd) != FALSE; }

void SetVisible(Window& window, bool visible) {
  // Centres only a hidden window, so showing a visible one again does not move it. The full screen
  // size counts: a width of 400 on 1920 starts at (1920 - 400) / 2 = 760.
  if (visible && window.definition.centred && !IsWindowVisible(window.hwnd)) {
    RECT bounds;
    GetWindowRect(window.hwnd, &bounds);
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    SetWindowPos(window.hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(window.hwnd, visible ? SW_SHOW : SW_HIDE);
  if (visible) UpdateWindow(window.hwnd);
}

bool FireEvent(Window& window, Control* control, int eventNumber, const EventArgs& args) {
  auto found = window.bindings.find({control, eventNumber});
  if (found == window.bindings.end()) return false;
  // The copy lets the identity fields be filled in over whatever the caller set. The handler may
  // destroy the window, so callers must check before using it again.
  EventArgs delivered = args;
  delivered.window = &window;
  delivered.control = control;
  delivered.eventNumber = eventNumber;
  found->second(delivered);
  return true;
}

bool IsEventBound(const Window& window, const Control* control, int eventNumber) {
  return window.bindings.count({control, eventNumber}) != 0;
}

HMENU NativeMenu(const Window& window, const char* menuName) {
  // The handle still belongs to the Control and is destroyed with the window; callers must not
  // destroy it.
  for (const auto& control : window.controls)
    if (control->definition.kind == ControlKind::Menu && control->definition.name == menuName) return control->menu;
  return nullptr;
}

bool PopUpMenu(Window& window, const char* menuName, int screenX, int screenY) {
  HMENU menu = NativeMenu(window, menuName);
  if (!menu) return false;
  // Without this call and the WM_NULL posted later, the menu may stay open when the user clicks
  // elsewhere. The result is true even when nothing was chosen.
  SetForegroundWindow(window.hwnd);
  // The chosen entry arrives as WM_COMMAND and runs its click handler there.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, screenX, screenY, 0, window.hwnd, nullptr);
  PostMessageA(window.hwnd, WM_NULL, 0, 0);
  return true;
}

bool PopUpMenuAtCursor(Window& window, const char* menuName) {
  POINT cursor{};
  GetCursorPos(&cursor);
  return PopUpMenu(window, menuName, cursor.x + kPopUpOffset, cursor.y + kPopUpOffset);
}

// The message is sent, so the window is normally destroyed before this returns and the reference
// is then invalid.
void CloseLoadedWindow(Window& window) { SendMessageA(window.hwnd, WM_CLOSE, 0, 0); }

}  // namespace runtime
