// GDI+ font wrapper.
#pragma once

#include <windows.h>

#include <optional>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class FontFamily;

class Font : public GdiplusObject {
 public:
  Font() = default;
  DRAW_MOVABLE(Font)
  ~Font() override { Delete(); }
  void Destroy() override { Delete(); }

  // Creators return true when Ok and do not delete a font already held.
  // Style and unit default to 0 (regular, world).
  bool Delete();
  bool CreateFromFamily(const FontFamily& family, float emSize, std::optional<int> style = std::nullopt,
                        std::optional<int> unit = std::nullopt);
  // By installed family name; leaves no family behind. lastGdiplusStatus
  // holds the font creation's status (a missing family makes it fail).
  bool Create(const GbkText& familyName, float emSize, std::optional<int> style = std::nullopt,
              std::optional<int> unit = std::nullopt);
  // From the GDI font `font`, or from the font selected in `dc` when `font`
  // is 0 or cannot be read.
  bool CreateFromHdc(HDC dc, HFONT font);
  // `family` receives the font's family (0 when the call fails); what it held
  // before is not deleted.
  bool GetFamily(FontFamily& family);
  int GetStyle();
  float GetSize();

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpFont*
};

}  // namespace draw
