// The skin engine object: one per program, created at start-up and destroyed
// at the end. Its operations arrive with the skin engine's own work.
#pragma once

namespace skin {

class SkinEngine {
 public:
  SkinEngine();
  ~SkinEngine();
  SkinEngine(const SkinEngine&) = delete;
  SkinEngine& operator=(const SkinEngine&) = delete;
};

}  // namespace skin
