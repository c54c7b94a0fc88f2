// The main window loaded with every ledger handler in a temporary program
// directory, message boxes answered and recorded instead of shown, fatal
// runtime errors turned into test failures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Controls.h"
#include "runtime/MessageBox.h"
#include "runtime/FatalError.h"
#include "runtime/Window.h"
#include "support/WindowTest.h"

namespace ledger_test {

class LedgerWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the main window (running its created event); Stop closes it.
    void Start();
    void Stop();

    const std::string& Directory() const { return directory_.Path(); }
    std::string IncomePath() const { return Directory() + "\\srgl.edb"; }
    std::string ExpensePath() const { return Directory() + "\\zcgl.edb"; }
    static std::string FileBytes(const std::string& path);

    runtime::Window& Window();
    runtime::Control& Control(const char* name);
    std::string Text(const char* name);
    void SetText(const char* name, const std::string& text);
    int Page();
    void ShowPage(int page);
    // Selects an item of the kind combo box without firing its event.
    void SelectKind(int index);
    // Fires the clicked event of a button.
    void Click(const char* name);
    // Fires the click of the pop-up menu entry with that text.
    void ClickMenuEntry(const char* text);

    int RowCount(const char* list);
    std::string Cell(const char* list, int row, int column);
    void Select(const char* list, int row);
    // The first row whose cell in the column has the text, or -1.
    int FindRow(const char* list, int column, const std::string& text);

    const std::vector<runtime::MessageBoxRequest>& Boxes() const { return boxes_; }
    // Answer given to the boxes that follow (OK at first).
    void AnswerBoxesWith(int answer) { answer_ = answer; }

private:
    testsupport::TemporaryDirectory directory_;
    runtime::Window* window_ = nullptr;
    std::vector<runtime::MessageBoxRequest> boxes_;
    int answer_ = runtime::kAnswerOk;
    runtime::MessageBoxAnswerer previousAnswerer_;
    runtime::FatalErrorHandler previousFatal_ = nullptr;
};

}  // namespace ledger_test
