// Opening and closing one database: the main file, its checks, its companions.
#include <new>

#include "db/DatabaseError.h"
#include "db/Gbk.h"
#include "db/Identifier.h"
#include "db/MainFileReader.h"
#include "db/RecordDatabase.h"

namespace db {

namespace {

constexpr size_t kMaxIndexFiles = 10;
// This password value asks ReadMainFile to prompt; the password passed on is then empty.
constexpr const char* kPromptPassword = "?";

// In these modes other openers get no read access. Open therefore skips the temporary lock of the
// whole file and starts with an exclusive depth of 1.
bool DeniesReading(ShareMode share) { return share == ShareMode::DenyRead || share == ShareMode::DenyReadWrite; }

}  // namespace

// Unlocks nothing itself: it drops the lock lists and closes the file. Locks that need an explicit
// release must be released before this call.
void RecordDatabase::Reset() {
  exclusiveRanges_.clear();
  exclusiveDepth_ = 0;
  heldLocks_.clear();
  if (mainFile_) mainFile_->Close();
  mainFile_.reset();
  auxiliary_.reset();
  indexes_.reset();
  fullPath_.clear();
  title_.clear();
  alias_.clear();
  header_ = {};
  descriptors_.clear();
  dataStart_ = 0;
  currentRecord_ = 0;
  conditionRecord_ = nullptr;
}

// Each step runs only while code is kOk, so the first failure decides the result. The file stays
// in a local pointer until everything has succeeded, except while the index opener runs.
int32_t RecordDatabase::Open(const OpenRequest& request) {
  Reset();
  if (request.path.empty()) return kErrFileNotFound;
  if (!request.alias.empty() && !IsValidIdentifier(request.alias)) return kErrBadAlias;
  std::string path = request.path;
  AppendDefaultExtension(path, kMainExtension);
  const FileAccess access = request.readOnly ? FileAccess::ReadOnly : FileAccess::ReadWrite;
  const bool prompt = request.password == kPromptPassword;
  const std::string password = prompt ? std::string() : request.password;

  // Declared outside the try block so that the handler and the cleanup below can still reach the
  // file.
  std::unique_ptr<EncryptedFile> file;
  bool wholeFileLocked = false;
  int32_t code = kOk;
  try {
    file = std::make_unique<EncryptedFile>(kPlainMagicBytes);
    code = OpenFileWithRetry(*file, path, access, request.share);
    if (code == kOk && !DeniesReading(request.share)) {
      code = LockFileBytes(*file, kWholeFileOffset, true);
      wholeFileLocked = code == kOk;
    }
    MainFileLayout layout;
    if (code == kOk) code = ReadMainFile(*file, request.readOnly, password, prompt, layout);
    std::unique_ptr<AuxiliaryStore> auxiliary;
    if (code == kOk && layout.needsAuxiliary) {
      std::string auxPath = path;
      ReplaceExtension(auxPath, kAuxExtension);
      const AuxiliaryOpener& opener = InstalledAuxiliaryOpener();
      code = opener ? opener({auxPath, access, request.share, password, layout.header.version, file.get()}, auxiliary)
                     : kErrAuxReadFailed;
    }
    std::vector<std::string> indexNames;
    for (const std::string& name : request.indexNames) {
      if (!name.empty()) indexNames.push_back(name);
    }
    // Empty names are not counted: ten real names pass, eleven fail.
    if (code == kOk && indexNames.size() > kMaxIndexFiles) code = kErrTooManyIndexes;
    if (code == kOk) {
      // The index opener reads the layout through this object.
      mainFile_ = std::move(file);
      header_ = layout.header;
      descriptors_ = std::move(layout.descriptors);
      dataStart_ = layout.dataStart;
      fullPath_ = mainFile_->FullPath();
      title_ = PathTitle(fullPath_);
      alias_ = request.alias;
      // With a depth of 1, LockByte succeeds without touching the file, and a later LockExclusive
      // only counts up to 2. It is set before the index opener gets this object.
      exclusiveDepth_ = DeniesReading(request.share) ? 1 : 0;
      auxiliary_ = std::move(auxiliary);
      if (!indexNames.empty()) {
        const IndexOpener& opener = InstalledIndexOpener();
        code = opener ? opener(indexNames, {std::string(), access, request.share, password}, *this, indexes_)
                      : kErrIndexOpenFailed;
      }
      // Taking the file back lets success and failure share the unlock and the cleanup below.
      file = std::move(mainFile_);
    }
    if (wholeFileLocked) {
      const int32_t unlockCode = LockFileBytes(*file, kWholeFileOffset, false);
      // An unlock failure makes the opening fail, but it does not replace an earlier error.
      if (code == kOk) code = unlockCode;
    }
    if (code == kOk) {
      mainFile_ = std::move(file);
      return kOk;
    }
  } catch (const std::exception&) {
    // This lock was taken directly and has no entry in heldLocks_, so it is released by hand. If
    // the index opener threw, file is empty because mainFile_ owns the handle, and Reset closes
    // it.
    if (wholeFileLocked && file) LockFileBytes(*file, kWholeFileOffset, false);
    code = kErrOpenFailed;
  }
  if (file) file->Close();
  // Also clears the header, names and companions that may have been filled in before the failure.
  Reset();
  return code;
}

void RecordDatabase::Close() {
  // The locks must go first, because Reset closes the handle and forgets which bytes were held.
  if (mainFile_) ReleaseAllLocks();
  Reset();
}

// Returns the zero-based position of the first descriptor whose name matches without regard to
// case, or -1.
int32_t RecordDatabase::FieldNumber(const std::string& name) const {
  for (size_t i = 0; i < descriptors_.size(); ++i) {
    if (EqualsIgnoreCase(DescriptorName(descriptors_[i]), name)) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace db
