// Building a window, its controls and menus from a definition.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "runtime/ColourPicker.h"
#include "runtime/ControlClasses.h"
#include "runtime/Controls.h"
#include "runtime/FatalError.h"
#include "runtime/Fonts.h"
#include "runtime/Program.h"
#include "runtime/Resources.h"
#include "runtime/Settings.h"
#include "runtime/Window.h"
#include "runtime/WindowInternals.h"

namespace runtime {

namespace {

constexpr int kDefinitionFault = 3001;
constexpr int kCreationFault = 3002;
// Command ids are this base plus the entry's index. The window has index 0, so the first control
// gets 1001.
constexpr int kFirstCommandId = 1000;
// A drop-down combo box is created with a height that includes its open list: a defined height of
// 24 becomes 224.
constexpr int kComboListHeight = 200;
constexpr int kComboFieldBorder = 6;
constexpr int kLargeIconSide = 32;
constexpr int kSmallIconSide = 16;

// Does not return, so code after a call may take the checked step as successful.
[[noreturn]] void DefinitionFault(const std::string& what) {
  FatalRuntimeError(kDefinitionFault, ("窗口定义有误：" + what).c_str());
}

struct NativeForm {
  const char* className = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
};

// Class and styles of the native window of each visual kind.
NativeForm FormOf(const DefinitionEntry& entry) {
  // WS_VISIBLE is left out of these styles: a control is created hidden and CreateNativeControl
  // shows it once its font and contents are set.
  const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
  switch (entry.kind) {
    case ControlKind::Label:
      return {kLabelClass, child | (entry.wordWrap ? kLabelWordWrap : 0), 0};
    case ControlKind::PictureBox:
      return {kPictureBoxClass, child, 0};
    case ControlKind::GroupBox:
      return {"Button", child | WS_CLIPCHILDREN | BS_GROUPBOX, 0};
    case ControlKind::PushButton:
      return {"Button", child | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, 0};
    case ControlKind::CheckBox:
      return {"Button", child | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER, 0};
    case ControlKind::RadioButton:
      return {"Button", child | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_LEFT | BS_VCENTER, 0};
    case ControlKind::EditBox: {
      DWORD style = child | WS_TABSTOP | ES_LEFT;
      // The vscroll property counts for multi-line boxes; a single-line box scrolls sideways
      // instead.
      if (entry.multiline) {
        style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | (entry.verticalScroll ? WS_VSCROLL : 0);
      } else {
        style |= ES_AUTOHSCROLL;
      }
      return {"Edit", style, WS_EX_CLIENTEDGE};
    }
    case ControlKind::ComboBox:
      return {"ComboBox", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case ControlKind::ListView:
      return {WC_LISTVIEWA,
              child | WS_TABSTOP | WS_CLIPCHILDREN | LVS_REPORT | LVS_SORTDESCENDING | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
              WS_EX_CLIENTEDGE};
    case ControlKind::TabControl:
      return {WC_TABCONTROLA, child | WS_CLIPCHILDREN | TCS_TABS, 0};
    case ControlKind::ColourPicker:
      return {kColourPickerClass, child | WS_TABSTOP, 0};
    // CreateEntry keeps menus, timers and the other non-visual kinds away from here. A new visual
    // kind without a case would get a null class name, and its creation would end in the creation
    // fault.
    default:
      return {};
  }
}

void SetUpListView(Control& control) {
  SendMessageA(control.hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  int index = 0;
  for (const ColumnDefinition& column : control.definition.columns) {
    LVCOLUMNA info{};
    info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    info.cx = column.width;
    // The struct member is not const because it also serves for reading titles back; inserting a
    // column just reads the text.
    info.pszText = const_cast<char*>(column.title.c_str());
    info.iSubItem = index;
    SendMessageA(control.hwnd, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&info));
    ++index;
  }
}

// Adds untitled pages and selects page 0, which is the page CreateNativeControl assumes when it
// decides what to show.
void SetUpTabControl(Control& control) {
  for (int page = 0; page < control.definition.pageCount; ++page) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>("");
    SendMessageA(control.hwnd, TCM_INSERTITEMA, page, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageA(control.hwnd, TCM_SETCURSEL, 0, 0);
}

void SetUpComboBox(Control& control) {
  const DefinitionEntry& entry = control.definition;
  // Index -1 addresses the closed field rather than the list rows: a defined height of 24 gives a
  // field of 18.
  SendMessageA(control.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), entry.height - kComboFieldBorder);
  // The items go in before the selection is set, because the selection is an index into them.
  for (const std::string& item : entry.items) ComboAddItem(control, item);
  SetComboSelection(control, entry.selected);
}

void SetUpFont(Control& control) {
  const DefinitionEntry& entry = control.definition;
  HFONT font = DefaultFont();
  // control.font is set just for a font created here, which the control then owns. The default
  // font is sent to the control but not recorded, so it is not taken for one of its own.
  if (!entry.fontFace.empty()) font = control.font = CreateTrueTypeFont(entry.fontFace, entry.fontHeight, entry.fontBold);
  SendMessageA(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// Needs the parent's native window to exist already. LoadWindowFromText goes through the entries
// in definition order, and the parser has made sure that parents come first.
void CreateNativeControl(Window& window, Control& control) {
  const DefinitionEntry& entry = control.definition;
  NativeForm form = FormOf(entry);
  HWND parent = control.parent ? control.parent->hwnd : window.hwnd;
  int x = entry.x, y = entry.y;
  // Positions on a tab page count from the page area, not from the tab control's corner: with an
  // area starting at 4, 24, a control at 10, 10 is created at 14, 34.
  if (control.parent && control.parent->definition.kind == ControlKind::TabControl) {
    RECT page = TabPageArea(parent);
    x += page.left;
    y += page.top;
  }
  int height = entry.kind == ControlKind::ComboBox ? entry.height + kComboListHeight : entry.height;
  std::string text = entry.kind == ControlKind::ComboBox ? "" : entry.text;
  if (entry.signature) text += DecorativeSignature();
  // For a child window the menu argument carries the control id.
  control.hwnd = CreateWindowExA(form.exStyle, form.className, text.c_str(), form.style, x, y, entry.width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.commandId)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (!control.hwnd) FatalRuntimeError(kCreationFault, ("无法创建控件：" + entry.name).c_str());
  // The property is set before the subclass procedure goes in, so the Control can be looked up
  // from the handle as soon as that procedure receives messages.
  SetPropA(control.hwnd, kControlProperty, &control);
  control.replacedProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(control.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlSubclassProc)));
  SetUpFont(control);
  switch (entry.kind) {
    case ControlKind::Label:
      if (entry.hasTextColour) SendMessageA(control.hwnd, kLabelSetTextColour, entry.textColour, 0);
      break;
    case ControlKind::PictureBox:
      if (!entry.pictureResource.empty()) {
        std::string bytes;
        // A resource that is missing and bytes that SetPicture refuses end in the same fault.
        if (!LoadResourceBytes(entry.pictureResource.c_str(), bytes) || !SetPicture(control, bytes))
          DefinitionFault(entry.name + ": picture " + entry.pictureResource);
      }
      break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      if (entry.checked) SendMessageA(control.hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case ControlKind::EditBox:
      // No maximum length: lift the edit control's default limit of 32,767 characters.
      SendMessageA(control.hwnd, EM_SETLIMITTEXT, 0, 0);
      break;
    case ControlKind::ComboBox: SetUpComboBox(control); break;
    case ControlKind::ListView: SetUpListView(control); break;
    case ControlKind::TabControl: SetUpTabControl(control); break;
    default: break;
  }
  if (entry.disabled) EnableWindow(control.hwnd, FALSE);
  // Controls on later pages stay hidden for now, but their visible property is left as defined, so
  // being on another page is not confused with being hidden by the definition.
  bool onHiddenPage = control.parent && control.parent->definition.kind == ControlKind::TabControl && entry.page != 0;
  if (control.visible && !onHiddenPage) ShowWindow(control.hwnd, SW_SHOWNA);
}

// The parent is not null here and its menu exists: CheckEntries accepts a menu entry only under a
// menu defined before it. Appending in definition order gives the order on screen.
void CreateMenuEntry(Control& entryControl) {
  const DefinitionEntry& entry = entryControl.definition;
  HMENU menu = entryControl.parent->menu;
  UINT flags = entry.separator ? MF_SEPARATOR : MF_STRING;
  if (entry.disabled) flags |= MF_GRAYED;
  if (entry.checked) flags |= MF_CHECKED;
  if (!AppendMenuA(menu, flags, static_cast<UINT_PTR>(entryControl.commandId), entry.separator ? nullptr : entry.text.c_str()))
    FatalRuntimeError(kCreationFault, ("无法创建菜单项：" + entry.name).c_str());
}

void CreateEntry(Window& window, Control& control) {
  switch (control.definition.kind) {
    case ControlKind::Menu:
      control.menu = CreatePopupMenu();
      if (!control.menu) FatalRuntimeError(kCreationFault, ("无法创建菜单：" + control.definition.name).c_str());
      break;
    case ControlKind::MenuEntry: CreateMenuEntry(control); break;
    // These kinds have no native window, so hwnd stays null. Timers are started later, in
    // LoadWindowFromText.
    case ControlKind::Timer:
    case ControlKind::CommonDialog:
    case ControlKind::Printer: break;
    default: CreateNativeControl(window, control); break;
  }
}

// The window starts hidden. Its record goes along as the creation parameter and is not given the
// handle here, so window.hwnd has to be set by the window procedure before the controls are
// created.
HWND CreateTopLevel(Window& window) {
  const DefinitionEntry& entry = window.definition;
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  if (entry.controlBox) style |= WS_SYSMENU;
  if (entry.minimizeBox) style |= WS_MINIMIZEBOX;
  if (entry.maximizeBox) style |= WS_MAXIMIZEBOX;
  HWND hwnd = CreateWindowExA(WS_EX_APPWINDOW, kWindowClass, entry.text.c_str(), style, entry.x, entry.y, entry.width,
                              entry.height, nullptr, nullptr, GetModuleHandleA(nullptr), &window);
  if (!hwnd) FatalRuntimeError(kCreationFault, ("无法创建窗口：" + entry.name).c_str());
  if (!entry.iconResource.empty()) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    auto load = [&](int side) {
      // LR_SHARED leaves the icons to the system, so they must not be destroyed with the window.
      return reinterpret_cast<HICON>(LoadImageA(instance, entry.iconResource.c_str(), IMAGE_ICON, side, side, LR_SHARED));
    };
    HICON large = load(kLargeIconSide), small = load(kSmallIconSide);
    if (!large) DefinitionFault(entry.name + ": icon " + entry.iconResource);
    SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
  return hwnd;
}

// A null control stands for the window itself: its event 0 is stored under {nullptr, 0}. The first
// table row with the name and a non-null handler is taken. A name without such a row adds no
// binding, and a repeated event number replaces the earlier one.
void Bind(Window& window, const Control* control, const DefinitionEntry& entry, HandlerTable handlers) {
  for (const EventBinding& binding : entry.events) {
    for (const HandlerEntry& handler : handlers) {
      if (binding.handlerName == handler.name && handler.handler) {
        window.bindings[{control, binding.eventNumber}] = handler.handler;
        break;
      }
    }
  }
}

}  // namespace

Window* LoadWindowFromText(const std::string& definitionText, HandlerTable handlers) {
  StartRuntime();
  WindowDefinition definition;
  std::string error;
  if (!ParseWindowDefinition(definitionText, definition, error)) DefinitionFault(error);

  auto window = std::make_unique<Window>();
  window->definition = definition.entries[0];
  Window* loaded = window.get();
  std::map<std::string, Control*> byName;
  for (size_t i = 1; i < definition.entries.size(); ++i) {
    // Each Control has its own allocation, so its address holds while the vector grows. The parent
    // links, the window property and the bindings keep plain pointers to it.
    auto control = std::make_unique<Control>();
    control->definition = definition.entries[i];
    control->owner = loaded;
    control->commandId = kFirstCommandId + static_cast<int>(i);
    control->visible = !control->definition.hidden;
    if (!control->definition.parent.empty()) control->parent = byName.at(control->definition.parent);
    byName[control->definition.name] = control.get();
    loaded->controls.push_back(std::move(control));
  }

  // From here the window procedure owns the record and deletes it with the window.
  CreateTopLevel(*window.release());
  AddLiveWindow(loaded);
  for (auto& control : loaded->controls) CreateEntry(*loaded, *control);
  // Binding waits until the controls exist. Until then the bindings are empty, so notifications
  // caused by filling a combo box or selecting a tab find no handler.
  Bind(*loaded, nullptr, loaded->definition, handlers);
  for (auto& control : loaded->controls) Bind(*loaded, control.get(), control->definition, handlers);
  // Timers start after binding, so their handlers are in place before the first tick.
  for (auto& control : loaded->controls)
    if (control->definition.kind == ControlKind::Timer) SetTimerInterval(*control, control->definition.interval);

  // The handle is copied because the handler fired next may close the window, which deletes the
  // record. After that loaded must not be touched, so the test uses the handle, and null tells the
  // caller that the window is gone.
  HWND hwnd = loaded->hwnd;
  FireEvent(*loaded, nullptr, kOwnEvent);
  if (!IsWindow(hwnd)) return nullptr;
  loaded->created = true;
  // The created handler may already have shown the window; it is then not shown a second time.
  if (!loaded->definition.hidden && !IsWindowVisible(hwnd)) SetVisible(*loaded, true);
  return loaded;
}

// The resource holds the definition as UTF-8 text. A missing resource ends in the definition
// fault, so a null result means that the window closed while its created event ran.
Window* LoadWindow(const char* resourceName, HandlerTable handlers) {
  std::string text;
  if (!LoadResourceBytes(resourceName, text)) DefinitionFault(std::string("no definition ") + resourceName);
  return LoadWindowFromText(text, handlers);
}

}  // namespace runtime
