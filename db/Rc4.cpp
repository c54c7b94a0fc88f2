/*
 * Generates the RC4 keystream from a caller-owned state. The key schedule must run first; after
 * that each byte drawn, skipped or combined moves the same state on, so the order of calls decides
 * which keystream byte meets which data byte.
 */
#include "db/Rc4.h"

#include <windows.h>

namespace db {

void Rc4Schedule(Rc4State& state, const uint8_t* key, size_t length) {
    for (int k = 0; k < 256; ++k) state.permutation[k] = static_cast<uint8_t>(k);
    uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        // The key repeats when shorter than 256 bytes, and the sum wraps modulo 256: 250 + 10
        // gives 4.
        j = static_cast<uint8_t>(j + state.permutation[k] + key[k % length]);
        uint8_t t = state.permutation[k];
        state.permutation[k] = state.permutation[j];
        state.permutation[j] = t;
    }
    state.i = 0;
    state.j = 0;
}

uint8_t Rc4NextByte(Rc4State& state) {
    state.i = static_cast<uint8_t>(state.i + 1);
    state.j = static_cast<uint8_t>(state.j + state.permutation[state.i]);
    uint8_t t = state.permutation[state.i];
    state.permutation[state.i] = state.permutation[state.j];
    state.permutation[state.j] = t;
    return state.permutation[static_cast<uint8_t>(state.permutation[state.i] + state.permutation[state.j])];
}

void Rc4Skip(Rc4State& state, size_t count) {
    while (count-- > 0) Rc4NextByte(state);
}

void Rc4Xor(Rc4State& state, uint8_t* data, size_t length) {
    for (size_t k = 0; k < length; ++k) data[k] ^= Rc4NextByte(state);
}

void Rc4Wipe(Rc4State& state) {
    // Unlike a plain memset, SecureZeroMemory is not optimized away.
    SecureZeroMemory(&state, sizeof state);
}

}  // namespace db
