// The auxiliary block file as a database's companion store.
#pragma once

#include <cstdint>
#include <memory>

#include "db/Companions.h"

namespace db {

// Opens the block file of a database being opened: the same access and
// sharing, the main file's key when it is protected (or the given password),
// checked while locked (CheckAuxBlockFile). Failing to open it is -35.
int32_t OpenAuxBlockStore(const CompanionOpenRequest& request, std::unique_ptr<AuxiliaryStore>& store);

}  // namespace db
