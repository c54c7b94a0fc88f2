// Where the companion files plug into the core: the auxiliary block file
// (Memo and ByteSet values), index files and the cipher of protected files.
// The providers default to the block file, index and protected-file
// modules; tests may replace them. Without a provider, a database that
// needs one is refused with the code its opening step gives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/EncryptedFile.h"
#include "db/RecordFormat.h"

namespace db {

class RecordDatabase;

// The open auxiliary block file of a database.
class AuxiliaryStore {
 public:
  virtual ~AuxiliaryStore() = default;
  // The bytes of the chain starting at firstBlock (0: empty). Returns a code.
  virtual int32_t ReadChain(int32_t firstBlock, std::string& bytes) = 0;
  // Writes bytes as a chain reusing the chain at oldFirstBlock; newFirstBlock
  // receives the chain's first block (0 for no bytes). Returns a code.
  virtual int32_t WriteChain(int32_t oldFirstBlock, const std::string& bytes, int32_t& newFirstBlock) = 0;
  // Frees the chain starting at firstBlock. Returns a code.
  virtual int32_t FreeChain(int32_t firstBlock) = 0;
};

// The open index files of a database.
class IndexSet {
 public:
  virtual ~IndexSet() = default;
  // True when field (0-based) is part of any open index.
  virtual bool UsesField(int32_t field) const = 0;
  // Updates the entries of the indexes using field after the record changed
  // from oldRecord to newRecord (record size bytes each). Returns a code.
  virtual int32_t UpdateField(int32_t field, const uint8_t* oldRecord, const uint8_t* newRecord, int32_t recordNumber) = 0;
  // Inserts the keys of a blank record appended as recordNumber. Returns a code.
  virtual int32_t InsertBlankRecord(int32_t recordNumber) = 0;
  // Rebuilds every index from the records after packing. Returns a code.
  virtual int32_t Rebuild(RecordDatabase& database) = 0;
};

// What an opener passes to the providers.
struct CompanionOpenRequest {
  std::string path;       // the companion's path
  FileAccess access;
  ShareMode share;
  std::string password;   // empty: none
  int32_t mainVersion = 0;                  // the main file's version
  const EncryptedFile* mainFile = nullptr;  // the opened main file, keyed when protected
};

// Opens the auxiliary block file. Returns 0 or -35 to -37 / a lock code.
using AuxiliaryOpener = std::function<int32_t(const CompanionOpenRequest& request, std::unique_ptr<AuxiliaryStore>& store)>;

// Opens the named index files (already given their full names) for the
// database being opened. Returns 0 or -30 to -34, -43, -49, -53, -54.
using IndexOpener = std::function<int32_t(const std::vector<std::string>& names, const CompanionOpenRequest& request,
                                          RecordDatabase& database, std::unique_ptr<IndexSet>& indexes)>;

// For a protected ("WCDB") file whose 112 header bytes were read plain:
// checks the password (asking the user up to three times when prompt is
// set), installs the cipher on file and gives the deciphered header.
// Returns 0 or -78.
using ProtectedFileOpener = std::function<int32_t(EncryptedFile& file, const std::string& password, bool prompt,
                                                  DatabaseHeader& header)>;

// Installs the providers for the whole process; an empty function removes one.
void SetAuxiliaryOpener(AuxiliaryOpener opener);
void SetIndexOpener(IndexOpener opener);
void SetProtectedFileOpener(ProtectedFileOpener opener);

const AuxiliaryOpener& InstalledAuxiliaryOpener();
const IndexOpener& InstalledIndexOpener();
const ProtectedFileOpener& InstalledProtectedFileOpener();

}  // namespace db
