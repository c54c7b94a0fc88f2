// GDI+ string format wrapper: alignment, line alignment and trimming of text.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "draw/GdiplusObject.h"

namespace draw {

// A run of characters whose area GDI+ can measure: 0-based first position, length.
struct CharacterRange {
  std::int32_t first = 0;
  std::int32_t length = 0;
};

class StringFormat : public GdiplusObject {
 public:
  StringFormat() = default;
  DRAW_MOVABLE(StringFormat)
  ~StringFormat() override { Delete(); }
  void Destroy() override { Delete(); }

  // Each returns true when GDI+ answers Ok. Flags and language default to 0.
  bool Delete();
  bool Create(std::optional<int> flags = std::nullopt, std::optional<int> language = std::nullopt);
  bool SetAlignment(int alignment);
  bool SetLineAlignment(int alignment);
  bool SetTrimming(int trimming);

  // ---- the remaining operations ----
  bool CreateGenericDefault();
  bool CreateGenericTypographic();
  // `copy` receives the clone (0 on failure); what it held is not deleted.
  bool Clone(StringFormat& copy);
  bool SetFlags(int flags);
  int GetFlags();
  int GetAlignment();
  int GetLineAlignment();
  int GetTrimming();
  bool SetHotkeyPrefix(int mode);
  int GetHotkeyPrefix();
  bool SetTabStops(float firstOffset, const std::vector<float>& tabStops);
  // Resizes `tabStops` to the count GDI+ reports, fills it and `firstOffset`,
  // and returns the count; 0 when the count cannot be read.
  int GetTabStops(float& firstOffset, std::vector<float>& tabStops);
  // Language defaults to 0 (neutral).
  bool SetDigitSubstitution(int method, std::optional<int> language = std::nullopt);
  bool GetDigitSubstitution(int& method, int& language);
  bool SetMeasurableCharacterRanges(const std::vector<CharacterRange>& ranges);
  int GetMeasurableCharacterRangeCount();

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpStringFormat*
};

}  // namespace draw
