/*
 * Keeps one process-wide opener for each kind of companion, starting with the real modules, until
 * a setter replaces it. The slots are plain globals without a lock, so replace them before threads
 * use them.
 */
#include "db/Companions.h"

#include <utility>

#include "db/AuxBlockStore.h"
#include "db/IndexSet.h"
#include "db/ProtectedFile.h"

namespace db {

namespace {
AuxiliaryOpener auxiliaryOpener = OpenAuxBlockStore;
IndexOpener indexOpener = OpenIndexSet;
ProtectedFileOpener protectedFileOpener = OpenProtectedMainFile;
}  // namespace

void SetAuxiliaryOpener(AuxiliaryOpener opener) { auxiliaryOpener = std::move(opener); }
void SetIndexOpener(IndexOpener opener) { indexOpener = std::move(opener); }
void SetProtectedFileOpener(ProtectedFileOpener opener) { protectedFileOpener = std::move(opener); }

// Refers to the slot itself, so a kept reference sees later replacements.
const AuxiliaryOpener& InstalledAuxiliaryOpener() { return auxiliaryOpener; }
const IndexOpener& InstalledIndexOpener() { return indexOpener; }
const ProtectedFileOpener& InstalledProtectedFileOpener() { return protectedFileOpener; }

}  // namespace db
