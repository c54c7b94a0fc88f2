// Event delivery: handlers are bound by name in a window definition and
// called by (window, control, event number).
#pragma once

#include <span>

namespace runtime {

class Window;
class Control;

// Event numbers. 0 is the kind's own event: clicked (buttons, check boxes,
// radio buttons, menu entries), selection changed (combo box), elapsed
// (timer), colour chosen (colour picker), created (window). The negative
// numbers are common to every visual control and to the window.
enum EventNumber : int {
  kOwnEvent = 0,
  kLeftButtonDown = -1,
  kLeftButtonUp = -2,
  kDoubleClick = -3,
  kRightButtonDown = -4,
  kRightButtonUp = -5,
  kMouseMove = -6,
  kFocusGained = -7,
  kFocusLost = -8,
  kKeyDown = -9,
  kKeyUp = -10,
  kCharacter = -11,
  kMouseWheel = -12,
};

// What a handler receives. Mouse events fill x and y (client coordinates of
// the control) and keyState (MK_* flags of the message); key events fill
// keyCode (virtual key, or the character for kCharacter) and keyState (the
// shift state: 1 Shift, 2 Ctrl, 4 Alt); kMouseWheel also fills wheelDelta.
struct EventArgs {
  Window* window = nullptr;
  Control* control = nullptr;  // nullptr for events of the window itself
  int eventNumber = 0;
  int x = 0;
  int y = 0;
  unsigned keyState = 0;
  int keyCode = 0;
  int wheelDelta = 0;
};

using EventHandler = void (*)(const EventArgs& args);

// One entry of a handler table: the name used in window definitions and the
// routine it stands for.
struct HandlerEntry {
  const char* name;
  EventHandler handler;
};

// A table of handlers offered to the window loader. An event whose handler
// name has no entry stays unbound.
using HandlerTable = std::span<const HandlerEntry>;

}  // namespace runtime
