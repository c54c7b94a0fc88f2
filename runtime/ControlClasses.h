// The runtime's own control classes: labels and picture boxes. Both paint
// only in WM_PAINT through BeginPaint and ignore the wParam of WM_PAINT;
// WM_ERASEBKGND does nothing, the background is filled while painting.
#pragma once

#include <windows.h>

namespace runtime {

inline constexpr const char* kLabelClass = "QuenlarkLabel";
inline constexpr const char* kPictureBoxClass = "QuenlarkPictureBox";

// Label messages. The text is the window text; the font is set with
// WM_SETFONT and read with WM_GETFONT.
// wParam = COLORREF: the text colour (default black).
inline constexpr UINT kLabelSetTextColour = WM_USER + 0x100;
// Returns the text colour.
inline constexpr UINT kLabelGetTextColour = WM_USER + 0x101;
// Label style bit: break lines at word boundaries (otherwise one line).
inline constexpr DWORD kLabelWordWrap = 0x0001;

// Picture box messages. A picture box keeps the font of WM_SETFONT for
// WM_GETFONT, like every control, though it draws no text.
// lParam = HBITMAP (the box takes ownership; nullptr for none); the previous
// picture is deleted. The picture is drawn at the top-left, unscaled.
inline constexpr UINT kPictureBoxSetBitmap = WM_USER + 0x110;
// Returns the HBITMAP shown (owned by the box), or nullptr.
inline constexpr UINT kPictureBoxGetBitmap = WM_USER + 0x111;

// Registers both classes in the program module (once); false on failure.
bool RegisterControlClasses();

}  // namespace runtime
