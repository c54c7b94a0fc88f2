// RC4 (ARCFOUR) stream cipher state: key schedule, keystream and skipping.
#pragma once

#include <cstddef>
#include <cstdint>

namespace db {

// A permutation of the 256 byte values and the two 8-bit indexes; copyable,
// so a keyed base state can be copied and advanced for each use.
struct Rc4State {
    uint8_t permutation[256];
    uint8_t i;
    uint8_t j;
};

// Runs the key schedule over key (length >= 1) on a fresh identity state;
// both indexes are 0 afterwards.
void Rc4Schedule(Rc4State& state, const uint8_t* key, size_t length);

// Gives the next keystream byte and advances the state.
uint8_t Rc4NextByte(Rc4State& state);

// Discards count keystream bytes.
void Rc4Skip(Rc4State& state, size_t count);

// Combines length bytes of data with the keystream by exclusive or, in place.
void Rc4Xor(Rc4State& state, uint8_t* data, size_t length);

// Overwrites the state with zeros (keys must not linger in memory).
void Rc4Wipe(Rc4State& state);

}  // namespace db
