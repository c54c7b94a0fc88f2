// The colour picker control: a palette of swatches the user picks from with
// the mouse or the keyboard (arrow keys move, Enter or Space chooses).
// Window class kColourPickerClass. When a colour is chosen it becomes the
// control's colour and the parent receives WM_COMMAND with
// MAKEWPARAM(control id, kColourChosenNotification) and lParam = its HWND.
// Picking never moves the focus away from the control, so WM_KILLFOCUS on
// it means the user left it.
#pragma once

#include <windows.h>

namespace runtime {

inline constexpr const char* kColourPickerClass = "QuenlarkColourPicker";
constexpr WORD kColourChosenNotification = 1;

// wParam 0, lParam 0; returns the colour as a COLORREF.
constexpr UINT kColourPickerGetColour = WM_USER + 1;
// wParam = COLORREF, lParam 0; sets the colour without a notification.
constexpr UINT kColourPickerSetColour = WM_USER + 2;

// Registers the window class in this module once; true when it is registered.
bool RegisterColourPickerClass();

COLORREF GetColourPickerColour(HWND picker);
void SetColourPickerColour(HWND picker, COLORREF colour);

}  // namespace runtime
