/*
 * Opens a protected main file by keying it with a candidate password and reading the header back
 * through the new cipher. The candidate is right when the deciphered digest equals the one the
 * cipher derived from it. The caller's header is written only on a match, and a failed opening
 * ends with no cipher on the file.
 */
#include "db/ProtectedFile.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "db/DatabaseError.h"
#include "db/PasswordPromptDialog.h"

namespace db {

namespace {
constexpr int kPromptAttempts = 3;

// Keys the file with the candidate and reads the header again; true when
// the deciphered digest is the candidate's.
bool TryPassword(EncryptedFile& file, const char* password, size_t length, DatabaseHeader& header) {
    if (length == 0 || !SetFilePassword(file, password, length, kPlainMagicBytes)) return false;
    DatabaseHeader candidate = {};
    uint32_t got = 0;
    if (file.Read(0, &candidate, sizeof candidate, &got) != FileCause::None || got != sizeof candidate) return false;
    // The cast holds because SetFilePassword has just installed a PasswordCipher; length 0, which
    // would leave none, is turned away above.
    const auto* cipher = static_cast<const PasswordCipher*>(file.Cipher());
    if (!DigestsMatch(candidate.passwordDigest, cipher->Digest())) return false;
    header = candidate;
    return true;
}
}  // namespace

bool SetFilePassword(EncryptedFile& file, const char* password, size_t length, int32_t plainPrefix) {
    file.SetCipher(nullptr);
    if (password == nullptr || length == 0) return true;
    auto cipher = std::make_unique<PasswordCipher>();
    if (!cipher->SetPassword(password, length, plainPrefix)) return false;
    file.SetCipher(std::move(cipher));
    return true;
}

int32_t OpenProtectedMainFile(EncryptedFile& file, const std::string& password, bool prompt, DatabaseHeader& header) {
    if (!password.empty() && TryPassword(file, password.data(), password.size(), header)) return kOk;
    // A wrong non-empty password fails at once and never leads to the prompt.
    if (password.empty() && prompt) {
        for (int attempts = 0; attempts < kPromptAttempts; ++attempts) {
            PasswordPromptDialog dialog(attempts);
            // Cancel ends the loop, while an empty answer uses up an attempt.
            if (!dialog.Run()) break;
            if (TryPassword(file, dialog.Password(), dialog.PasswordLength(), header)) return kOk;
        }
    }
    file.SetCipher(nullptr);
    return kErrPassword;
}

}  // namespace db
