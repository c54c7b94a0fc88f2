/*
 * Opens a database's block file and serves its chains through the AuxiliaryStore interface.
 * OpenAuxBlockStore keys the file object first, then opens it, then checks it, and only a file
 * that passes is handed to a store, which owns it from then on. The store's chain calls go on to
 * an AuxBlockFile working on that same file object.
 */
#include "db/AuxBlockStore.h"

#include "db/AuxBlockFile.h"
#include "db/DatabaseError.h"
#include "db/Locking.h"
#include "db/ProtectedFile.h"

namespace db {

namespace {
class AuxBlockStore : public AuxiliaryStore {
public:
    // file_ is declared before chains_, so it is already set when chains_ takes its raw pointer.
    explicit AuxBlockStore(std::unique_ptr<EncryptedFile> file) : file_(std::move(file)), chains_(file_.get()) {}
    ~AuxBlockStore() override { file_->Close(); }

    int32_t ReadChain(int32_t firstBlock, std::string& bytes) override { return chains_.ReadChain(firstBlock, bytes); }
    int32_t WriteChain(int32_t oldFirstBlock, const std::string& bytes, int32_t& newFirstBlock) override {
        // The chain layer counts bytes in an int32_t, so a longer string is refused before the
        // cast.
        if (bytes.size() > static_cast<size_t>(INT32_MAX)) return kErrAuxAccessFailed;
        return chains_.WriteChain(bytes.data(), static_cast<int32_t>(bytes.size()), oldFirstBlock, &newFirstBlock);
    }
    int32_t FreeChain(int32_t firstBlock) override { return chains_.FreeChain(firstBlock); }

private:
    std::unique_ptr<EncryptedFile> file_;
    AuxBlockFile chains_;
};
}  // namespace

int32_t OpenAuxBlockStore(const CompanionOpenRequest& request, std::unique_ptr<AuxiliaryStore>& store) {
    auto file = std::make_unique<EncryptedFile>(kPlainMagicBytes);
    // The cast gives null for a cipher of another type, which then falls back to the request's
    // password.
    const auto* mainCipher = request.mainFile ? dynamic_cast<const PasswordCipher*>(request.mainFile->Cipher()) : nullptr;
    if (mainCipher != nullptr) {
        auto cipher = std::make_unique<PasswordCipher>();
        cipher->CopyKey(*mainCipher);
        file->SetCipher(std::move(cipher));
    } else if (!SetFilePassword(*file, request.password.data(), request.password.size(), kPlainMagicBytes)) {
        return kErrAuxReadFailed;
    }
    if (OpenFileWithRetry(*file, request.path, request.access, request.share) != kOk) return kErrAuxReadFailed;
    int32_t code = CheckAuxBlockFile(*file, request.mainVersion, request.access == FileAccess::ReadOnly);
    if (code != kOk) {
        // No store exists yet whose destructor would close the file.
        file->Close();
        return code;
    }
    store = std::make_unique<AuxBlockStore>(std::move(file));
    return kOk;
}

}  // namespace db
