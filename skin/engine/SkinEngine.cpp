/*
 * Compiles the defaulted constructor and destructor here; the engine holds no state.
 */
#include "skin/engine/SkinEngine.h"

namespace skin {

SkinEngine::SkinEngine() = default;
SkinEngine::~SkinEngine() = default;

}  // namespace skin
