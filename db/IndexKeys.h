// Index keys: building a record's raw key, normalising text parts and
// comparing keys part by part.
#pragma once

#include <cstdint>

#include "db/IndexDescriptor.h"

namespace db {

// True when keys of this index are normalised before use: a collation other
// than bytes or a key flag, and at least one text part.
bool KeysNeedNormalising(const IndexDescriptor& index);

// Writes the normalised form of the keyLength-byte raw key into out
// (keyLength bytes; raw and out must not overlap). Without normalisation,
// out is a copy of raw.
void NormaliseKey(const IndexDescriptor& index, const uint8_t* raw, uint8_t* out);

// Compares two keys of the index: negative, 0 or positive.
int CompareKeys(const IndexDescriptor& index, const uint8_t* a, const uint8_t* b);

}  // namespace db
