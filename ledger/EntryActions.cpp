/*
 * Deletes or copies the row selected on the current list page and opens the pop-up menus. Nothing
 * here links a row to a record number: DeleteSelectedEntry passes a condition to db::FindRecord,
 * and the condition renders the candidate record as list text and compares it with the selected
 * row. The selection is therefore an input of the search and must stay put until it ends, and the
 * row leaves the view only once its record is deleted. Copying works from the list's cells alone
 * and opens no file.
 */
#include "ledger/EntryActions.h"

#include <optional>
#include <string>

#include "db/Database.h"
#include "ledger/ControlNames.h"
#include "ledger/Entries.h"
#include "ledger/Handlers.h"
#include "ledger/LedgerKind.h"
#include "ledger/MainWindow.h"
#include "runtime/Clipboard.h"
#include "runtime/Controls.h"
#include "runtime/Conversions.h"
#include "runtime/MessageBox.h"
#include "runtime/Window.h"

namespace ledger {
namespace {

constexpr const char* kNewsLabel = "标签公告";
constexpr const char* kListMenu = "右键菜单";
constexpr const char* kWindowMenu = "操作";

constexpr const char* kConfirmDeleteText =
    "你确定要删除这条账单信息吗？\r\n这个操作无法恢复，请谨慎选择！";
constexpr const char* kDeletedNotice = "Talvo提醒您:已删除掉信息";
constexpr const char* kCopiedNotice = "Talvo提醒您:已成功复制，请在需要粘贴处按CTRL+V进行粘贴";
constexpr const char* kNewsCopiedText = "已成功复制，请按CTRL+V粘贴";
constexpr const char* kNewsCopiedCaption = "复制成功";

runtime::Control& ListOf(LedgerKind kind) { return MainControl(InfoFor(kind).listName); }

// The kind whose list the current page shows; nothing on the other pages.
std::optional<LedgerKind> KindOnCurrentPage() {
    return KindOnPage(runtime::TabCurrentPage(MainControl(kTabControl)));
}

// Compares the record under evaluation with the selected row, column by
// column as the list shows a record.
bool IsSelectedRecord(LedgerKind kind) {
    runtime::Control& list = ListOf(kind);
    int row = runtime::ListSelection(list);
    // Without a selection no candidate matches, so the search finds nothing and nothing is
    // deleted.
    if (row < 0) return false;
    // The first differing column settles it. Two records whose four texts agree cannot be told
    // apart here.
    for (int column = 0; column < kListColumnCount; ++column)
        if (RecordColumnText(kind, column) != runtime::ListCellText(list, row, column)) return false;
    return true;
}

// Finds, deletes and packs away the record of the selected row; true when
// a record was deleted.
bool DeleteSelectedRecord(LedgerKind kind) {
    if (!db::OpenDatabase(LedgerFilePath(kind))) return false;
    // Positions explicitly, so the search does not depend on which record is current after the
    // open.
    db::GoToFirstRecord();
    bool deleted = false;
    // The conditions take no argument, so the kind is carried by the choice between two functions
    // instead of a parameter.
    if (db::FindRecord(kind == LedgerKind::Income ? IsSelectedIncomeRecord : IsSelectedExpenseRecord)) {
        deleted = db::DeleteRecords();
        // Packs only after a successful deletion. The return value reports the deletion, not the
        // outcome of packing.
        if (deleted) db::PackDatabase();
    }
    db::CloseDatabase();
    return deleted;
}

std::string JoinedRow(const runtime::Control& list, int row) {
    std::string text;
    for (int column = 0; column < kListColumnCount; ++column) {
        // The separator goes before every column but the first, so four columns get three
        // separators and none trails: a—b—c—d.
        if (column > 0) text += kColumnSeparator;
        text += runtime::ListCellText(list, row, column);
    }
    return text;
}

}  // namespace

void DeleteSelectedEntry() {
    // A selection in either list is enough to bring up the question, although only the current
    // page's list is acted on. If that list has none, its row is -1, IsSelectedRecord turns down
    // every record and the routine leaves at the failed deletion.
    if (runtime::ListSelection(ListOf(LedgerKind::Income)) < 0 &&
        runtime::ListSelection(ListOf(LedgerKind::Expense)) < 0)
        return;
    // Owned by the main window, which waits for the answer.
    if (runtime::ShowMessageBox(kConfirmDeleteText, "", MB_OKCANCEL | MB_ICONINFORMATION,
                                runtime::NativeHandle(TheMainWindow())) != runtime::kAnswerOk)
        return;
    std::optional<LedgerKind> kind = KindOnCurrentPage();
    if (!kind) return;
    // The row is read before the list changes: the condition compares with it.
    runtime::Control& list = ListOf(*kind);
    int row = runtime::ListSelection(list);
    // Leaving here keeps the row on screen when no record was deleted, and the notice line stays
    // as it was.
    if (!DeleteSelectedRecord(*kind)) return;
    // Only this row is removed; the list is not refilled from the file, so the remaining rows stay
    // as they are.
    runtime::ListDeleteRow(list, row);
    runtime::SetText(MainControl(kNoticeLine), kDeletedNotice);
}

bool IsSelectedIncomeRecord() { return IsSelectedRecord(LedgerKind::Income); }
bool IsSelectedExpenseRecord() { return IsSelectedRecord(LedgerKind::Expense); }

void CopySelectedEntry() {
    std::optional<LedgerKind> kind = KindOnCurrentPage();
    if (!kind) return;
    runtime::Control& list = ListOf(*kind);
    // The notice appears only when the clipboard accepted the text.
    if (runtime::SetClipboardText(JoinedRow(list, runtime::ListSelection(list))))
        runtime::SetText(MainControl(kNoticeLine), kCopiedNotice);
}

void CopyNewsText() {
    if (runtime::SetClipboardText(runtime::GetText(MainControl(kNewsLabel))))
        runtime::ShowMessageBox(kNewsCopiedText, kNewsCopiedCaption, MB_OK | MB_ICONINFORMATION,
                                runtime::NativeHandle(TheMainWindow()));
}

void OnIncomeListRightClick() { runtime::PopUpMenuAtCursor(TheMainWindow(), kListMenu); }
void OnExpenseListRightClick() { runtime::PopUpMenuAtCursor(TheMainWindow(), kListMenu); }
void OnMainWindowRightClick() { runtime::PopUpMenuAtCursor(TheMainWindow(), kWindowMenu); }

std::span<const runtime::HandlerEntry> EntryActionHandlers() {
    static const runtime::HandlerEntry kHandlers[] = {
        {"DeleteSelectedEntry", [](const runtime::EventArgs&) { DeleteSelectedEntry(); }},
        {"CopySelectedEntry", [](const runtime::EventArgs&) { CopySelectedEntry(); }},
        {"CopyNewsText", [](const runtime::EventArgs&) { CopyNewsText(); }},
        {"OnIncomeListRightClick", [](const runtime::EventArgs&) { OnIncomeListRightClick(); }},
        {"OnExpenseListRightClick", [](const runtime::EventArgs&) { OnExpenseListRightClick(); }},
        {"OnMainWindowRightClick", [](const runtime::EventArgs&) { OnMainWindowRightClick(); }},
    };
    return kHandlers;
}

}  // namespace ledger
