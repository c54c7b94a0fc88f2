// The modal prompt for a protected database's password.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace db {

class PasswordPromptDialog;

// Replaces the real dialog in tests: fills the dialog object's password and
// returns true for OK, false for Cancel.
using PasswordPromptHook = bool (*)(PasswordPromptDialog& dialog);

// Installs a hook (nullptr = the real dialog) and returns the previous one.
PasswordPromptHook SetPasswordPromptHook(PasswordPromptHook hook);

class PasswordPromptDialog {
public:
    // attempts: failed tries so far (0 to 2); above 0 the message line says
    // how many remain.
    explicit PasswordPromptDialog(int attempts);
    PasswordPromptDialog(const PasswordPromptDialog&) = delete;
    PasswordPromptDialog& operator=(const PasswordPromptDialog&) = delete;
    // Overwrites the entered text with blanks before releasing it.
    ~PasswordPromptDialog();

    // Shows the dialog modally over the active window (or runs the installed
    // hook). True when closed with OK; the entered text is then Password().
    bool Run();

    int Attempts() const { return attempts_; }
    // The message line's text: empty at the first attempt.
    std::string MessageLine() const;

    const char* Password() const { return entered_.empty() ? "" : entered_.data(); }
    size_t PasswordLength() const { return entered_.empty() ? 0 : entered_.size() - 1; }
    // Replaces the entered text (the old one is blanked first).
    void SetPassword(const char* text, size_t length);

private:
    void Blank();

    std::vector<char> entered_;  // the text and its NUL, or empty
    int attempts_;
};

}  // namespace db
