/*
 * Implements a window class that shows a fixed palette as a grid and lets the user pick a cell. A
 * PickerState allocated per window holds the colour and the keyboard cell, and lives from
 * WM_NCCREATE to WM_NCDESTROY. Mouse and keyboard input both end in Choose, which updates that
 * state, requests a repaint and notifies the parent. The exported getter and setter reach the
 * state through messages, so they work from a window handle alone.
 */
#include "runtime/ColourPicker.h"

#include <algorithm>
#include <iterator>

#include "runtime/WindowClass.h"

namespace runtime {

namespace {
constexpr int kColumns = 8;
constexpr int kRows = 5;
constexpr int kCells = kColumns * kRows;
// Leaves a margin around the swatch where the selection mark and focus rectangle stay visible.
constexpr int kSwatchInset = 3;
constexpr int kStateSlot = 0;

// The palette, row by row: reds to violets, then greys.
constexpr COLORREF kPalette[kCells] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(255, 0, 0),     RGB(255, 128, 0),
    RGB(255, 255, 0),   RGB(0, 128, 0),     RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 255, 255),   RGB(0, 0, 128),     RGB(0, 0, 255),     RGB(128, 0, 128),
    RGB(255, 0, 255),   RGB(128, 128, 0),   RGB(64, 0, 128),    RGB(0, 64, 128),
    RGB(255, 128, 128), RGB(255, 192, 128), RGB(255, 255, 128), RGB(128, 255, 128),
    RGB(128, 255, 255), RGB(128, 128, 255), RGB(255, 128, 255), RGB(192, 128, 64),
    RGB(128, 64, 64),   RGB(64, 128, 64),   RGB(64, 64, 128),   RGB(221, 202, 34),
    RGB(34, 202, 221),  RGB(255, 228, 196), RGB(230, 230, 250), RGB(245, 245, 220),
    RGB(255, 255, 255), RGB(224, 224, 224), RGB(192, 192, 192), RGB(160, 160, 160),
    RGB(128, 128, 128), RGB(96, 96, 96),    RGB(64, 64, 64),    RGB(32, 32, 32),
};

// Per-control state, kept in the window's extra bytes.
struct PickerState {
  // May be a colour outside the palette when set by message.
  COLORREF colour;  // the colour property
  int focusCell;    // the cell the keyboard acts on
  HFONT font;       // set with WM_SETFONT, not owned; the picker draws no text
};

PickerState* State(HWND window) { return reinterpret_cast<PickerState*>(GetWindowLongPtrA(window, kStateSlot)); }

// Scales the grid to the client area, multiplying before dividing so that neighbours share an edge
// and rounding leaves no gaps. With a width of 100, column 0 spans 0 to 12 and column 1 spans 12
// to 25.
RECT CellRect(HWND window, int cell) {
  RECT client;
  GetClientRect(window, &client);
  int column = cell % kColumns;
  int row = cell / kColumns;
  return RECT{client.right * column / kColumns, client.bottom * row / kRows, client.right * (column + 1) / kColumns,
              client.bottom * (row + 1) / kRows};
}

// Tests the same rectangles that Paint uses, so rounding cannot make the two disagree. PtInRect
// leaves out the right and bottom edges, which gives a shared edge to one cell; a point outside
// the grid yields -1.
int CellAt(HWND window, int x, int y) {
  for (int cell = 0; cell < kCells; ++cell) {
    RECT r = CellRect(window, cell);
    POINT p{x, y};
    if (PtInRect(&r, p)) return cell;
  }
  return -1;
}

int CellOfColour(COLORREF colour) {
  const COLORREF* found = std::find(std::begin(kPalette), std::end(kPalette), colour);
  return found == std::end(kPalette) ? -1 : static_cast<int>(found - std::begin(kPalette));
}

void Paint(HWND window, HDC dc) {
  PickerState* state = State(window);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // A colour outside the palette gives -1, which equals no cell, so no mark is drawn.
  int chosen = CellOfColour(state->colour);
  for (int cell = 0; cell < kCells; ++cell) {
    RECT r = CellRect(window, cell);
    RECT swatch = r;
    InflateRect(&swatch, -kSwatchInset, -kSwatchInset);
    HBRUSH brush = CreateSolidBrush(kPalette[cell]);
    FillRect(dc, &swatch, brush);
    DeleteObject(brush);
    FrameRect(dc, &swatch, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    if (cell == chosen) {
      RECT mark = r;
      InflateRect(&mark, -1, -1);
      FrameRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    // The focus rectangle is drawn by XOR, so it relies on the background having been filled
    // afresh above.
    if (cell == state->focusCell && GetFocus() == window) DrawFocusRect(dc, &r);
  }
}

// Stores the new colour before notifying, because SendMessageA runs the parent's handler at once
// and that handler may ask for the colour. The state is not used after the send. The cell must be
// a valid palette index.
void Choose(HWND window, int cell) {
  PickerState* state = State(window);
  state->focusCell = cell;
  state->colour = kPalette[cell];
  InvalidateRect(window, nullptr, FALSE);
  SendMessageA(GetParent(window), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), kColourChosenNotification),
               reinterpret_cast<LPARAM>(window));
}

// Clamps column and row separately, so a move stops at the border instead of wrapping to the next
// row: Right on cell 7 stays on 7. The chosen colour does not change.
void MoveFocusCell(HWND window, int columns, int rows) {
  PickerState* state = State(window);
  int column = std::clamp(state->focusCell % kColumns + columns, 0, kColumns - 1);
  int row = std::clamp(state->focusCell / kColumns + rows, 0, kRows - 1);
  state->focusCell = row * kColumns + column;
  InvalidateRect(window, nullptr, FALSE);
}

bool OnKeyDown(HWND window, WPARAM key) {
  switch (key) {
    case VK_LEFT: MoveFocusCell(window, -1, 0); return true;
    case VK_RIGHT: MoveFocusCell(window, 1, 0); return true;
    case VK_UP: MoveFocusCell(window, 0, -1); return true;
    case VK_DOWN: MoveFocusCell(window, 0, 1); return true;
    // A full grid's worth of steps is clamped to the corner: Home reaches cell 0 and End reaches
    // column 7, row 4, which is cell 39.
    case VK_HOME: MoveFocusCell(window, -kColumns, -kRows); return true;
    case VK_END: MoveFocusCell(window, kColumns, kRows); return true;
    case VK_RETURN:
    case VK_SPACE: Choose(window, State(window)->focusCell); return true;
    default: return false;
  }
}

LRESULT CALLBACK PickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      // White sits at index 32, so the keyboard starts at the first cell of the last row.
      auto* state = new PickerState{RGB(255, 255, 255), 0, nullptr};
      state->focusCell = std::max(0, CellOfColour(state->colour));
      SetWindowLongPtrA(window, kStateSlot, reinterpret_cast<LONG_PTR>(state));
      // DefWindowProcA must still see this message, as its result decides whether creation
      // continues.
      break;
    }
    case WM_NCDESTROY:
      delete State(window);
      // Clears the slot so that the freed state cannot be reached through it.
      SetWindowLongPtrA(window, kStateSlot, 0);
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      Paint(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself; reporting the erase as done avoids flicker.
      return 1;
    case WM_SETFOCUS:
    // The focus rectangle depends on who has the focus, so both changes need a repaint.
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      break;
    case WM_LBUTTONDOWN: {
      SetFocus(window);
      int cell = CellAt(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      if (cell >= 0) Choose(window, cell);
      return 0;
    }
    case WM_GETDLGCODE: {
      const MSG* pending = reinterpret_cast<const MSG*>(lParam);
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      // Claims Enter just when the dialog manager asks about that key press; otherwise Enter would
      // go to the default button. A query without a message has a null lParam.
      if (pending && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      if (OnKeyDown(window, wParam)) return 0;
      break;
    case WM_SETFONT:
      State(window)->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(State(window)->font);
    case kColourPickerGetColour:
      return static_cast<LRESULT>(State(window)->colour);
    case kColourPickerSetColour: {
      PickerState* state = State(window);
      state->colour = static_cast<COLORREF>(wParam);
      int cell = CellOfColour(state->colour);
      // For a colour outside the palette the keyboard cell stays where it was.
      if (cell >= 0) state->focusCell = cell;
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

bool RegisterColourPickerClass() {
  // The extra bytes hold one pointer to the state. Redrawing on size changes is needed because the
  // cells scale with the client area.
  return RegisterProgramClass(kColourPickerClass, PickerProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, sizeof(PickerState*),
                              IDC_HAND, nullptr);
}

COLORREF GetColourPickerColour(HWND picker) {
  return static_cast<COLORREF>(SendMessageA(picker, kColourPickerGetColour, 0, 0));
}

void SetColourPickerColour(HWND picker, COLORREF colour) {
  SendMessageA(picker, kColourPickerSetColour, static_cast<WPARAM>(colour), 0);
}

}  // namespace runtime
