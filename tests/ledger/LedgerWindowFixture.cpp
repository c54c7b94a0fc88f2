/*
 * Runs the ledger's main window inside a test and drives it through its controls, menus and lists.
 * SetUp prepares the runtime, globals and the hooks for fatal errors and message boxes, Start
 * loads the window, and TearDown undoes it all. The helpers that touch the window go through
 * window_, so they need a successful Start and no Stop since. Message boxes are answered from
 * answer_ and recorded in boxes_ for the test to inspect.
 */
#include "LedgerWindowFixture.h"

#include <windows.h>

#include <stdexcept>

#include "db/DatabaseRegistry.h"
#include "ledger/Globals.h"
#include "ledger/Handlers.h"
#include "ledger/MainWindow.h"
#include "runtime/Files.h"
#include "runtime/Program.h"
#include "runtime/ProgramDirectory.h"

namespace ledger_test {
namespace {

constexpr char kKindCombo[] = "组合框1";
constexpr char kTab[] = "选择夹1";
const char* const kPopUpMenus[] = {"右键菜单", "操作"};
constexpr unsigned kQuitTimeoutMs = 1000;

struct FatalRuntimeError : std::runtime_error {
    // Constructing std::runtime_error from a null pointer is undefined, so null becomes an empty
    // text.
    explicit FatalRuntimeError(const char* text) : std::runtime_error(text ? text : "") {}
};
[[noreturn]] void ThrowFatal(int, const char* text) { throw FatalRuntimeError(text); }

}  // namespace

void LedgerWindowFixture::SetUp() {
    runtime::StartRuntime();
    ledger::InitAllGlobals();
    previousFatal_ = runtime::SetFatalErrorHandler(ThrowFatal);
    runtime::OverrideProgramDirectory(Directory());
    // The lambda reads answer_ when a box appears, so a test can change the answer between two
    // actions. It holds this, so TearDown must replace it before the fixture is destroyed.
    previousAnswerer_ = runtime::SetMessageBoxAnswerer([this](const runtime::MessageBoxRequest& request) {
        boxes_.push_back(request);
        return answer_;
    });
}

void LedgerWindowFixture::TearDown() {
    // Every handler opens the ledger file it needs and closes it again.
    EXPECT_EQ(db::DatabaseRegistry::Instance().Count(), 0u) << "a ledger file was left open";
    // The window goes first, while the globals, the program directory and the hooks its handlers
    // may use are still in place.
    Stop();
    runtime::SetMessageBoxAnswerer(previousAnswerer_);
    runtime::OverrideProgramDirectory("");
    ledger::FreeAllGlobals();
    runtime::SetFatalErrorHandler(previousFatal_);
}

// Resets the answer to OK before loading, so boxes raised during loading get OK; a test wanting
// another answer must set it after this call. A failed load ends only this function, not the
// calling test.
void LedgerWindowFixture::Start() {
    boxes_.clear();
    answer_ = runtime::kAnswerOk;
    window_ = runtime::LoadWindow(ledger::kMainWindowName, ledger::AllHandlers());
    ASSERT_NE(window_, nullptr);
    testsupport::PumpPending();
}

void LedgerWindowFixture::Stop() {
    // Lets a test stop the window itself, as TearDown calls this again.
    if (!window_) return;
    DestroyWindow(runtime::NativeHandle(*window_));
    window_ = nullptr;
    // The last window's end posts a quit request; it must not reach the next test.
    bool quit = false;
    // Returns as soon as the quit request is seen, or after kQuitTimeoutMs without one.
    testsupport::PumpUntil([&] { return quit; }, kQuitTimeoutMs, &quit);
}

std::string LedgerWindowFixture::FileBytes(const std::string& path) {
    std::string bytes;
    runtime::ReadWholeFile(path, bytes);
    return bytes;
}

runtime::Window& LedgerWindowFixture::Window() { return *window_; }
runtime::Control& LedgerWindowFixture::Control(const char* name) { return runtime::GetControl(*window_, name); }
std::string LedgerWindowFixture::Text(const char* name) { return runtime::GetText(Control(name)); }
void LedgerWindowFixture::SetText(const char* name, const std::string& text) { runtime::SetText(Control(name), text); }
int LedgerWindowFixture::Page() { return runtime::TabCurrentPage(Control(kTab)); }
void LedgerWindowFixture::ShowPage(int page) { runtime::SetTabCurrentPage(Control(kTab), page); }
void LedgerWindowFixture::SelectKind(int index) { runtime::SetComboSelection(Control(kKindCombo), index); }

void LedgerWindowFixture::Click(const char* name) {
    ASSERT_TRUE(runtime::FireEvent(*window_, &Control(name), runtime::kOwnEvent)) << name;
}

// Looks through the pop-up menus in the order of kPopUpMenus and picks the first entry whose text
// matches exactly, byte for byte. A menu without a native handle is skipped, and a text found
// nowhere fails the test.
void LedgerWindowFixture::ClickMenuEntry(const char* text) {
    for (const char* menuName : kPopUpMenus) {
        HMENU menu = runtime::NativeMenu(*window_, menuName);
        for (int item = 0; menu && item < GetMenuItemCount(menu); ++item) {
            char entry[128] = {};
            GetMenuStringA(menu, item, entry, sizeof entry, MF_BYPOSITION);
            if (std::string(entry) != text) continue;
            // What choosing the entry from the pop-up menu sends.
            SendMessageA(runtime::NativeHandle(*window_), WM_COMMAND, MAKEWPARAM(GetMenuItemID(menu, item), 0), 0);
            return;
        }
    }
    ADD_FAILURE() << "no menu entry " << text;
}

int LedgerWindowFixture::RowCount(const char* list) { return runtime::ListRowCount(Control(list)); }
std::string LedgerWindowFixture::Cell(const char* list, int row, int column) {
    return runtime::ListCellText(Control(list), row, column);
}
void LedgerWindowFixture::Select(const char* list, int row) { runtime::SetListSelection(Control(list), row); }

// Gives the first matching row from the top, counted from 0, so duplicates further down are not
// found; -1 means no match.
int LedgerWindowFixture::FindRow(const char* list, int column, const std::string& text) {
    for (int row = 0; row < RowCount(list); ++row)
        if (Cell(list, row, column) == text) return row;
    return -1;
}

}  // namespace ledger_test
