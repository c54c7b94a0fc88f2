// Windows built from definition text: native classes and styles, event
// delivery by (window, control, event number) from real messages, property
// access, tab pages, menus, timers, Esc and the end of the loop.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/ColourPicker.h"
#include "runtime/ControlClasses.h"
#include "runtime/Controls.h"
#include "runtime/FatalError.h"
#include "runtime/MessageLoop.h"
#include "runtime/Program.h"
#include "runtime/Settings.h"
#include "runtime/Window.h"
#include "support/SavedSettings.h"
#include "support/TestPictures.h"
#include "support/WindowTest.h"

namespace {

using testsupport::PumpUntil;

const char kDefinition[] =
    "window TestWindow\n"
    "  rect 10 10 400 300\n"
    "  text \"Test\"\n"
    "  controlbox\n"
    "  minimizebox\n"
    "  escclose\n"
    "  event 0 = Record\n"
    "  event -4 = Record\n"
    "tab Tab\n"
    "  rect 5 5 300 200\n"
    "  pages 3\n"
    "label OnPage0\n"
    "  parent Tab\n"
    "  page 0\n"
    "  rect 2 2 50 20\n"
    "  text \"zero\"\n"
    "button TabButton\n"
    "  parent Tab\n"
    "  page 0\n"
    "  rect 60 2 50 20\n"
    "  event 0 = Record\n"
    "edit OnPage1\n"
    "  parent Tab\n"
    "  page 1\n"
    "  rect 2 2 50 20\n"
    "  event -7 = Record\n"
    "  event -8 = Record\n"
    "  event -9 = Record\n"
    "  event -10 = Record\n"
    "  event -11 = Record\n"
    "  event -12 = Record\n"
    "list List\n"
    "  parent Tab\n"
    "  page 2\n"
    "  rect 2 30 200 100\n"
    "  columns \"A\" 50 \"B\" 60\n"
    "  event -4 = Record\n"
    "label HiddenOnPage1\n"
    "  parent Tab\n"
    "  page 1\n"
    "  rect 60 2 50 20\n"
    "  hidden\n"
    "group Group\n"
    "  rect 5 210 300 60\n"
    "button Button\n"
    "  parent Group\n"
    "  rect 5 15 60 24\n"
    "  text \"Go\"\n"
    "  event 0 = Record\n"
    "combo Combo\n"
    "  parent Group\n"
    "  rect 70 15 80 20\n"
    "  items \"a\" \"b\" \"c\"\n"
    "  selected 0\n"
    "  event 0 = Record\n"
    "checkbox Check\n"
    "  parent Group\n"
    "  rect 160 15 60 20\n"
    "  text \"c\"\n"
    "  checked\n"
    "radio Radio1\n"
    "  parent Group\n"
    "  rect 230 15 30 20\n"
    "  checked\n"
    "radio Radio2\n"
    "  parent Group\n"
    "  rect 265 15 30 20\n"
    "label Label\n"
    "  rect 310 5 80 20\n"
    "  text \"\xe6\xa0\x87\xe7\xad\xbe\"\n"
    "  event -1 = Record\n"
    "  event -3 = Unknown\n"
    "picture Picture\n"
    "  rect 310 30 40 40\n"
    "  event -3 = Record\n"
    "colourpicker Picker\n"
    "  rect 310 80 80 16\n"
    "  event 0 = Record\n"
    "timer Timer\n"
    "  interval 10\n"
    "  event 0 = Record\n"
    "timer Stopped\n"
    "  event 0 = Record\n"
    "dialog Dialog\n"
    "printer Printer\n"
    "menu Menu\n"
    "  hidden\n"
    "menuentry First\n"
    "  parent Menu\n"
    "  text \"one\"\n"
    "  event 0 = Record\n"
    "menuentry Line\n"
    "  parent Menu\n"
    "  separator\n"
    "menuentry Last\n"
    "  parent Menu\n"
    "  text \"two\"\n"
    "  disabled\n";

struct Delivered {
  std::string control;  // empty: the window
  int eventNumber;
  int x, y;
  int keyCode;
  int wheelDelta;
};

std::vector<Delivered> delivered;

void Record(const runtime::EventArgs& args) {
  delivered.push_back({args.control ? runtime::ControlName(*args.control) : std::string(), args.eventNumber, args.x, args.y, args.keyCode,
                       args.wheelDelta});
}

const runtime::HandlerEntry kHandlers[] = {{"Record", Record}};

bool WasDelivered(const std::string& control, int eventNumber) {
  for (const auto& d : delivered)
    if (d.control == control && d.eventNumber == eventNumber) return true;
  return false;
}

struct FatalError : std::runtime_error {
  int code;
  FatalError(int c, const char* text) : std::runtime_error(text ? text : ""), code(c) {}
};
[[noreturn]] void ThrowFatal(int code, const char* text) { throw FatalError(code, text); }

void CALLBACK QuitLoop(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); }

class WindowLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delivered.clear();
    previousFatal_ = runtime::SetFatalErrorHandler(ThrowFatal);
    window_ = runtime::LoadWindowFromText(kDefinition, kHandlers);
    ASSERT_NE(window_, nullptr);
    hwnd_ = runtime::NativeHandle(*window_);
    SetForegroundWindow(hwnd_);
    testsupport::PumpPending();
  }
  void TearDown() override {
    if (IsWindow(hwnd_)) {
      DestroyWindow(hwnd_);
      bool quit = false;
      PumpUntil([&] { return quit; }, 1000, &quit);
    }
    runtime::SetFatalErrorHandler(previousFatal_);
  }
  runtime::Control& Get(const char* name) { return runtime::GetControl(*window_, name); }
  HWND Hwnd(const char* name) { return runtime::NativeHandle(Get(name)); }

  runtime::Window* window_ = nullptr;
  HWND hwnd_ = nullptr;
  runtime::FatalErrorHandler previousFatal_ = nullptr;
};

TEST_F(WindowLoaderTest, CreatesNativeControlsWithTheirClassesParentsAndStyles) {
  EXPECT_TRUE(WasDelivered("", 0)) << "created event";
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX));
  EXPECT_TRUE(GetClassLongA(hwnd_, GCL_STYLE) & CS_DBLCLKS);

  const struct {
    const char* name;
    const char* className;
    const char* parent;
  } expected[] = {
      {"Tab", "SysTabControl32", nullptr},     {"OnPage0", runtime::kLabelClass, "Tab"},
      {"OnPage1", "Edit", "Tab"},              {"List", "SysListView32", "Tab"},
      {"Group", "Button", nullptr},            {"Button", "Button", "Group"},
      {"Combo", "ComboBox", "Group"},          {"Check", "Button", "Group"},
      {"Radio1", "Button", "Group"},           {"Label", runtime::kLabelClass, nullptr},
      {"Picture", runtime::kPictureBoxClass, nullptr}, {"Picker", runtime::kColourPickerClass, nullptr},
  };
  HDC screen = GetDC(nullptr);
  const int screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  for (const auto& e : expected) {
    HWND hwnd = Hwnd(e.name);
    ASSERT_NE(hwnd, nullptr) << e.name;
    EXPECT_STRCASEEQ(testsupport::ClassOf(hwnd).c_str(), e.className) << e.name;
    EXPECT_EQ(GetParent(hwnd), e.parent ? Hwnd(e.parent) : hwnd_) << e.name;
    TEXTMETRICA metrics{};
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0)));
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    EXPECT_TRUE(metrics.tmPitchAndFamily & TMPF_TRUETYPE) << e.name << " has no TrueType font";
    LOGFONTA font{};
    ASSERT_TRUE(GetObjectA(reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font)) << e.name;
    EXPECT_STREQ(font.lfFaceName, "\xCB\xCE\xCC\xE5") << e.name << ": not the default face";  // 宋体
    EXPECT_EQ(font.lfHeight, -MulDiv(9, screenDpi, 72)) << e.name << ": not 9 points";
  }
  for (const char* name : {"Timer", "Stopped", "Dialog", "Printer", "Menu", "First"})
    EXPECT_EQ(runtime::NativeHandle(Get(name)), nullptr) << name;

  LONG listStyle = GetWindowLongA(Hwnd("List"), GWL_STYLE);
  EXPECT_EQ(listStyle & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(listStyle & LVS_SORTDESCENDING);
  EXPECT_FALSE(listStyle & LVS_SORTASCENDING);
  EXPECT_TRUE(listStyle & WS_CLIPCHILDREN);
  EXPECT_TRUE(GetWindowLongA(Hwnd("List"), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_TRUE(GetWindowLongA(Hwnd("OnPage1"), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_FALSE(GetWindowLongA(Hwnd("Tab"), GWL_STYLE) & TCS_HOTTRACK);
  EXPECT_EQ(SendMessageA(Hwnd("Tab"), TCM_GETITEMCOUNT, 0, 0), 3);

  // Controls on a tab page sit relative to its page area.
  RECT page;
  GetClientRect(Hwnd("Tab"), &page);
  SendMessageA(Hwnd("Tab"), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  RECT list = testsupport::RectInParent(Hwnd("List"));
  EXPECT_EQ(list.left, page.left + 2);
  EXPECT_EQ(list.top, page.top + 30);
  EXPECT_EQ(list.right - list.left, 200);
  RECT button = testsupport::RectInParent(Hwnd("Button"));
  EXPECT_EQ((std::vector<LONG>{button.left, button.top, button.right, button.bottom}), (std::vector<LONG>{5, 15, 65, 39}));
}

TEST_F(WindowLoaderTest, TabPagesShowOnlyTheirOwnVisibleControls) {
  EXPECT_TRUE(IsWindowVisible(Hwnd("OnPage0")));
  EXPECT_FALSE(IsWindowVisible(Hwnd("OnPage1")));
  EXPECT_FALSE(IsWindowVisible(Hwnd("List")));
  runtime::SetTabCurrentPage(Get("Tab"), 1);
  EXPECT_EQ(runtime::TabCurrentPage(Get("Tab")), 1);
  EXPECT_FALSE(IsWindowVisible(Hwnd("OnPage0")));
  EXPECT_TRUE(IsWindowVisible(Hwnd("OnPage1")));
  EXPECT_FALSE(IsWindowVisible(Hwnd("HiddenOnPage1")));
  EXPECT_FALSE(runtime::IsVisible(Get("HiddenOnPage1")));

  runtime::SetVisible(Get("HiddenOnPage1"), true);
  EXPECT_TRUE(IsWindowVisible(Hwnd("HiddenOnPage1")));
  runtime::SetVisible(Get("List"), true);  // its page is not shown
  EXPECT_TRUE(runtime::IsVisible(Get("List")));
  EXPECT_FALSE(IsWindowVisible(Hwnd("List")));
  runtime::SetTabCurrentPage(Get("Tab"), 2);
  EXPECT_TRUE(IsWindowVisible(Hwnd("List")));
  EXPECT_FALSE(IsWindowVisible(Hwnd("HiddenOnPage1")));
}

TEST_F(WindowLoaderTest, RealMessagesReachTheBoundHandlers) {
  delivered.clear();
  SendMessageA(Hwnd("Button"), BM_CLICK, 0, 0);
  SendMessageA(Hwnd("TabButton"), BM_CLICK, 0, 0);
  ASSERT_EQ(delivered.size(), 2u) << "one click, one event, whichever container holds the button";
  EXPECT_TRUE(WasDelivered("Button", 0));
  EXPECT_TRUE(WasDelivered("TabButton", 0));

  // Keyboard selection in the combo box changes its selection.
  SetFocus(Hwnd("Combo"));
  SendMessageA(Hwnd("Combo"), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(runtime::ComboSelection(Get("Combo")), 1);
  EXPECT_TRUE(WasDelivered("Combo", 0));

  runtime::SetTabCurrentPage(Get("Tab"), 1);
  SetFocus(Hwnd("OnPage1"));
  EXPECT_TRUE(WasDelivered("OnPage1", runtime::kFocusGained));
  EXPECT_FALSE(WasDelivered("OnPage1", runtime::kFocusLost));
  SetFocus(Hwnd("Button"));
  EXPECT_TRUE(WasDelivered("OnPage1", runtime::kFocusLost));

  SendMessageA(Hwnd("Label"), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9));
  SendMessageA(Hwnd("Label"), WM_LBUTTONUP, 0, MAKELPARAM(7, 9));
  ASSERT_TRUE(WasDelivered("Label", runtime::kLeftButtonDown));
  for (const auto& d : delivered)
    if (d.control == "Label") EXPECT_EQ((std::pair{d.x, d.y}), (std::pair{7, 9}));
  EXPECT_FALSE(WasDelivered("Label", runtime::kDoubleClick)) << "its handler name is in no table";

  SendMessageA(Hwnd("Picture"), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1));
  EXPECT_TRUE(WasDelivered("Picture", runtime::kDoubleClick));
  SendMessageA(hwnd_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(390, 290));
  EXPECT_TRUE(WasDelivered("", runtime::kRightButtonDown));

  // The colour picker's notification 1 is its own event.
  SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Hwnd("Picker")), runtime::kColourChosenNotification),
               reinterpret_cast<LPARAM>(Hwnd("Picker")));
  EXPECT_TRUE(WasDelivered("Picker", 0));

  EXPECT_TRUE(runtime::IsEventBound(*window_, &Get("Button"), 0));
  EXPECT_FALSE(runtime::IsEventBound(*window_, &Get("Label"), runtime::kDoubleClick));
  EXPECT_FALSE(runtime::FireEvent(*window_, &Get("Check"), 0));
  EXPECT_TRUE(runtime::FireEvent(*window_, &Get("List"), runtime::kRightButtonDown));
}

TEST_F(WindowLoaderTest, KeysAndTheWheelCarryTheirValues) {
  HWND edit = Hwnd("OnPage1");
  runtime::SetTabCurrentPage(Get("Tab"), 1);
  SetFocus(edit);
  delivered.clear();
  SendMessageA(edit, WM_KEYDOWN, 'Q', 0);
  SendMessageA(edit, WM_CHAR, 'q', 0);
  SendMessageA(edit, WM_KEYUP, 'Q', 0xC0000001);
  POINT screen{4, 6};
  ClientToScreen(edit, &screen);
  SendMessageA(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
  const struct {
    int eventNumber;
    int keyCode;
  } keys[] = {{runtime::kKeyDown, 'Q'}, {runtime::kCharacter, 'q'}, {runtime::kKeyUp, 'Q'}};
  for (const auto& key : keys) {
    bool found = false;
    for (const auto& d : delivered)
      if (d.control == "OnPage1" && d.eventNumber == key.eventNumber) found = d.keyCode == key.keyCode;
    EXPECT_TRUE(found) << "event " << key.eventNumber;
  }
  bool wheel = false;
  for (const auto& d : delivered)
    if (d.eventNumber == runtime::kMouseWheel)
      wheel = d.control == "OnPage1" && d.wheelDelta == -WHEEL_DELTA && d.x == 4 && d.y == 6;
  EXPECT_TRUE(wheel) << "wheel in client coordinates with its delta";
  EXPECT_EQ(runtime::GetText(Get("OnPage1")), "q");
}

TEST_F(WindowLoaderTest, TimersAndMenuEntriesFireTheirOwnEvent) {
  delivered.clear();
  EXPECT_TRUE(PumpUntil([] { return WasDelivered("Timer", 0); }, 2000));
  EXPECT_EQ(runtime::TimerInterval(Get("Timer")), 10u);
  runtime::SetTimerInterval(Get("Timer"), 0);
  EXPECT_FALSE(WasDelivered("Stopped", 0));

  HMENU menu = runtime::NativeMenu(*window_, "Menu");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  char text[32] = "";
  GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "one");
  EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_TRUE(runtime::IsDisabled(Get("Last")));
  EXPECT_EQ(runtime::GetText(Get("Last")), "two");
  EXPECT_EQ(runtime::NativeMenu(*window_, "NoSuchMenu"), nullptr);
  EXPECT_FALSE(runtime::PopUpMenu(*window_, "NoSuchMenu", 0, 0));

  PostMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(GetMenuItemID(menu, 0), 0), 0);
  EXPECT_TRUE(PumpUntil([] { return WasDelivered("First", 0); }, 2000));
}

BOOL CALLBACK KeepMenuWindow(HWND hwnd, LPARAM found) {
  char name[16] = {};
  GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "#32768" || !IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

// The pop-up menu window this thread has open (not another test's), or nullptr.
HWND ThisThreadsMenu() {
  HWND menu = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), KeepMenuWindow, reinterpret_cast<LPARAM>(&menu));
  return menu;
}

// Chooses the first entry of an open pop-up menu with the keyboard.
void CALLBACK ChooseFirstEntry(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND menu = ThisThreadsMenu();
  HWND target = menu ? menu : GetFocus();
  PostMessageA(target, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0);
}

void CALLBACK CloseMenus(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  EndMenu();
}

TEST_F(WindowLoaderTest, APopUpMenuRunsTheChosenEntrysHandler) {
  delivered.clear();
  SetTimer(nullptr, 0, 50, ChooseFirstEntry);
  UINT_PTR guard = SetTimer(nullptr, 0, 3000, CloseMenus);
  ASSERT_TRUE(runtime::PopUpMenu(*window_, "Menu", 100, 100));
  KillTimer(nullptr, guard);
  EXPECT_TRUE(PumpUntil([] { return WasDelivered("First", 0); }, 2000));
}

std::vector<HWND> queried;
WNDPROC queryReplaced[3];
template <int slot>
LRESULT CALLBACK CountQueries(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == runtime::kObjectQueryMessage && wParam == 0 && lParam == 0) queried.push_back(hwnd);
  return CallWindowProcA(queryReplaced[slot], hwnd, message, wParam, lParam);
}

TEST_F(WindowLoaderTest, PreTranslationSendsTheObjectQueryUpTheAncestors) {
  HWND chain[3] = {Hwnd("OnPage0"), Hwnd("Tab"), hwnd_};
  WNDPROC procedures[3] = {CountQueries<0>, CountQueries<1>, CountQueries<2>};
  for (int i = 0; i < 3; ++i)
    queryReplaced[i] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(chain[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedures[i])));
  queried.clear();
  PostMessageA(chain[0], WM_NULL, 0, 0);
  testsupport::PumpPending();
  for (int i = 0; i < 3; ++i) SetWindowLongPtrA(chain[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(queryReplaced[i]));
  ASSERT_GE(queried.size(), 3u);
  EXPECT_EQ((std::vector<HWND>(queried.begin(), queried.begin() + 3)), (std::vector<HWND>{chain[0], chain[1], chain[2]}));
}

TEST_F(WindowLoaderTest, PropertiesReadAndWriteThroughTheNativeControls) {
  const std::string gbk = "\xca\xd5\xc8\xeb \xd6\xa7\xb3\xf6";  // 收入 支出
  for (const char* name : {"Label", "Button", "OnPage1", "Check"}) {
    runtime::SetText(Get(name), gbk);
    EXPECT_EQ(runtime::GetText(Get(name)), gbk) << name;
    EXPECT_EQ(testsupport::TextOf(Hwnd(name)), gbk) << name;
  }
  EXPECT_EQ(runtime::GetText(*window_), "Test");
  runtime::SetText(*window_, gbk);
  EXPECT_EQ(testsupport::TextOf(hwnd_), gbk);

  runtime::Control& edit = Get("OnPage1");
  runtime::SetText(edit, "ab");
  runtime::AppendText(edit, "cd");
  runtime::AppendText(edit, "\r\nef");
  EXPECT_EQ(runtime::GetText(edit), "abcd\r\nef");

  runtime::Control& check = Get("Check");
  EXPECT_TRUE(runtime::IsChecked(check));
  runtime::SetChecked(check, false);
  EXPECT_FALSE(runtime::IsChecked(check));
  runtime::SetChecked(Get("Radio2"), true);
  EXPECT_TRUE(runtime::IsChecked(Get("Radio2")));
  EXPECT_FALSE(runtime::IsChecked(Get("Radio1")));

  runtime::SetDisabled(Get("Button"), true);
  EXPECT_TRUE(runtime::IsDisabled(Get("Button")));
  EXPECT_FALSE(IsWindowEnabled(Hwnd("Button")));
  runtime::SetDisabled(Get("Last"), false);
  EXPECT_FALSE(runtime::IsDisabled(Get("Last")));

  runtime::Control& combo = Get("Combo");
  EXPECT_EQ(runtime::ComboItemCount(combo), 3);
  EXPECT_EQ(runtime::ComboSelection(combo), 0);
  EXPECT_EQ(runtime::GetText(combo), "a");
  runtime::ComboClear(combo);
  EXPECT_EQ(runtime::ComboSelection(combo), -1);
  EXPECT_EQ(runtime::GetText(combo), "");
  EXPECT_EQ(runtime::ComboAddItem(combo, gbk, 7), 0);
  EXPECT_EQ(runtime::ComboAddItem(combo, "z", 9), 1);
  EXPECT_EQ(runtime::ComboItemText(combo, 0), gbk);
  EXPECT_EQ(runtime::ComboItemData(combo, 1), 9);
  EXPECT_EQ(runtime::ComboItemText(combo, 2), "");
  EXPECT_EQ(runtime::ComboItemData(combo, 5), 0);
  runtime::SetComboSelection(combo, 1);
  EXPECT_EQ(runtime::GetText(combo), "z");
  runtime::SetText(combo, gbk);
  EXPECT_EQ(runtime::ComboSelection(combo), 0);
}

TEST_F(WindowLoaderTest, ListViewRowsCellsAndSelection) {
  runtime::Control& list = Get("List");
  HWND header = reinterpret_cast<HWND>(SendMessageA(Hwnd("List"), LVM_GETHEADER, 0, 0));
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(Hwnd("List"), LVM_GETCOLUMNWIDTH, 1, 0), 60);

  EXPECT_EQ(runtime::ListRowCount(list), 0);
  EXPECT_EQ(runtime::ListSelection(list), -1);
  for (const char* first : {"2012", "2013", ""}) {
    int row = runtime::ListAppendRow(list);
    // A row inserted with an empty first cell lands after all the others.
    EXPECT_EQ(row, runtime::ListRowCount(list) - 1);
    runtime::SetListCellText(list, row, 0, first);
    runtime::SetListCellText(list, row, 1, std::string(first) + "\xb7\xbd");
  }
  EXPECT_EQ(runtime::ListRowCount(list), 3);
  EXPECT_EQ(runtime::ListCellText(list, 1, 0), "2013");
  EXPECT_EQ(runtime::ListCellText(list, 1, 1), "2013\xb7\xbd");
  EXPECT_EQ(runtime::ListCellText(list, 7, 0), "");
  EXPECT_EQ(runtime::ListCellText(list, -1, 0), "");

  std::string longText(1000, 'x');
  runtime::SetListCellText(list, 0, 1, longText);
  EXPECT_EQ(runtime::ListCellText(list, 0, 1), longText);

  runtime::SetListSelection(list, 1);
  EXPECT_EQ(runtime::ListSelection(list), 1);
  runtime::ListDeleteRow(list, 0);
  EXPECT_EQ(runtime::ListRowCount(list), 2);
  EXPECT_EQ(runtime::ListCellText(list, 0, 0), "2013");
  EXPECT_EQ(runtime::ListSelection(list), 0);
  runtime::SetListSelection(list, -1);
  EXPECT_EQ(runtime::ListSelection(list), -1);
  runtime::ListDeleteAll(list);
  EXPECT_EQ(runtime::ListRowCount(list), 0);
}

TEST_F(WindowLoaderTest, PictureBoxShowsADecodedPictureAndKeepsItOnFailure) {
  runtime::Control& picture = Get("Picture");
  EXPECT_TRUE(runtime::GetPicture(picture).empty());
  ASSERT_TRUE(runtime::SetPicture(picture, testsupport::kRedJpeg));
  EXPECT_EQ(runtime::GetPicture(picture), testsupport::kRedJpeg);
  auto capture = testsupport::CaptureClient(Hwnd("Picture"));
  ASSERT_EQ(capture.width, 40);
  unsigned inside = capture.At(5, 5), outside = capture.At(30, 30);
  EXPECT_GT(testsupport::Red(inside), 200);
  EXPECT_LT(testsupport::Green(inside), 50);
  EXPECT_EQ(outside, capture.At(39, 39)) << "beyond the 24 x 16 picture lies the background";

  EXPECT_FALSE(runtime::SetPicture(picture, testsupport::kRedJpeg.substr(0, 100)));
  EXPECT_FALSE(runtime::SetPicture(picture, "GIF89a"));
  EXPECT_EQ(runtime::GetPicture(picture), testsupport::kRedJpeg);
  capture = testsupport::CaptureClient(Hwnd("Picture"));
  EXPECT_GT(testsupport::Red(capture.At(5, 5)), 200);
}

TEST_F(WindowLoaderTest, LabelPaintsOnlyThroughBeginPaint) {
  // A DC handed over in wParam is ignored: nothing is drawn into it.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT all{0, 0, 80, 20};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SendMessageA(Hwnd("Label"), WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
  SendMessageA(Hwnd("Label"), WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
  bool untouched = true;
  for (int x = 0; x < 80; x += 3)
    for (int y = 0; y < 20; y += 3) untouched = untouched && (GetPixel(memory, x, y) & 0xFFFFFF) == 0;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EXPECT_TRUE(untouched);

  // On the screen it shows its text in black on the background.
  runtime::SetText(Get("Label"), "WWWW");
  auto capture = testsupport::CaptureClient(Hwnd("Label"));
  int dark = 0;
  for (unsigned pixel : capture.pixels) dark += testsupport::Red(pixel) < 80;
  EXPECT_GT(dark, 10);
}

TEST_F(WindowLoaderTest, NamesThatAreNotThereAreFatalErrors) {
  EXPECT_EQ(runtime::FindControl(*window_, "Nope"), nullptr);
  try {
    runtime::GetControl(*window_, "Nope");
    FAIL() << "no fatal error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, 3101);
  }
  EXPECT_THROW(runtime::ListRowCount(Get("Combo")), FatalError) << "a combo box is not a list view";
  EXPECT_THROW(runtime::LoadWindowFromText("window W\n  rect x\n", kHandlers), FatalError);
  EXPECT_EQ(runtime::FindLoadedWindow("TestWindow"), window_);
  EXPECT_EQ(runtime::FindLoadedWindow("W"), nullptr);
}

void CloseIt(const runtime::EventArgs& args) { runtime::CloseLoadedWindow(*args.window); }

TEST(WindowClosedByAHandler, DeliversNothingFurtherForTheGoneWindow) {
  const runtime::HandlerEntry handlers[] = {{"CloseIt", CloseIt}, {"Record", Record}};
  runtime::Window* window = runtime::LoadWindowFromText(
      "window Closing\n  rect 0 0 120 80\nbutton B\n  rect 0 0 60 20\n  event 0 = CloseIt\n  event -2 = Record\n",
      handlers);
  ASSERT_NE(window, nullptr);
  HWND hwnd = runtime::NativeHandle(*window);
  HWND button = runtime::NativeHandle(runtime::GetControl(*window, "B"));
  delivered.clear();
  // The click arrives while the button handles the release; its handler closes the window.
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(delivered.empty()) << "an event of a destroyed window was delivered";
  bool quit = false;
  PumpUntil([&] { return quit; }, 1000, &quit);
  EXPECT_TRUE(quit);
}

TEST(SignatureText, FollowsTheDefinitionTextAndTheSetting) {
  const char definition[] = "window Signed\n  rect 0 0 120 80\nlabel L\n  rect 0 0 60 20\n  text \"__\"\n  signature\n";
  const struct {
    const char* setting;  // nullptr: the built-in signature
    std::string expected;
  } cases[] = {
      {nullptr, "__" + runtime::DecorativeSignature()},
      {"\xB2\xE2\xCA\xD4", "__\xB2\xE2\xCA\xD4"},
  };
  testsupport::SavedSettings saved({"Signature"});
  for (const auto& c : cases) {
    if (c.setting) {
      ASSERT_TRUE(runtime::SetSetting("Signature", c.setting));
    }
    runtime::Window* window = runtime::LoadWindowFromText(definition, {});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(runtime::GetText(runtime::GetControl(*window, "L")), c.expected);
    DestroyWindow(runtime::NativeHandle(*window));
    bool quit = false;
    PumpUntil([&] { return quit; }, 1000, &quit);
  }
}

TEST_F(WindowLoaderTest, EscapeClosesTheWindowAndEndsTheLoopWithTheExitRoutineOnce) {
  static int exitRuns = 0;
  exitRuns = 0;
  runtime::RegisterExitRoutine([] { ++exitRuns; });
  runtime::SetTabCurrentPage(Get("Tab"), 1);
  SetFocus(Hwnd("OnPage1"));
  PostMessageA(Hwnd("OnPage1"), WM_KEYDOWN, VK_ESCAPE, 0);
  // A guard ends a loop that would otherwise never end.
  UINT_PTR guard = SetTimer(nullptr, 0, 5000, QuitLoop);
  int code = runtime::RunProgram([] { return runtime::RunMessageLoop(); });
  KillTimer(nullptr, guard);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(IsWindow(hwnd_));
  EXPECT_EQ(runtime::FindLoadedWindow("TestWindow"), nullptr);
  runtime::RunExitRoutine();
  EXPECT_EQ(exitRuns, 1);
}

}  // namespace
