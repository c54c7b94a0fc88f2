/*
 * Moves an entry from the entry group into a ledger file, and a ledger file into its list view.
 * CommitEntry appends and fills a record, closes the file and calls RefreshList, which opens the
 * same file again and rebuilds the whole list through RecordColumnText. The database calls name no
 * file or record after the open: they act on the one that is current, so the order of opening,
 * positioning, reading and closing matters. FillCategories and the focus handlers keep the boxes
 * in the state CommitEntry expects.
 */
#include "ledger/Entries.h"

#include <string>

#include "db/Database.h"
#include "ledger/ControlNames.h"
#include "ledger/Globals.h"
#include "ledger/Handlers.h"
#include "ledger/MainWindow.h"
#include "runtime/Controls.h"
#include "runtime/Conversions.h"
#include "runtime/MessageBox.h"

namespace ledger {
namespace {

constexpr const char* kKindCombo = "组合框1";
constexpr const char* kCategoryCombo = "组合框2";
constexpr const char* kAmountBox = "编辑框金额";
constexpr const char* kRemarkBox = "编辑框备注";

constexpr const char* kCommitFailedText = "账单保存失败，请稍后重试！\r\n";
constexpr const char* kCommitFailedCaption = "提交错误";
constexpr const char* kOpenFailedText =
    "数据库打开失败，请删除本软件目录下的所有文件（除本软件）来修复这个问题！";
constexpr const char* kOpenFailedCaption = "数据库打开出错";

// FillCategories walks either table with this one length, so both must have the same number of
// items; a shorter initializer would leave null pointers at its end.
constexpr int kCategoryCount = 4;
const char* const kIncomeCategories[kCategoryCount] = {"工资收入", "意外来源", "收回欠款", "其他"};
const char* const kExpenseCategories[kCategoryCount] = {"生活开支", "购物消费", "借予他人", "其他"};

// An information box with an OK button, owned by the main window so that
// the window waits for it.
void ShowInformation(const std::string& text, const char* caption) {
    runtime::ShowMessageBox(text, caption, MB_OK | MB_ICONINFORMATION, runtime::NativeHandle(TheMainWindow()));
}

// Stops a commit before anything is written: the box names the database's
// reason, the entry group keeps its texts.
void ReportCommitFailure(int32_t code) {
    ShowInformation(std::string(kCommitFailedText) + db::ErrorMessageFor(code), kCommitFailedCaption);
}

// Replaces only when the whole text equals the one to be replaced, so anything the user typed
// survives: with "12" in the amount box, neither gaining nor losing focus changes it. The focus
// and blur handlers are the same call with the two texts swapped.
void ReplaceText(const char* boxName, const char* from, const char* to) {
    runtime::Control& box = MainControl(boxName);
    if (runtime::GetText(box) == from) runtime::SetText(box, to);
}

}  // namespace

void CommitEntry() {
    // FillCategories derives the kind from the same combo box in the same way, so the categories
    // offered belong to the file opened here.
    LedgerKind kind = KindForSelection(runtime::ComboSelection(MainControl(kKindCombo)));
    const LedgerKindInfo& info = InfoFor(kind);

    if (!db::OpenDatabase(LedgerFilePath(kind))) {
        ReportCommitFailure(db::LastDatabaseError());
        return;
    }
    // A failed append leaves an older record current: writing now would
    // overwrite it.
    if (!db::AppendBlankRecord()) {
        // The code is fetched before the close, so that closing cannot change the error that is
        // reported.
        int32_t code = db::LastDatabaseError();
        db::CloseDatabase();
        ReportCommitFailure(code);
        return;
    }

    runtime::Control& category = MainControl(kCategoryCombo);
    std::string remark = runtime::GetText(MainControl(kRemarkBox));
    // A box still showing the placeholder was not filled in. Without this exchange the hint would
    // be stored as the user's remark.
    if (remark == kRemarkPlaceholder) remark = kNoRemark;
    db::WriteField(info.timeField, db::FieldValue::DateTime(runtime::Now()));
    db::WriteField(info.categoryField, db::FieldValue::Text(runtime::ComboItemText(
                                           category, runtime::ComboSelection(category))));
    db::WriteField(info.amountField, db::FieldValue::Double(runtime::TextToNumber(
                                         runtime::GetText(MainControl(kAmountBox)))));
    db::WriteField(info.remarkField, db::FieldValue::Text(remark));
    // The file has to be closed here because RefreshList below opens it for itself.
    db::CloseDatabase();

    runtime::SetTabCurrentPage(MainControl(kTabControl), info.page);
    RefreshList(kind);
    // Reached only after the record was written; the failure paths return earlier and leave the
    // user's texts for another try.
    runtime::SetText(MainControl(kAmountBox), kAmountPlaceholder);
    runtime::SetText(MainControl(kRemarkBox), kRemarkPlaceholder);
}

void RefreshList(LedgerKind kind) {
    const LedgerKindInfo& info = InfoFor(kind);
    if (!db::OpenDatabase(LedgerFilePath(kind))) {
        ShowInformation(kOpenFailedText, kOpenFailedCaption);
        return;
    }
    db::GoToFirstRecord();
    runtime::Control& list = MainControl(info.listName);
    runtime::ListDeleteAll(list);
    int count = db::GetRecordCount();
    // The counter and the row index are shared globals, not locals, so code called from this loop
    // must not start another refresh or change them. With three records the counter ends at 4;
    // with none the list simply stays empty.
    for (ListRecordCounter = 1; ListRecordCounter <= count; ++ListRecordCounter) {
        ListInsertedRow = runtime::ListAppendRow(list);
        // The list sorts by the first column, so that one is written last,
        // when the row index no longer matters.
        for (int column : {kCategoryColumn, kAmountColumn, kRemarkColumn, kTimeColumn})
            runtime::SetListCellText(list, ListInsertedRow, column, RecordColumnText(kind, column));
        // Moves on only after all four cells are filled, because RecordColumnText reads whichever
        // record is current.
        db::SkipRecords(1);
    }
    runtime::SetText(MainControl(kNoticeLine), info.refreshNotice);
    db::CloseDatabase();
}

// Needs an open file of this kind positioned on a record. RefreshList fills the cells from it and
// the deletion in EntryActions compares against those cells with it, so any change to a column's
// text must reach both through this routine. An unknown column gives the empty text.
std::string RecordColumnText(LedgerKind kind, int column) {
    const LedgerKindInfo& info = InfoFor(kind);
    switch (column) {
        case kTimeColumn:
            return runtime::DateTimeToText(db::ReadField(info.timeField).AsFloating());
        case kCategoryColumn:
            return db::ReadField(info.categoryField).AsBytes();
        case kAmountColumn:
            return runtime::IntegerToText(db::ReadField(info.amountField).AsInteger());
        case kRemarkColumn:
            return db::ReadField(info.remarkField).AsBytes();
    }
    return std::string();
}

void RefreshIncomeList() { RefreshList(LedgerKind::Income); }
void RefreshExpenseList() { RefreshList(LedgerKind::Expense); }

void FillCategories() {
    runtime::Control& category = MainControl(kCategoryCombo);
    // The old items must go first, or each change of kind would append four more to those already
    // there.
    runtime::ComboClear(category);
    LedgerKind kind = KindForSelection(runtime::ComboSelection(MainControl(kKindCombo)));
    const char* const* items = kind == LedgerKind::Income ? kIncomeCategories : kExpenseCategories;
    for (int item = 0; item < kCategoryCount; ++item) runtime::ComboAddItem(category, items[item], item);
    runtime::SetComboSelection(category, -1);
}

void OnAmountFocus() { ReplaceText(kAmountBox, kAmountPlaceholder, ""); }
void OnAmountBlur() { ReplaceText(kAmountBox, "", kAmountPlaceholder); }
void OnRemarkFocus() { ReplaceText(kRemarkBox, kRemarkPlaceholder, ""); }
void OnRemarkBlur() { ReplaceText(kRemarkBox, "", kRemarkPlaceholder); }

std::span<const runtime::HandlerEntry> EntryHandlers() {
    // Static, so the returned span still points at live entries after the call.
    static const runtime::HandlerEntry kHandlers[] = {
        {"CommitEntry", [](const runtime::EventArgs&) { CommitEntry(); }},
        {"FillCategories", [](const runtime::EventArgs&) { FillCategories(); }},
        {"OnAmountFocus", [](const runtime::EventArgs&) { OnAmountFocus(); }},
        {"OnAmountBlur", [](const runtime::EventArgs&) { OnAmountBlur(); }},
        {"OnRemarkFocus", [](const runtime::EventArgs&) { OnRemarkFocus(); }},
        {"OnRemarkBlur", [](const runtime::EventArgs&) { OnRemarkBlur(); }},
    };
    return kHandlers;
}

}  // namespace ledger
