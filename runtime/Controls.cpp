// Property access of the controls of loaded windows.
#include "runtime/Controls.h"

#include <commctrl.h>

#include "runtime/ColourPicker.h"
#include "runtime/ControlClasses.h"
#include "runtime/FatalError.h"
#include "runtime/Jpeg.h"
#include "runtime/WindowInternals.h"

namespace runtime {

namespace {

constexpr int kMissingControl = 3101;
constexpr int kWrongKind = 3102;
// The buffer grows fourfold from 256 to 1048576 bytes, which is seven attempts at most.
constexpr int kInitialCellBuffer = 256;
constexpr int kLargestCellBuffer = 1 << 20;

// Guards the kind-specific functions: a message sent to the wrong kind of control could be taken
// for something else, so a mismatch is a fatal error.
void Require(const Control& control, ControlKind kind, const char* operation) {
  if (control.definition.kind != kind)
    FatalRuntimeError(kWrongKind, (std::string("控件类型不符：") + control.definition.name + " " + operation).c_str());
}

// A control without a native window answers 0, which callers then see as a count, index or state
// of 0.
LRESULT Send(const Control& control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return control.hwnd ? SendMessageA(control.hwnd, message, wParam, lParam) : 0;
}

std::string WindowText(HWND hwnd) {
  if (!hwnd) return std::string();
  int length = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  // The measured length may exceed the real one, so the text is cut to the number of bytes
  // actually copied.
  length = GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}

bool OnTabPage(const Control& control) {
  return control.parent && control.parent->definition.kind == ControlKind::TabControl;
}

}  // namespace

// Compares names exactly in list order and returns the first match. The pointer refers to an
// object the window owns.
Control* FindControl(Window& window, const char* name) {
  for (auto& control : window.controls)
    if (control->definition.name == name) return control.get();
  return nullptr;
}

// For names that must exist. The dereference below relies on FatalRuntimeError not returning.
Control& GetControl(Window& window, const char* name) {
  Control* control = FindControl(window, name);
  if (!control) FatalRuntimeError(kMissingControl, (std::string("找不到控件：") + name).c_str());
  return *control;
}

std::string ControlName(const Control& control) { return control.definition.name; }
ControlKind KindOf(const Control& control) { return control.definition.kind; }
Window& OwnerWindow(const Control& control) { return *control.owner; }
HWND NativeHandle(const Control& control) { return control.hwnd; }

// The source depends on the kind: a combo box gives its selected item, empty when nothing is
// selected, and a menu entry asks the menu. Other controls give their window text, or the text in
// the definition when they have no window.
std::string GetText(const Control& control) {
  switch (control.definition.kind) {
    case ControlKind::ComboBox: return ComboItemText(control, ComboSelection(control));
    case ControlKind::MenuEntry: {
      // Menu text is cut after 511 bytes, leaving room for the terminator.
      char text[512] = "";
      GetMenuStringA(control.parent->menu, static_cast<UINT>(control.commandId), text, sizeof text, MF_BYCOMMAND);
      return text;
    }
    default: return control.hwnd ? WindowText(control.hwnd) : control.definition.text;
  }
}

void SetText(Control& control, const std::string& text) {
  switch (control.definition.kind) {
    case ControlKind::ComboBox:
      // Starting at -1 searches the whole list. The match covers the full item but ignores case;
      // without a match the result is -1, which clears the selection.
      SetComboSelection(control, static_cast<int>(Send(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                       reinterpret_cast<LPARAM>(text.c_str()))));
      break;
    case ControlKind::MenuEntry:
      ModifyMenuA(control.parent->menu, static_cast<UINT>(control.commandId), MF_BYCOMMAND | MF_STRING,
                  static_cast<UINT_PTR>(control.commandId), text.c_str());
      break;
    default:
      if (control.hwnd) {
        SetWindowTextA(control.hwnd, text.c_str());
      } else {
        // Without a window the definition holds the value, and GetText reads it from there.
        control.definition.text = text;
      }
      break;
  }
}

void AppendText(Control& control, const std::string& text) {
  Require(control, ControlKind::EditBox, "AppendText");
  int length = GetWindowTextLengthA(control.hwnd);
  // An empty selection at the end turns the replacement into an insertion there, so the existing
  // text is not rewritten. FALSE in the next call keeps the insertion out of the undo buffer.
  Send(control, EM_SETSEL, static_cast<WPARAM>(length), length);
  Send(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

bool IsVisible(const Control& control) { return control.visible; }

// Keeps the requested visibility apart from what is on screen. A control on page 1 made visible
// while page 0 is showing stays hidden, yet IsVisible returns true.
void SetVisible(Control& control, bool visible) {
  control.visible = visible;
  if (!control.hwnd) return;
  bool shown = visible;
  if (OnTabPage(control)) shown = visible && control.definition.page == TabCurrentPage(*control.parent);
  // SW_SHOWNA shows the control without activating it.
  ShowWindow(control.hwnd, shown ? SW_SHOWNA : SW_HIDE);
}

bool IsDisabled(const Control& control) {
  if (control.definition.kind == ControlKind::MenuEntry)
    return (GetMenuState(control.parent->menu, static_cast<UINT>(control.commandId), MF_BYCOMMAND) & MF_GRAYED) != 0;
  return control.hwnd ? !IsWindowEnabled(control.hwnd) : control.definition.disabled;
}

// Writes to the same place IsDisabled reads: the menu item, the window, or the definition when
// there is no window.
void SetDisabled(Control& control, bool disabled) {
  if (control.definition.kind == ControlKind::MenuEntry) {
    EnableMenuItem(control.parent->menu, static_cast<UINT>(control.commandId),
                   MF_BYCOMMAND | (disabled ? MF_GRAYED : MF_ENABLED));
  } else if (control.hwnd) {
    EnableWindow(control.hwnd, !disabled);
  } else {
    control.definition.disabled = disabled;
  }
}

bool IsChecked(const Control& control) {
  if (control.definition.kind == ControlKind::MenuEntry)
    return (GetMenuState(control.parent->menu, static_cast<UINT>(control.commandId), MF_BYCOMMAND) & MF_CHECKED) != 0;
  // The indeterminate state of a three-state box counts as not checked.
  return Send(control, BM_GETCHECK) == BST_CHECKED;
}

void SetChecked(Control& control, bool checked) {
  switch (control.definition.kind) {
    case ControlKind::MenuEntry:
      CheckMenuItem(control.parent->menu, static_cast<UINT>(control.commandId),
                    MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
      break;
    case ControlKind::RadioButton:
      // BM_SETCHECK does not clear the rest of a group, so it is done here. A group is the set of
      // radio buttons with the same parent in one window; unchecking a button leaves the others
      // alone.
      if (checked) {
        for (auto& other : control.owner->controls)
          if (other.get() != &control && other->parent == control.parent &&
              other->definition.kind == ControlKind::RadioButton)
            Send(*other, BM_SETCHECK, BST_UNCHECKED);
      }
      Send(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
      break;
    case ControlKind::CheckBox: Send(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); break;
    // This branch is reached by no check box, so the call reports the wrong kind.
    default: Require(control, ControlKind::CheckBox, "SetChecked");
  }
}

int ComboItemCount(const Control& combo) {
  Require(combo, ControlKind::ComboBox, "ComboItemCount");
  return static_cast<int>(Send(combo, CB_GETCOUNT));
}

int ComboAddItem(Control& combo, const std::string& text, LPARAM itemData) {
  Require(combo, ControlKind::ComboBox, "ComboAddItem");
  LRESULT index = Send(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // Both error results, CB_ERR and CB_ERRSPACE, are negative and become -1.
  if (index < 0) return -1;
  // Uses the returned index because a sorted list may place the item anywhere, not just at the
  // end.
  Send(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), itemData);
  return static_cast<int>(index);
}

void ComboClear(Control& combo) {
  Require(combo, ControlKind::ComboBox, "ComboClear");
  Send(combo, CB_RESETCONTENT);
}

std::string ComboItemText(const Control& combo, int index) {
  Require(combo, ControlKind::ComboBox, "ComboItemText");
  LRESULT length = Send(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  // A negative or too large index gives an empty string, so the -1 of an empty selection can be
  // passed straight in.
  if (index < 0 || length == CB_ERR) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  LRESULT copied = Send(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

LPARAM ComboItemData(const Control& combo, int index) {
  Require(combo, ControlKind::ComboBox, "ComboItemData");
  // Without this check a bad index would return CB_ERR, which looks like stored data of -1. The 0
  // returned instead is equally what an item with data 0 gives.
  if (index < 0 || index >= ComboItemCount(combo)) return 0;
  return Send(combo, CB_GETITEMDATA, static_cast<WPARAM>(index));
}

int ComboSelection(const Control& combo) {
  Require(combo, ControlKind::ComboBox, "ComboSelection");
  // Gives -1 when no item is selected.
  return static_cast<int>(Send(combo, CB_GETCURSEL));
}

void SetComboSelection(Control& combo, int index) {
  Require(combo, ControlKind::ComboBox, "SetComboSelection");
  // Any negative index becomes -1, the value that clears the selection.
  Send(combo, CB_SETCURSEL, static_cast<WPARAM>(index < 0 ? -1 : index));
}

int ListRowCount(const Control& list) {
  Require(list, ControlKind::ListView, "ListRowCount");
  return static_cast<int>(Send(list, LVM_GETITEMCOUNT));
}

int ListAppendRow(Control& list) {
  Require(list, ControlKind::ListView, "ListAppendRow");
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  // An index equal to the current count inserts after the last row. The new row has an empty first
  // cell; the others are filled through SetListCellText.
  item.iItem = ListRowCount(list);
  item.pszText = const_cast<char*>("");
  return static_cast<int>(Send(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

// Reads the cell with growing buffers, because the message reports how much it copied and not how
// much there was. A row or column out of range gives an empty string.
std::string ListCellText(const Control& list, int row, int column) {
  Require(list, ControlKind::ListView, "ListCellText");
  if (row < 0 || row >= ListRowCount(list) || column < 0) return std::string();
  for (int size = kInitialCellBuffer; size <= kLargestCellBuffer; size *= 4) {
    std::string text(static_cast<size_t>(size), '\0');
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = size;
    LRESULT length = Send(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    // A result of size - 1 means a full buffer and possibly cut text. A cell of 300 bytes fills
    // the first buffer with 255, so the second try with 1024 returns it whole.
    if (length < size - 1) {
      text.resize(static_cast<size_t>(length > 0 ? length : 0));
      return text;
    }
  }
  // Text that fills even the largest buffer is given up as empty instead of being returned cut.
  return std::string();
}

void SetListCellText(Control& list, int row, int column, const std::string& text) {
  Require(list, ControlKind::ListView, "SetListCellText");
  LVITEMA item{};
  item.iSubItem = column;
  // The cast is needed as the structure serves reading and writing alike; this message just reads
  // the text.
  item.pszText = const_cast<char*>(text.c_str());
  Send(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void ListDeleteRow(Control& list, int row) {
  Require(list, ControlKind::ListView, "ListDeleteRow");
  if (row >= 0) Send(list, LVM_DELETEITEM, static_cast<WPARAM>(row));
}

void ListDeleteAll(Control& list) {
  Require(list, ControlKind::ListView, "ListDeleteAll");
  Send(list, LVM_DELETEALLITEMS);
}

int ListSelection(const Control& list) {
  Require(list, ControlKind::ListView, "ListSelection");
  // Searching from -1 includes row 0. The result is the first selected row, or -1 when there is
  // none.
  return static_cast<int>(Send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void SetListSelection(Control& list, int row) {
  Require(list, ControlKind::ListView, "SetListSelection");
  LVITEMA item{};
  // The mask names the bits to change; the other state bits of a row keep their values.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  // Row -1 addresses all rows, so earlier selections go first, also in a list that allows several.
  // A negative row therefore just clears the selection.
  Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  if (row < 0) return;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int TabCurrentPage(const Control& tab) {
  Require(tab, ControlKind::TabControl, "TabCurrentPage");
  return static_cast<int>(Send(tab, TCM_GETCURSEL));
}

void SetTabCurrentPage(Control& tab, int page) {
  Require(tab, ControlKind::TabControl, "SetTabCurrentPage");
  Send(tab, TCM_SETCURSEL, static_cast<WPARAM>(page));
  // TCM_SETCURSEL sends no change notification to the parent, so the page's controls must be
  // switched here.
  ShowTabPage(tab);
}

bool SetPicture(Control& pictureBox, const std::string& bytes) {
  Require(pictureBox, ControlKind::PictureBox, "SetPicture");
  int width = 0, height = 0;
  // Decodes before touching the control: bytes that cannot be decoded leave the old picture and
  // its stored bytes in place.
  HBITMAP bitmap = DecodeJpeg(bytes, width, height);
  if (!bitmap) return false;
  // The box takes ownership of the bitmap and deletes the one before it, so it must not be freed
  // here.
  Send(pictureBox, kPictureBoxSetBitmap, 0, reinterpret_cast<LPARAM>(bitmap));
  // Keeps the encoded bytes, so GetPicture returns exactly what was set without encoding the
  // bitmap again.
  pictureBox.picture = bytes;
  return true;
}

// Returns a reference into the control, so a later successful SetPicture changes what the caller
// sees; copy it to keep it.
const std::string& GetPicture(const Control& pictureBox) {
  Require(pictureBox, ControlKind::PictureBox, "GetPicture");
  return pictureBox.picture;
}

COLORREF GetColour(const Control& picker) {
  Require(picker, ControlKind::ColourPicker, "GetColour");
  return GetColourPickerColour(picker.hwnd);
}

void SetColour(Control& picker, COLORREF colour) {
  Require(picker, ControlKind::ColourPicker, "SetColour");
  SetColourPickerColour(picker.hwnd, colour);
}

unsigned TimerInterval(const Control& timer) {
  Require(timer, ControlKind::Timer, "TimerInterval");
  return timer.timerInterval;
}

// Stops a running timer before starting the next, so a change begins a full new period. An
// interval of 0 leaves it stopped, with timerId 0 marking that.
void SetTimerInterval(Control& timer, unsigned milliseconds) {
  Require(timer, ControlKind::Timer, "SetTimerInterval");
  HWND owner = timer.owner->hwnd;
  if (timer.timerId) KillTimer(owner, timer.timerId);
  timer.timerId = 0;
  timer.timerInterval = milliseconds;
  // Without a callback the ticks reach the owner window as WM_TIMER, with commandId telling which
  // timer fired.
  if (milliseconds > 0) timer.timerId = SetTimer(owner, static_cast<UINT_PTR>(timer.commandId), milliseconds, nullptr);
}

}  // namespace runtime
