/*
 * Implements two child controls, one for text and one for a bitmap, that keep their state in
 * window extra bytes instead of an allocated object. Messages store a value in a slot and most
 * then invalidate the window; the paint routines read the slots back. Both take their background
 * from the parent, so they blend into the window behind them.
 */
#include "runtime/ControlClasses.h"

#include <string>

#include "runtime/WindowClass.h"

namespace runtime {

namespace {

// The two classes number their slots independently: offset 0 is the font in a label but the bitmap
// in a picture box. The system zeroes extra bytes, so a new label has no font and colour 0, which
// is black.
constexpr int kFontSlot = 0;
constexpr int kColourSlot = sizeof(LONG_PTR);
constexpr int kBitmapSlot = 0;
constexpr int kPictureFontSlot = sizeof(LONG_PTR);
constexpr int kExtraBytes = 2 * sizeof(LONG_PTR);
constexpr UINT kLabelFormat = DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS;

void FillBackground(HWND hwnd, HDC dc, const RECT& area) {
  // Asks the parent as a standard static control would. The parent may also change the text colour
  // in dc, so PaintLabel sets its own colour after this call.
  HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(hwnd)));
  FillRect(dc, &area, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
}

// Text left-aligned and vertically centred; a word-wrapping label centres
// the block of its lines.
void PaintLabel(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client;
  GetClientRect(hwnd, &client);
  FillBackground(hwnd, dc, client);
  int length = GetWindowTextLengthA(hwnd);
  // One more byte for the terminator that GetWindowTextA writes; it is cut off again below.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrA(hwnd, kFontSlot));
  HGDIOBJ oldFont = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, static_cast<COLORREF>(GetWindowLongPtrA(hwnd, kColourSlot)));
  if (GetWindowLongA(hwnd, GWL_STYLE) & kLabelWordWrap) {
    RECT measured = client;
    // DT_CALCRECT draws nothing and changes the rectangle to the size of the wrapped text, hence
    // the copy.
    DrawTextA(dc, text.c_str(), length, &measured, kLabelFormat | DT_WORDBREAK | DT_CALCRECT);
    RECT target = client;
    int spare = (client.bottom - client.top) - (measured.bottom - measured.top);
    // With a height of 100 and lines taking 40, spare is 60 and the text starts 30 down. Text
    // taller than the label starts at the top and loses its end.
    if (spare > 0) target.top += spare / 2;
    DrawTextA(dc, text.c_str(), length, &target, kLabelFormat | DT_WORDBREAK);
  } else {
    DrawTextA(dc, text.c_str(), length, &client, kLabelFormat | DT_SINGLELINE | DT_VCENTER);
  }
  // Puts the old font back, as the label's font is not owned here and must not stay selected in
  // dc.
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintLabel(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      SetWindowLongPtrA(hwnd, kFontSlot, static_cast<LONG_PTR>(wParam));
      // The low word of lParam is the sender's request to redraw at once.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrA(hwnd, kFontSlot);
    case WM_SETTEXT: {
      // The default procedure stores the text; the repaint has to be requested separately, as the
      // label draws itself.
      LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    case kLabelSetTextColour:
      SetWindowLongPtrA(hwnd, kColourSlot, static_cast<LONG_PTR>(wParam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case kLabelGetTextColour:
      return GetWindowLongPtrA(hwnd, kColourSlot);
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void PaintPictureBox(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client;
  GetClientRect(hwnd, &client);
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrA(hwnd, kBitmapSlot));
  BITMAP info{};
  if (bitmap && GetObjectA(bitmap, sizeof info, &info)) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    // The bitmap must leave the memory context before that is deleted, because the box keeps it.
    SelectObject(source, old);
    DeleteDC(source);
    // Keeps the background fill off the picture just drawn, so the picture does not flicker.
    // Without a picture the fill covers the whole box.
    ExcludeClipRect(dc, 0, 0, info.bmWidth, info.bmHeight);
  }
  FillBackground(hwnd, dc, client);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK PictureBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintPictureBox(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case kPictureBoxSetBitmap: {
      // The slot is swapped first and returns the previous handle, so the box never refers to a
      // deleted bitmap.
      HBITMAP old = reinterpret_cast<HBITMAP>(SetWindowLongPtrA(hwnd, kBitmapSlot, lParam));
      if (old) DeleteObject(old);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case kPictureBoxGetBitmap:
      return GetWindowLongPtrA(hwnd, kBitmapSlot);
    case WM_SETFONT:
      SetWindowLongPtrA(hwnd, kPictureFontSlot, static_cast<LONG_PTR>(wParam));
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrA(hwnd, kPictureFontSlot);
    case WM_NCDESTROY: {
      // Frees the last picture, since the box owns it; the font in the other slot belongs to the
      // caller and is left alone.
      HBITMAP old = reinterpret_cast<HBITMAP>(SetWindowLongPtrA(hwnd, kBitmapSlot, 0));
      if (old) DeleteObject(old);
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

bool RegisterOne(const char* name, WNDPROC procedure) {
  return RegisterProgramClass(name, procedure, CS_DBLCLKS, kExtraBytes, IDC_ARROW, nullptr);
}

}  // namespace

bool RegisterControlClasses() {
  // Stops at the first failure, so the picture box class is not tried when the label class fails.
  return RegisterOne(kLabelClass, LabelProc) && RegisterOne(kPictureBoxClass, PictureBoxProc);
}

}  // namespace runtime
