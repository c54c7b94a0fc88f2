// Access to the controls of a loaded window: found by name, read and written
// through their properties. Texts are GBK byte strings passed to and from the
// ANSI APIs unchanged. Rows, columns, items and pages are 0-based; -1 means
// none where a selection is returned.
#pragma once

#include <windows.h>

#include <string>

namespace runtime {

class Window;
class Control;

// Kinds of definition entries.
enum class ControlKind {
  Window,
  Label,
  PictureBox,
  GroupBox,
  PushButton,
  CheckBox,
  RadioButton,
  EditBox,
  ComboBox,
  ListView,
  TabControl,
  ColourPicker,
  Timer,
  CommonDialog,
  Printer,
  Menu,
  MenuEntry,
};

// The control named `name` in `window`, or nullptr.
Control* FindControl(Window& window, const char* name);

// The control named `name`; a missing one is a fatal runtime error (a name in
// code that is not in the definition is a program fault).
Control& GetControl(Window& window, const char* name);

// The name, kind and owning window of a control.
std::string ControlName(const Control& control);
ControlKind KindOf(const Control& control);
Window& OwnerWindow(const Control& control);

// The native window handle; nullptr for non-visual entries (timer, printer,
// common dialog, menus).
HWND NativeHandle(const Control& control);

// Text of a control: caption, edit contents, label text, the text of a combo
// box's selected item, the text of a menu entry.
std::string GetText(const Control& control);
void SetText(Control& control, const std::string& text);

// Appends text at the end of an edit box.
void AppendText(Control& control, const std::string& text);

// Visibility and the disabled state (for a menu entry: grayed).
bool IsVisible(const Control& control);
void SetVisible(Control& control, bool visible);
bool IsDisabled(const Control& control);
void SetDisabled(Control& control, bool disabled);

// Checked state of a check box, radio button or menu entry. Checking a radio
// button unchecks the other radio buttons of its parent.
bool IsChecked(const Control& control);
void SetChecked(Control& control, bool checked);

// Combo box items. AddItem appends and returns the new index (-1 on failure).
int ComboItemCount(const Control& combo);
int ComboAddItem(Control& combo, const std::string& text, LPARAM itemData = 0);
void ComboClear(Control& combo);
std::string ComboItemText(const Control& combo, int index);  // "" when out of range
LPARAM ComboItemData(const Control& combo, int index);       // 0 when out of range
int ComboSelection(const Control& combo);
void SetComboSelection(Control& combo, int index);           // -1 clears it

// Report-style list view rows. AppendRow adds a row with empty cells and
// returns the index it landed at (-1 on failure); cells out of range read
// as the empty text.
int ListRowCount(const Control& list);
int ListAppendRow(Control& list);
std::string ListCellText(const Control& list, int row, int column);
void SetListCellText(Control& list, int row, int column, const std::string& text);
void ListDeleteRow(Control& list, int row);
void ListDeleteAll(Control& list);
int ListSelection(const Control& list);
void SetListSelection(Control& list, int row);  // -1 clears it

// Tab control page; the controls of the other pages are hidden.
int TabCurrentPage(const Control& tab);
void SetTabCurrentPage(Control& tab, int page);

// Picture box picture from the bytes of a JPEG file. Returns false and keeps
// the current picture when the bytes do not decode.
bool SetPicture(Control& pictureBox, const std::string& bytes);
// The bytes of the picture currently shown (empty for none).
const std::string& GetPicture(const Control& pictureBox);

// Colour of a colour picker, as a COLORREF.
COLORREF GetColour(const Control& picker);
void SetColour(Control& picker, COLORREF colour);

// Timer interval in milliseconds; 0 stops the timer. The elapsed event
// (event 0 of the timer) runs on the user-interface thread.
unsigned TimerInterval(const Control& timer);
void SetTimerInterval(Control& timer, unsigned milliseconds);

}  // namespace runtime
