// The program's start-up in-process: MainWindow built from the stored
// definition in a temporary program directory, with its controls, menus,
// bindings, the version in the registry and the portrait.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ledger/Globals.h"
#include "ledger/Handlers.h"
#include "ledger/MainWindow.h"
#include "ledger/ProgramEntry.h"
#include "runtime/ColourPicker.h"
#include "runtime/ControlClasses.h"
#include "runtime/Conversions.h"
#include "runtime/FatalError.h"
#include "runtime/MessageBox.h"
#include "runtime/Program.h"
#include "runtime/ProgramDirectory.h"
#include "runtime/Registry.h"
#include "runtime/Resources.h"
#include "runtime/Settings.h"
#include "skin/engine/SkinWindowTable.h"
#include "support/SavedSettings.h"
#include "support/TestPictures.h"
#include "support/WindowTest.h"

namespace {

// SetUp and TearDown delete this key, so a test begins without a stored version unless it writes
// one itself before Start.
constexpr const char* kQuenlarkKey = "SYSTEM\\Quenlark";
constexpr const char* kVersionItem = "SYSTEM\\Quenlark\\";
constexpr int kWindowWidth = 790;
constexpr int kWindowHeight = 464;

struct FatalError : std::runtime_error {
  // Constructing a runtime_error from a null pointer is undefined, so a null text becomes an empty
  // one.
  explicit FatalError(const char* text) : std::runtime_error(text ? text : "") {}
};
// Throwing leaves the failing runtime call at once, and GoogleTest reports the exception as a
// failure of the current test. The first argument is dropped; only the text reaches the report.
[[noreturn]] void ThrowFatal(int, const char* text) { throw FatalError(text); }

// Kept outside the fixture because the recording handler is a plain function without access to it.
// SetUp empties the list, so counts do not carry over from one test to the next.
std::vector<runtime::EventArgs> commits;
void RecordCommit(const runtime::EventArgs& args) { commits.push_back(args); }

// Nothing listens on port 1 of the loopback address: the start-up finds no network.
constexpr const char* kUnreachablePage = "http://127.0.0.1:1/";

// SetUp replaces hooks and settings that belong to the whole process, and TearDown puts the hooks
// back. Start is left to each test, so that a test can first write a registry value or a file that
// the start-up should find. A test that does not call Start leaves window_ null, and TearDown then
// has no window to close.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFatal_ = runtime::SetFatalErrorHandler(ThrowFatal);
    // The lambda captures this fixture, so it has to be uninstalled before the fixture is
    // destroyed; TearDown does that. Each box is answered with OK, and its text is kept so that
    // tests can check that no box appeared.
    previousAnswerer_ = runtime::SetMessageBoxAnswerer([this](const runtime::MessageBoxRequest& box) {
      boxes_.push_back(box.text);
      return runtime::kAnswerOk;
    });
    runtime::OverrideProgramDirectory(directory_.Path());
    runtime::DeleteRegistryItem(kQuenlarkKey);
    runtime::SetSetting("ConnectivityPage", kUnreachablePage);
    commits.clear();
  }

  void TearDown() override {
    // The window may already have been destroyed during the test, so the handle is checked before
    // it is used.
    if (window_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    bool quit = false;
    // Pumps for at most 1000 ms until quit is set. A quit message left in the thread's queue could
    // otherwise end the message loop of a later test.
    if (window_) testsupport::PumpUntil([&] { return quit; }, 1000, &quit);
    // Runs after the window is gone, so that the window's handlers no longer need the globals that
    // are freed here.
    ledger::FreeAllGlobals();
    runtime::DeleteRegistryItem(kQuenlarkKey);
    runtime::OverrideProgramDirectory("");
    runtime::SetMessageBoxAnswerer(previousAnswerer_);
    runtime::SetFatalErrorHandler(previousFatal_);
  }

  // Start-up as ProgramEntry does it, without the message loop. The test's
  // own handlers come first, so they win over the ledger's of the same name.
  void Start(std::vector<runtime::HandlerEntry> handlers = {}) {
    runtime::StartRuntime();
    // The globals have to exist before LoadWindow, because loading runs the created event and with
    // it the ledger's handlers.
    ledger::InitAllGlobals();
    for (const auto& entry : ledger::AllHandlers()) handlers.push_back(entry);
    handlers_ = std::move(handlers);
    window_ = runtime::LoadWindow(ledger::kMainWindowName, handlers_);
    // A failed ASSERT returns only from Start, not from the calling test, which then goes on with
    // a null hwnd_.
    ASSERT_NE(window_, nullptr);
    hwnd_ = runtime::NativeHandle(*window_);
    // Handles the messages that loading left in the queue, so that tests look at a settled window.
    testsupport::PumpPending();
  }

  HWND Hwnd(const char* name) { return runtime::NativeHandle(ledger::MainControl(name)); }

  testsupport::TemporaryDirectory directory_;
  testsupport::SavedSettings savedPage_{{"ConnectivityPage"}};
  std::vector<runtime::HandlerEntry> handlers_;
  std::vector<std::string> boxes_;
  runtime::Window* window_ = nullptr;
  HWND hwnd_ = nullptr;
  runtime::FatalErrorHandler previousFatal_ = nullptr;
  runtime::MessageBoxAnswerer previousAnswerer_;
};

TEST_F(MainWindowTest, IsABorderlessCentredPopupWithTheVersionInItsCaption) {
  Start();
  RECT rect;
  GetWindowRect(hwnd_, &rect);
  EXPECT_EQ(rect.right - rect.left, kWindowWidth);
  EXPECT_EQ(rect.bottom - rect.top, kWindowHeight);
  // The centre is computed from the full screen, not the work area: on a 1920 by 1080 screen the
  // window belongs at (565, 308).
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2);
  LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  // One set bit of the four is enough to fail. WS_CAPTION consists of WS_BORDER and WS_DLGFRAME,
  // so this rules out a title bar too, although the window still has a caption text.
  EXPECT_FALSE(style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_MAXIMIZEBOX));
  EXPECT_TRUE(GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_TRUE(GetClassLongA(hwnd_, GCL_STYLE) & CS_DBLCLKS);
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  EXPECT_NE(SendMessageA(hwnd_, WM_GETICON, ICON_BIG, 0), 0);

  // First run: "3.0" is written and shown.
  EXPECT_EQ(testsupport::TextOf(hwnd_), "    Quenlark  3.0");
  std::string version;
  ASSERT_TRUE(runtime::ReadRegistryText(kVersionItem, version));
  EXPECT_EQ(version, "3.0");

  // Today's date and "| " in the date label; the home page shows, the entry group does not.
  EXPECT_EQ(testsupport::TextOf(Hwnd("标签1")), runtime::DateTimeToText(runtime::Today()) + "| ");
  EXPECT_EQ(runtime::TabCurrentPage(ledger::MainControl("选择夹1")), 0);
  EXPECT_FALSE(IsWindowVisible(Hwnd("分组框1")));
  EXPECT_TRUE(boxes_.empty());
}

// The value is written before Start, so the start-up finds a version and must neither replace it
// with "3.0" nor show that in the caption.
TEST_F(MainWindowTest, AStoredVersionIsKeptAndShown) {
  ASSERT_TRUE(runtime::WriteRegistryText(kVersionItem, "2.5"));
  Start();
  EXPECT_EQ(testsupport::TextOf(hwnd_), "    Quenlark  2.5");
  std::string version;
  ASSERT_TRUE(runtime::ReadRegistryText(kVersionItem, version));
  EXPECT_EQ(version, "2.5");
}

struct ExpectedControl {
  const char* name;
  const char* className;
  const char* parent;  // nullptr: the window
  int page;            // page of 选择夹1, -1 none
  RECT rect;           // x, y, width, height
  const char* text;    // nullptr: not compared
  bool hidden;
};

const char kHeader[] = "______________________Quenlark-|-打印文件______________________";
const char kFooter[] = "______________________Quenlark作者：Talvo______________________";

// Positions count from the parent's client area, or from the tab's display area where a page is
// given. The texts are those present after the whole start-up, so a change to what start-up writes
// into a control has to be repeated here. The order of the rows does not matter, since controls
// and parents are looked up by name.
const ExpectedControl kControls[] = {
    {"图片框1", runtime::kPictureBoxClass, nullptr, -1, {40, 31, 747, 80}, "", false},
    {"选择夹1", "SysTabControl32", nullptr, -1, {168, 112, 611, 336}, "", false},
    {"图片框2", runtime::kPictureBoxClass, nullptr, -1, {8, 112, 155, 190}, "", false},
    {"标签1", runtime::kLabelClass, nullptr, -1, {14, 303, 84, 24}, nullptr, false},
    {"标签2", runtime::kLabelClass, nullptr, -1, {107, 303, 58, 24}, "", false},
    // Start-up found no network (SetUp points the check at a refusing port).
    {"标签版本", runtime::kLabelClass, nullptr, -1, {24, 324, 139, 28}, "网络未连接，获取失败", false},
    {"标签公告", runtime::kLabelClass, nullptr, -1, {9, 351, 153, 91}, "网络未连接，获取失败", false},
    {"颜色选择器1", runtime::kColourPickerClass, nullptr, -1, {704, 17, 81, 16}, nullptr, true},
    {"分组框1", "Button", nullptr, -1, {176, 360, 592, 72}, "", true},
    {"组合框1", "ComboBox", "分组框1", -1, {24, 15, 104, 20}, "增加收入", false},
    {"组合框2", "ComboBox", "分组框1", -1, {160, 15, 104, 20}, "工资收入", false},
    {"编辑框金额", "Edit", "分组框1", -1, {280, 15, 55, 20}, "输入金额", false},
    {"编辑框备注", "Edit", "分组框1", -1, {344, 15, 238, 20}, "此处输入备注，如：购买了XXX、借了XXX5元", false},
    {"标签操作提示", runtime::kLabelClass, "分组框1", -1, {16, 39, 415, 21}, "Talvo提醒您:支出列表被刷新了！", false},  // start-up ends with the expense refresh
    {"按钮2", "Button", "分组框1", -1, {456, 40, 112, 24}, "决定了，就这样", false},
    {"标签字体1", runtime::kLabelClass, "选择夹1", 0, {40, 16, 248, 56}, "Quenlark", false},
    {"标签字体2", runtime::kLabelClass, "选择夹1", 0, {304, 32, 88, 32}, "V3.0", false},
    {"标签字体3", runtime::kLabelClass, "选择夹1", 0, {270, 64, 306, 16}, "_______________________________Talvo", false},
    {"标签首页", runtime::kLabelClass, "选择夹1", 0, {16, 80, 568, 240}, nullptr, false},
    {"超级列表收入", "SysListView32", "选择夹1", 1, {3, 3, 603, 245}, "", false},
    {"超级列表支出", "SysListView32", "选择夹1", 2, {3, 3, 603, 245}, "", false},
    {"单选框1", "Button", "选择夹1", 3, {79, 56, 88, 32}, "打印收入", false},
    {"单选框2", "Button", "选择夹1", 3, {239, 56, 88, 32}, "打印支出", false},
    {"单选框3", "Button", "选择夹1", 3, {399, 56, 88, 32}, "打印全部", false},
    {"编辑框页眉", "Edit", "选择夹1", 3, {80, 88, 384, 24}, kHeader, false},
    {"编辑框页尾", "Edit", "选择夹1", 3, {80, 231, 384, 24}, kFooter, false},
    {"选择框1", "Button", "选择夹1", 3, {249, 260, 160, 24}, "打印时加入当前系统时间", false},
    {"按钮1", "Button", "选择夹1", 3, {424, 264, 144, 32}, "开始打印", false},
    {"编辑框统计", "Edit", "选择夹1", 4, {8, 8, 592, 296}, "", false},
    {"编辑框建议", "Edit", "选择夹1", 5, {32, 24, 552, 176}, "", false},
    {"标签提示", runtime::kLabelClass, "选择夹1", 5, {48, 208, 248, 22}, "请留下您的联系方式（可以是任意邮箱或QQ）", false},
    {"编辑框联系方式", "Edit", "选择夹1", 5, {64, 232, 264, 24}, "", false},
    {"按钮提交", "Button", "选择夹1", 5, {384, 230, 143, 26}, "提交", false},
    {"选择框匿名", "Button", "选择夹1", 5, {480, 264, 104, 24}, "我想匿名提交", false},
};

TEST_F(MainWindowTest, EveryControlHasItsClassParentRectangleTextAndVisibility) {
  Start();
  RECT page;
  GetClientRect(Hwnd("选择夹1"), &page);
  // With FALSE the tab control turns its client rectangle into the display area below the tabs.
  // The area's left and top depend on font and theme, so they are measured here and not written
  // into the table.
  SendMessageA(Hwnd("选择夹1"), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  for (const auto& c : kControls) {
    SCOPED_TRACE(c.name);
    HWND hwnd = Hwnd(c.name);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_STRCASEEQ(testsupport::ClassOf(hwnd).c_str(), c.className);
    // Controls on a page are direct children of the tab control, so page membership does not show
    // in the parent and is checked through visibility below.
    EXPECT_EQ(GetParent(hwnd), c.parent ? Hwnd(c.parent) : hwnd_);
    RECT r = testsupport::RectInParent(hwnd);
    // If the display area began at (4, 24), 标签字体1 with its stored (40, 16) would be expected at
    // (44, 40). Width and height are not shifted.
    int dx = c.page >= 0 ? page.left : 0, dy = c.page >= 0 ? page.top : 0;
    EXPECT_EQ(r.left, c.rect.left + dx);
    EXPECT_EQ(r.top, c.rect.top + dy);
    EXPECT_EQ(r.right - r.left, c.rect.right);
    EXPECT_EQ(r.bottom - r.top, c.rect.bottom);
    if (c.text) EXPECT_EQ(runtime::GetText(ledger::MainControl(c.name)), c.text);
    // Covers controls outside the tab (-1) and those on page 0, which is selected at start.
    bool shown = !c.hidden && c.page <= 0;
    EXPECT_EQ(runtime::IsVisible(ledger::MainControl(c.name)), !c.hidden);
    // IsWindowVisible also needs visible ancestors, while the runtime's IsVisible is expected to
    // give the control's own setting. 编辑框金额 is not hidden, so IsVisible is true, but its group is
    // hidden and the native result must be false. 超级列表收入 on page 1 gives the same pair because
    // another page is selected.
    EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, shown && !(c.parent && std::string(c.parent) == "分组框1"));
  }
  const std::string home = runtime::GetText(ledger::MainControl("标签首页"));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: 23
  // spaces and then the greeting.
  EXPECT_EQ(home.rfind(std::string(23, ' ') + "欢迎使用Quenlark", 0), 0u);
  EXPECT_NE(home.find("O(∩_∩)O~\r\n\r\n  头像不喜欢？"), std::string::npos);
  const std::string signature = "—Talvo笔记";
  EXPECT_EQ(home.substr(home.size() - signature.size()), signature);

  // Radio and check states, styles the skins rely on, timers and non-visual entries.
  EXPECT_TRUE(runtime::IsChecked(ledger::MainControl("单选框1")));
  EXPECT_FALSE(runtime::IsChecked(ledger::MainControl("单选框2")));
  EXPECT_TRUE(runtime::IsChecked(ledger::MainControl("选择框1")));
  EXPECT_FALSE(runtime::IsChecked(ledger::MainControl("选择框匿名")));
  for (const char* edit : {"编辑框金额", "编辑框备注", "编辑框页眉", "编辑框页尾", "编辑框统计", "编辑框建议", "编辑框联系方式"})
    EXPECT_TRUE(GetWindowLongA(Hwnd(edit), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << edit;
  EXPECT_TRUE(GetWindowLongA(Hwnd("编辑框统计"), GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongA(Hwnd("编辑框建议"), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
  EXPECT_TRUE(GetWindowLongA(Hwnd("编辑框建议"), GWL_STYLE) & ES_MULTILINE);
  // The combo type is a number in the two lowest style bits: 1 simple, 2 drop-down, 3 drop-down
  // list. Testing for a single bit would accept the wrong types.
  EXPECT_EQ(GetWindowLongA(Hwnd("组合框1"), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  EXPECT_EQ(SendMessageA(Hwnd("选择夹1"), TCM_GETITEMCOUNT, 0, 0), 6);
  EXPECT_EQ(SendMessageA(Hwnd("标签字体1"), runtime::kLabelGetTextColour, 0, 0), 0xC0C0C0);
  EXPECT_EQ(SendMessageA(Hwnd("标签字体2"), runtime::kLabelGetTextColour, 0, 0), 0x808080);
  EXPECT_EQ(runtime::TimerInterval(ledger::MainControl("时钟1")), 1000u);
  EXPECT_EQ(runtime::TimerInterval(ledger::MainControl("时钟2")), 10000u);
  // These entries can be looked up by name like the other controls but have no native window, so
  // code that uses handles must expect null for them.
  for (const char* entry : {"时钟1", "时钟2", "通用对话框1", "打印机1"})
    EXPECT_EQ(runtime::NativeHandle(ledger::MainControl(entry)), nullptr) << entry;
}

TEST_F(MainWindowTest, ListViewsHaveTheirFourColumns) {
  Start();
  const struct {
    const char* list;
    const char* titles[4];
  } lists[] = {
      {"超级列表收入", {"收入日期", "方式", "金额", "备注"}},
      {"超级列表支出", {"支出日期", "方式", "金额", "备注"}},
  };
  const int widths[4] = {130, 100, 100, 260};
  for (const auto& l : lists) {
    HWND list = Hwnd(l.list);
    LONG style = GetWindowLongA(list, GWL_STYLE);
    // The view type is a number, not a flag: LVS_REPORT is 1 and LVS_LIST is 3, so without the
    // mask a list view in list mode would pass as well.
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT) << l.list;
    EXPECT_TRUE(style & LVS_SORTDESCENDING) << l.list;
    EXPECT_FALSE(style & LVS_SORTASCENDING) << l.list;
    EXPECT_TRUE(style & WS_CLIPCHILDREN) << l.list;
    EXPECT_TRUE(GetWindowLongA(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << l.list;
    // A report list keeps its columns in a child header control, whose item count is the number of
    // columns.
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 4) << l.list;
    for (int column = 0; column < 4; ++column) {
      char title[64] = "";
      LVCOLUMNA info{};
      // The mask makes the list view fill in just the title and the width. It copies the title
      // into the local buffer, whose size has to be passed along in cchTextMax.
      info.mask = LVCF_TEXT | LVCF_WIDTH;
      info.pszText = title;
      info.cchTextMax = sizeof title;
      ASSERT_TRUE(SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&info)));
      EXPECT_STREQ(title, l.titles[column]) << l.list << " column " << column;
      EXPECT_EQ(info.cx, widths[column]) << l.list << " column " << column;
    }
    // The temporary program directory holds no ledger data, so the refresh during start-up must
    // leave both lists without rows.
    EXPECT_EQ(runtime::ListRowCount(ledger::MainControl(l.list)), 0);
  }
}

TEST_F(MainWindowTest, CombosHoldTheirItemsWithTheFirstSelected) {
  Start();
  const struct {
    const char* combo;
    std::vector<std::string> items;
  } combos[] = {
      {"组合框1", {"增加收入", "增加支出"}},
      {"组合框2", {"工资收入", "意外来源", "收回欠款", "其他"}},
  };
  for (const auto& c : combos) {
    runtime::Control& combo = ledger::MainControl(c.combo);
    // Stops the test on a wrong count, so that the loop below does not ask for items that the
    // combo lacks. The counts are 2 and 4.
    ASSERT_EQ(runtime::ComboItemCount(combo), static_cast<int>(c.items.size())) << c.combo;
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(runtime::ComboItemText(combo, static_cast<int>(i)), c.items[i]);
    EXPECT_EQ(runtime::ComboSelection(combo), 0) << c.combo;
  }
}

TEST_F(MainWindowTest, BothHiddenMenusHoldTheirEntriesInOrder) {
  Start();
  const struct {
    const char* menu;
    std::vector<const char*> entries;  // nullptr: a separator
  } menus[] = {
      {"右键菜单", {"_____刷新账单", "|复制账单", "|删除账单", "打印账单|", "统计收支|", nullptr, "初始化数据", "初始化界面"}},
      {"操作", {"更换皮肤(纯)", "更换头像", nullptr, "提交建议", "关于"}},
  };
  // The menus are not attached to the window, so they are fetched by name through the runtime and
  // not through GetMenu.
  EXPECT_EQ(GetMenu(hwnd_), nullptr) << "no menu bar";
  for (const auto& m : menus) {
    HMENU menu = runtime::NativeMenu(*window_, m.menu);
    ASSERT_NE(menu, nullptr) << m.menu;
    // Separators count as items: the first menu has 7 entries and 1 separator, so 8 is expected,
    // and the second 4 and 1, so 5.
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(m.entries.size())) << m.menu;
    for (size_t i = 0; i < m.entries.size(); ++i) {
      UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      // A separator has no text to compare, and its null entry must not reach the string
      // comparison.
      if (!m.entries[i]) {
        EXPECT_TRUE(state & MF_SEPARATOR) << m.menu << " " << i;
        continue;
      }
      char text[64] = "";
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      EXPECT_STREQ(text, m.entries[i]) << m.menu << " " << i;
      EXPECT_FALSE(state & (MF_GRAYED | MF_DISABLED)) << m.menu << " " << i;
    }
  }
}

TEST_F(MainWindowTest, AClickReachesTheHandlerBoundInTheDefinition) {
  // RecordCommit is listed under the same name as the ledger's own handler and stands before it in
  // the table, so the click is recorded and no entry is committed to a ledger.
  Start({{"CommitEntry", RecordCommit}});
  // The button lies in the group that is hidden at start, so the group is shown to click it in the
  // state in which a user could.
  runtime::SetVisible(ledger::MainControl("分组框1"), true);
  // Sent, not posted: the button handles the click before the call returns, so the record can be
  // checked without pumping messages.
  SendMessageA(Hwnd("按钮2"), BM_CLICK, 0, 0);
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits[0].window, window_);
  EXPECT_EQ(commits[0].control, &ledger::MainControl("按钮2"));
  EXPECT_EQ(commits[0].eventNumber, 0);
  // A null control stands for the window itself, so event 0 here is the window's, not the button's
  // event 0 checked above.
  EXPECT_TRUE(runtime::IsEventBound(*window_, nullptr, 0)) << "created event";
}

struct PortraitCase {
  const char* what;
  std::string bytes;
  bool shown;
};

// Each case needs a start-up of its own, because the portrait file must be in place before the
// window loads. The loop therefore runs the fixture's TearDown and SetUp itself between cases,
// while the directory stays and tx.jpg is overwritten each time. The invalid cases must leave the
// stored placeholder in the control without a message box.
TEST_F(MainWindowTest, APortraitBesideTheProgramShowsAndABrokenOneLeavesThePlaceholder) {
  std::string placeholder;
  ASSERT_TRUE(runtime::LoadResourceBytes("Portrait", placeholder));
  const PortraitCase cases[] = {
      {"a JPEG", testsupport::kRedJpeg, true},
      {"a truncated JPEG", testsupport::kRedJpeg.substr(0, testsupport::kRedJpeg.size() / 2), false},
      {"not a JPEG", "GIF89a not a jpeg at all", false},
      {"an empty file", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    directory_.Write("tx.jpg", c.bytes);
    Start();
    const std::string& shown = runtime::GetPicture(ledger::MainControl("图片框2"));
    EXPECT_EQ(shown, c.shown ? c.bytes : placeholder);
    auto capture = testsupport::CaptureClient(Hwnd("图片框2"));
    // Checks what was really drawn, as matching bytes alone would not prove that the picture was
    // decoded. The limits leave room for the colour shifts of JPEG compression.
    unsigned pixel = capture.At(5, 5);
    if (c.shown) {
      EXPECT_GT(testsupport::Red(pixel), 200);
      EXPECT_LT(testsupport::Green(pixel), 60);
    } else {
      // White has equal red and blue, so an unpainted white box fails both of these checks.
      EXPECT_LT(testsupport::Red(pixel), 240);
      EXPECT_GT(testsupport::Blue(pixel), testsupport::Red(pixel)) << "the bluish placeholder";
    }
    EXPECT_TRUE(boxes_.empty());
    TearDown();
    // TearDown leaves the pointer set. Clearing it keeps the framework's own TearDown, after the
    // last case, from treating the closed window as still open.
    window_ = nullptr;
    SetUp();
  }
}

// A thread timer that presses Esc in the window once it is up.
void CALLBACK PressEscape(HWND, UINT, UINT_PTR timer, DWORD) {
  runtime::Window* window = runtime::FindLoadedWindow(ledger::kMainWindowName);
  // The timer keeps running until the window has been loaded, so the next tick, about 20 ms later,
  // tries again.
  if (!window) return;
  // Stopped before posting, so that Esc is pressed only once.
  KillTimer(nullptr, timer);
  HWND amount = runtime::NativeHandle(runtime::GetControl(*window, "超级列表收入"));
  // Posted to a child control, so the key passes through the program's message loop as a real one
  // would; a sent message would bypass the loop. It also shows that Esc works when the key goes to
  // a control and not to the window.
  PostMessageA(amount, WM_KEYDOWN, VK_ESCAPE, 0);
}

// Ends a message loop that Esc failed to end. The exit code 99 then fails the comparison with 0,
// so the test does not hang.
void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); }

TEST_F(MainWindowTest, EscapeEndsTheProgramAndFreesTheGlobalsOnce) {
  // Timers without a window belong to the thread and are called from its message loop, so they can
  // be set before the program starts and fire once its loop runs.
  UINT_PTR press = SetTimer(nullptr, 0, 20, PressEscape);
  UINT_PTR guard = SetTimer(nullptr, 0, 8000, GiveUp);
  // Runs the real entry with its own message loop in place of Start, so window_ stays null and
  // TearDown has no window to destroy.
  int code = runtime::RunProgram(ledger::ProgramEntry);
  // Does no harm if PressEscape has already stopped the timer, and stops it if the window did not
  // appear.
  KillTimer(nullptr, press);
  KillTimer(nullptr, guard);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(runtime::FindLoadedWindow(ledger::kMainWindowName), nullptr);
  EXPECT_EQ(ledger::TheSkinEngine, nullptr);
  EXPECT_EQ(ledger::TheTranslucentPanel, nullptr);
  EXPECT_EQ(ledger::TheIconNavBar, nullptr);
  EXPECT_TRUE(ledger::IncomeRowBuffer.empty());
  EXPECT_EQ(ledger::IncomeFields[0], nullptr);
  EXPECT_TRUE(skin::SkinWindowTable.empty());
  // The exit routine was consumed: running it again changes nothing.
  ledger::InitLedgerGlobals();
  runtime::RunExitRoutine();
  // If the exit routine were still registered, the call above would have freed the engine just
  // created and left this pointer null. TearDown frees it afterwards.
  EXPECT_NE(ledger::TheSkinEngine, nullptr);
}

// Needs neither window nor fixture: it creates the globals, checks their starting values and frees
// them again itself.
TEST(LedgerGlobals, StartAsThePartsOfTheDataModelSay) {
  ledger::InitAllGlobals();
  EXPECT_EQ(ledger::IncomeRowBuffer, std::vector<std::string>(4));
  EXPECT_EQ(ledger::ExpenseRowBuffer, std::vector<std::string>(4));
  EXPECT_NE(ledger::TheSkinEngine, nullptr);
  EXPECT_NE(ledger::TheTranslucentPanel, nullptr);
  EXPECT_NE(ledger::TheIconNavBar, nullptr);
  for (const auto* fields : {&ledger::ExpenseFields, &ledger::IncomeFields}) {
    for (const auto& field : *fields) {
      // Stops before a null field would be dereferenced in the checks that follow.
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->name, "");
      EXPECT_EQ(field->type, 0);
      EXPECT_EQ(field->width, 20);
    }
  }
  EXPECT_TRUE(skin::SkinWindowTable.empty());
  // Both start out empty, so they are filled first; otherwise the checks after FreeAllGlobals
  // would pass even if it did not touch them.
  skin::SkinWindowTable.push_back(std::make_unique<skin::SkinWindowRecord>());
  skin::BackgroundImage = std::string("jpeg");
  ledger::FreeAllGlobals();
  EXPECT_TRUE(skin::SkinWindowTable.empty());
  EXPECT_FALSE(skin::BackgroundImage.has_value());
  EXPECT_EQ(ledger::TheSkinEngine, nullptr);
  EXPECT_EQ(ledger::ExpenseFields[3], nullptr);
}

}  // namespace
