// The real password dialog under the test display, driven from a timer that
// runs inside the dialog's own modal loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "db/PasswordPromptDialog.h"

namespace {

// Runs the password dialog for real and plays the user from a timer. RunDriven publishes a Driver
// through g_driver, starts the timer and calls Run, which blocks in the modal loop; that loop
// delivers the ticks to Drive, which finds the dialog, copies its texts into the Driver, types the
// password and presses a button. Run then returns and the test checks the copies, since the window
// is gone by then.
const char kCaption[] = "\xC3\xDC\xC2\xEB\xCA\xE4\xC8\xEB";  // 密码输入
const char kTwoLeft[] =
    "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\xA3\xAC\xC4\xFA\xBB\xB9\xD3\xD0\x20\x32\x20\xB4\xCE\xD6\xD8\xD0\xC2\xCA\xE4"
    "\xC8\xEB\xB5\xC4\xBB\xFA\xBB\xE1\xA1\xA3";  // 密码错误，您还有 2 次重新输入的机会。
constexpr UINT kTickMs = 10;
constexpr DWORD kGiveUpMs = 20000;  // the dialog shows within a second; this only bounds a broken run

struct Driver {
    const char* typed;      // nullptr: press Cancel
    std::string caption, messageLine, okText;
    bool found = false;
    DWORD started = 0;
};
// A timer callback gets no user pointer, so the driver reaches Drive through this global. It is
// set only while RunDriven runs.
Driver* g_driver = nullptr;

BOOL CALLBACK TakeDialog(HWND window, LPARAM result) {
    char name[16];
    // "#32770" is the window class the system gives to dialog boxes. A longer class name is cut to
    // fit the buffer and still cannot match.
    if (GetClassNameA(window, name, sizeof name) && std::string(name) == "#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

// The dialog box of this thread, whatever its caption.
HWND FindThreadDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), TakeDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// What a click on the button tells its dialog.
void Press(HWND dialog, int button) {
    // Posted rather than sent, so Drive returns first and the modal loop handles the click
    // afterwards.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

void CALLBACK Drive(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindThreadDialog();
    if (dialog == nullptr) {
        if (GetTickCount() - g_driver->started > kGiveUpMs) KillTimer(nullptr, timer);
        return;
    }
    // One tick does all the work; a timer left running would type the password again.
    KillTimer(nullptr, timer);
    g_driver->found = true;
    char text[256];
    GetWindowTextA(dialog, text, sizeof text);
    g_driver->caption = text;
    GetDlgItemTextA(dialog, 1017, text, sizeof text);
    g_driver->messageLine = text;
    GetDlgItemTextA(dialog, IDOK, text, sizeof text);
    g_driver->okText = text;
    if (g_driver->typed == nullptr) {
        Press(dialog, IDCANCEL);
        return;
    }
    HWND edit = GetDlgItem(dialog, 1001);
    // The cast keeps bytes above 127 from being sign-extended. Each character is sent, so all have
    // arrived before the posted OK is handled.
    for (const char* c = g_driver->typed; *c; ++c) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
    Press(dialog, IDOK);
}

bool RunDriven(Driver& driver, db::PasswordPromptDialog& prompt) {
    g_driver = &driver;
    driver.started = GetTickCount();
    // Without a window the system picks the timer id itself; Drive receives it as its timer
    // argument and uses it to stop the timer.
    SetTimer(nullptr, 0, kTickMs, Drive);
    bool ok = prompt.Run();
    g_driver = nullptr;
    return ok;
}

TEST(PasswordPromptWindow, TypedPasswordIsTakenOnOkAndCancelGivesNothing) {
    ASSERT_EQ(db::SetPasswordPromptHook(nullptr), nullptr);
    {
        Driver driver{"s3cret"};
        // Built with 1, the dialog announces two tries left; built with 0, as in the second part,
        // its message line is empty.
        db::PasswordPromptDialog prompt(1);
        ASSERT_TRUE(RunDriven(driver, prompt));
        ASSERT_TRUE(driver.found);
        EXPECT_EQ(driver.caption, kCaption);
        EXPECT_EQ(FindWindowA("#32770", kCaption), nullptr);  // closed again
        EXPECT_EQ(driver.messageLine, kTwoLeft);
        EXPECT_EQ(driver.okText, "\xC8\xB7\xC8\xCF(&O)");  // 确认(&O)
        EXPECT_STREQ(prompt.Password(), "s3cret");
        EXPECT_EQ(prompt.PasswordLength(), 6u);
    }
    {
        Driver driver{nullptr};
        db::PasswordPromptDialog prompt(0);
        EXPECT_FALSE(RunDriven(driver, prompt));
        ASSERT_TRUE(driver.found);
        EXPECT_EQ(driver.messageLine, "");
        EXPECT_EQ(prompt.PasswordLength(), 0u);
    }
}

}  // namespace
