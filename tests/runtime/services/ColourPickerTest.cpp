// The colour picker as a real window under the display: what the user
// picks with mouse or keyboard is what the parent is told and what shows.
#include "runtime/ColourPicker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kPickerId = 101;
constexpr int kEditId = 102;
constexpr int kPickerWidth = 160;  // 8 columns of 20 pixels
constexpr int kPickerHeight = 100;  // 5 rows of 20 pixels
constexpr int kCell = 20;
constexpr const char* kParentClass = "QuenlarkPickerTestParent";

// One WM_COMMAND from the picker, together with the colour the picker reported at that very
// moment.
struct Notification {
  WORD id;
  WORD code;
  HWND from;
  COLORREF colourThen;
};
// These are globals because window procedures are plain callbacks without access to the fixture.
// SetUp resets them for each test.
std::vector<Notification> notifications;
int killFocusSeen = 0;
WNDPROC pickerProc = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kPickerId) {
    HWND from = reinterpret_cast<HWND>(lParam);
    // The colour is asked for inside the handler, so a picker that notified before storing its new
    // colour would be caught. WM_COMMAND carries the control id in the low word, the code in the
    // high word and the window in lParam.
    notifications.push_back({LOWORD(wParam), HIWORD(wParam), from, runtime::GetColourPickerColour(from)});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Watches the picker as an event layer would, by subclassing it.
LRESULT CALLBACK WatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KILLFOCUS) ++killFocusSeen;
  // The message must go on to the picker's original procedure, or the control would stop working
  // while it is watched.
  return CallWindowProcA(pickerProc, window, message, wParam, lParam);
}

class ColourPickerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime::RegisterColourPickerClass());
    ASSERT_TRUE(runtime::RegisterColourPickerClass()) << "a second registration must be harmless";
    WNDCLASSA parentClass{};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hInstance = GetModuleHandleA(nullptr);
    parentClass.lpszClassName = kParentClass;
    RegisterClassA(&parentClass);
    parent_ = CreateWindowA(kParentClass, "picker test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                            nullptr, parentClass.hInstance, nullptr);
    ASSERT_NE(parent_, nullptr);
    picker_ = CreateWindowA(runtime::kColourPickerClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, kPickerWidth,
                            kPickerHeight, parent_, reinterpret_cast<HMENU>(kPickerId), parentClass.hInstance, nullptr);
    ASSERT_NE(picker_, nullptr);
    edit_ = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 150, 100, 24, parent_,
                          reinterpret_cast<HMENU>(kEditId), parentClass.hInstance, nullptr);
    // Subclassing returns the previous procedure, which WatchProc needs for every message it
    // forwards. No message is dispatched between the two steps, so pickerProc is set before its
    // first use.
    pickerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(picker_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchProc)));
    ShowWindow(parent_, SW_SHOW);
    SetForegroundWindow(parent_);
    UpdateWindow(parent_);
    // Showing and activating the window causes focus changes and painting. They are drained first
    // and the records cleared afterwards, so each test starts from zero.
    Pump();
    notifications.clear();
    killFocusSeen = 0;
  }
  void TearDown() override {
    // Destroying the parent destroys the picker and the edit box with it. The check covers a SetUp
    // that stopped before creating the window.
    if (parent_) DestroyWindow(parent_);
  }
  static void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  // The colour the picker shows at a point of its client area.
  COLORREF PixelAt(int x, int y) {
    // Forces the paint to happen now, because GetPixel reads what is already drawn.
    RedrawWindow(picker_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(picker_);
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(picker_, dc);
    return pixel;
  }
  // The messages are sent, not posted, so the picker has handled the click when SendMessageA
  // returns. Pump then delivers whatever the click caused to be posted.
  void Click(int x, int y) {
    SendMessageA(picker_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(picker_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
  }
  void Key(WPARAM key) {
    SendMessageA(picker_, WM_KEYDOWN, key, 1);
    SendMessageA(picker_, WM_KEYUP, key, 1);
    Pump();
  }
  HWND parent_ = nullptr;
  HWND picker_ = nullptr;
  HWND edit_ = nullptr;
};

TEST_F(ColourPickerTest, AClickChoosesTheShownColourAndTellsTheParent) {
  struct Case {
    int column, row;
  } cases[] = {{2, 0}, {0, 4}, {7, 3}};
  for (const Case& c : cases) {
    notifications.clear();
    // Aims at the middle of the cell: column 7, row 3 gives x = 150 and y = 70.
    int x = c.column * kCell + kCell / 2;
    int y = c.row * kCell + kCell / 2;
    // The colour is read before the click, so the choice is compared with what the user saw when
    // pressing.
    COLORREF shown = PixelAt(x, y);
    Click(x, y);
    ASSERT_EQ(notifications.size(), 1u) << "cell " << c.column << "," << c.row;
    EXPECT_EQ(notifications[0].code, runtime::kColourChosenNotification);
    EXPECT_EQ(notifications[0].from, picker_);
    EXPECT_EQ(notifications[0].colourThen, shown) << "the parent must see the new colour when told";
    EXPECT_EQ(runtime::GetColourPickerColour(picker_), shown);
    EXPECT_EQ(GetFocus(), picker_) << "picking keeps the focus on the picker";
  }
  EXPECT_EQ(killFocusSeen, 0);
}

TEST_F(ColourPickerTest, TheKeyboardMovesAndChooses) {
  SetFocus(picker_);
  // Choosing the colour of the first cell also puts the keyboard position there, which the moves
  // below count from.
  runtime::SetColourPickerColour(picker_, RGB(0, 0, 0));  // the first cell
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Key(VK_DOWN);
  EXPECT_TRUE(notifications.empty()) << "moving is not choosing";
  Key(VK_RETURN);
  ASSERT_EQ(notifications.size(), 1u);
  // Two steps right and one down lead to column 2, row 1, whose middle is at (50, 30).
  EXPECT_EQ(notifications[0].colourThen, PixelAt(2 * kCell + kCell / 2, kCell + kCell / 2));
  Key(VK_END);
  Key(VK_SPACE);
  ASSERT_EQ(notifications.size(), 2u);
  // End goes to the last cell of the whole grid, with its middle at (150, 90), not just to the end
  // of the current row.
  EXPECT_EQ(notifications[1].colourThen, PixelAt(kPickerWidth - kCell / 2, kPickerHeight - kCell / 2));
  Key(VK_HOME);
  Key(VK_LEFT);  // stays in the first cell
  Key(VK_RETURN);
  ASSERT_EQ(notifications.size(), 3u);
  EXPECT_EQ(notifications[2].colourThen, RGB(0, 0, 0));
}

TEST_F(ColourPickerTest, FocusLostOnlyWhenTheUserLeaves) {
  SetFocus(picker_);
  Click(kCell / 2, kCell / 2);
  EXPECT_EQ(killFocusSeen, 0);
  // SetFocus delivers WM_KILLFOCUS to the picker before it returns, so exactly one loss is
  // expected.
  SetFocus(edit_);
  Pump();
  EXPECT_EQ(killFocusSeen, 1);
}

TEST_F(ColourPickerTest, SettingTheColourByMessageDoesNotNotify) {
  // The colour travels in wParam and must come back unchanged. Only a user's choice notifies the
  // parent, so code may set a colour without triggering its own handler.
  SendMessageA(picker_, runtime::kColourPickerSetColour, RGB(12, 34, 56), 0);
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(picker_, runtime::kColourPickerGetColour, 0, 0)), RGB(12, 34, 56));
  runtime::SetColourPickerColour(picker_, RGB(255, 0, 0));
  EXPECT_EQ(runtime::GetColourPickerColour(picker_), RGB(255, 0, 0));
  EXPECT_TRUE(notifications.empty());
}

TEST_F(ColourPickerTest, AClickOutsideTheSwatchesChoosesNothing) {
  // A picker with no room has no cells, so a click chooses nothing.
  SetWindowPos(picker_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  Click(5, 5);
  EXPECT_TRUE(notifications.empty());
}

}  // namespace
