/*
 * Asks the user for a database password in a modal dialog built in memory, without a dialog
 * resource. Run hands over to the installed hook if there is one; otherwise it builds the template
 * and passes the prompt object to DialogProc as the creation parameter. InitDialog then fills in
 * the texts, and on OK TakeEnteredText moves the input into the prompt object. The order of
 * kControls ties the template to InitDialog, which finds controls by position.
 */
#include "db/PasswordPromptDialog.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace db {

namespace {
// Used only to work out the number in the message; nothing here stops a further attempt.
constexpr int kMaxAttempts = 3;
constexpr int kMessageLineId = 1017;
constexpr int kEditId = 1001;
constexpr int kIconId = 1151;
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kFontPoints = 9;
constexpr char16_t kFontName[] = u"\u5B8B\u4F53";  // 宋体

const char kCaption[] = "密码输入";
const char kLabel[] = "请输入数据库访问密码：";
const char kWrongPassword[] = "密码错误，您还有 %d 次重新输入的机会。";
const char kOk[] = "确认(&O)";
const char kCancel[] = "取消(&C)";

PasswordPromptHook g_hook = nullptr;

// Position and size are in dialog units, which scale with the dialog font, not in pixels.
struct ControlSpec {
    int id;
    WORD windowClass;
    DWORD style;
    short x, y, cx, cy;
    const char* text;  // set after creation through the ANSI API
};

// The icon must stay second: it shares the id -1 with the label, so InitDialog finds it as the
// second child window.
const ControlSpec kControls[] = {
    {-1, kStaticClass, SS_LEFT, 7, 15, 94, 8, kLabel},
    {-1, kStaticClass, SS_ICON, 191, 8, 20, 20, nullptr},
    {kMessageLineId, kStaticClass, SS_LEFT, 7, 36, 208, 8, nullptr},
    {kEditId, kEditClass, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 107, 13, 78, 12, nullptr},
    {IDOK, kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, 104, 56, 50, 17, kOk},
    {IDCANCEL, kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 165, 56, 50, 17, kCancel},
};

// An in-memory dialog template: DLGTEMPLATE, menu, class, title, font,
// then one DWORD-aligned DLGITEMTEMPLATE per control with empty texts.
class DialogTemplate {
public:
    DialogTemplate() {
        DLGTEMPLATE dialog = {};
        dialog.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        dialog.cdit = static_cast<WORD>(std::size(kControls));
        dialog.cx = 222;
        dialog.cy = 80;
        Append(&dialog, sizeof dialog);
        Word(0);  // no menu
        Word(0);  // standard class
        Word(0);  // empty title
        Word(kFontPoints);
        // The size includes the terminating NUL, which the template format requires.
        Append(kFontName, sizeof kFontName);
        for (const ControlSpec& c : kControls) {
            // Each item must start on a multiple of 4. The first one starts at 32 and takes 26
            // bytes, so the next moves from 58 to 60.
            Align();
            DLGITEMTEMPLATE item = {};
            item.style = WS_CHILD | WS_VISIBLE | c.style;
            item.x = c.x;
            item.y = c.y;
            item.cx = c.cx;
            item.cy = c.cy;
            item.id = static_cast<WORD>(c.id);
            Append(&item, sizeof item);
            // 0xFFFF announces that the next word is a predefined class number and not the start
            // of a class name.
            Word(0xFFFF);
            Word(c.windowClass);
            Word(0);  // empty text
            Word(0);  // no creation data
        }
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void Append(const void* p, size_t n) {
        const char* b = static_cast<const char*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    void Word(WORD w) { Append(&w, sizeof w); }
    void Align() {
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }
    std::vector<char> bytes_;  // DWORD-aligned storage is ensured by vector's allocator
};

void InitDialog(HWND dialog, const PasswordPromptDialog& prompt) {
    SetWindowTextA(dialog, kCaption);
    int k = 0;
    // Child windows come in template order, so child k belongs to kControls[k].
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++k)
        if (k < static_cast<int>(std::size(kControls)) && kControls[k].text != nullptr)
            SetWindowTextA(child, kControls[k].text);
    SetDlgItemTextA(dialog, kMessageLineId, prompt.MessageLine().c_str());
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIconId));
    HWND iconControl = GetWindow(GetWindow(dialog, GW_CHILD), GW_HWNDNEXT);
    if (icon && iconControl) SendMessageA(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetFocus(GetDlgItem(dialog, kEditId));
}

void TakeEnteredText(HWND dialog, PasswordPromptDialog& prompt) {
    HWND edit = GetDlgItem(dialog, kEditId);
    int length = GetWindowTextLengthA(edit);
    std::vector<char> text(static_cast<size_t>(length) + 1, 0);
    int got = GetWindowTextA(edit, text.data(), length + 1);
    // An empty box and a failed read both give an empty password.
    prompt.SetPassword(text.data(), static_cast<size_t>(got > 0 ? got : 0));
    // The local copy and the edit box are both cleared, leaving the password to the prompt object.
    SecureZeroMemory(text.data(), text.size());
    SetWindowTextA(edit, "");
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Later messages do not carry the prompt pointer, so it is kept in the dialog's user slot,
        // where the IDOK case picks it up.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        InitDialog(dialog, *reinterpret_cast<PasswordPromptDialog*>(lParam));
        return FALSE;  // focus set on the edit box
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            TakeEnteredText(dialog, *reinterpret_cast<PasswordPromptDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)));
            EndDialog(dialog, IDOK);
            return TRUE;
        // Esc and the close box arrive here as well; the typed text is not taken over.
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}
}  // namespace

// Returns the previous hook so that a caller can put it back; null brings the dialog back.
PasswordPromptHook SetPasswordPromptHook(PasswordPromptHook hook) {
    PasswordPromptHook previous = g_hook;
    g_hook = hook;
    return previous;
}

PasswordPromptDialog::PasswordPromptDialog(int attempts) : attempts_(attempts) {}

PasswordPromptDialog::~PasswordPromptDialog() { Blank(); }

void PasswordPromptDialog::Blank() {
    if (!entered_.empty()) std::memset(entered_.data(), ' ', entered_.size());
    entered_.clear();
}

// The text must not point into entered_, which is blanked before the copy.
void PasswordPromptDialog::SetPassword(const char* text, size_t length) {
    Blank();
    // Room for the NUL is reserved up front; otherwise push_back could move the buffer and leave a
    // copy of the password in freed memory.
    entered_.reserve(length + 1);
    entered_.assign(text, text + length);
    entered_.push_back('\0');
}

// Empty on the first try. After one wrong attempt the line announces 3 - 1 = 2 remaining ones.
std::string PasswordPromptDialog::MessageLine() const {
    if (attempts_ <= 0) return std::string();
    char line[128];
    std::snprintf(line, sizeof line, kWrongPassword, kMaxAttempts - attempts_);
    return line;
}

bool PasswordPromptDialog::Run() {
    if (g_hook != nullptr) return g_hook(*this);
    DialogTemplate dialog;
    // Blocks until EndDialog, so the local template and this object outlive the dialog. If it
    // cannot be created, the result differs from IDOK and counts as a cancel.
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog.Get(), GetActiveWindow(),
                                             DialogProc, reinterpret_cast<LPARAM>(this));
    return result == IDOK;
}

}  // namespace db
