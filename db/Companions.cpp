#include "db/Companions.h"

#include <utility>

namespace db {

namespace {
AuxiliaryOpener auxiliaryOpener;
IndexOpener indexOpener;
ProtectedFileOpener protectedFileOpener;
}  // namespace

void SetAuxiliaryOpener(AuxiliaryOpener opener) { auxiliaryOpener = std::move(opener); }
void SetIndexOpener(IndexOpener opener) { indexOpener = std::move(opener); }
void SetProtectedFileOpener(ProtectedFileOpener opener) { protectedFileOpener = std::move(opener); }

const AuxiliaryOpener& InstalledAuxiliaryOpener() { return auxiliaryOpener; }
const IndexOpener& InstalledIndexOpener() { return indexOpener; }
const ProtectedFileOpener& InstalledProtectedFileOpener() { return protectedFileOpener; }

}  // namespace db
