// GDI+ font wrapper.
#pragma once

#include <windows.h>

#include <optional>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class FontFamily;
class Graphics;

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

  // ---- the remaining operations ----
  // The default GUI font of the screen.
  bool CreateFromStockFont();
  // The font selected in `dc`.
  bool CreateFromDc(HDC dc);
  // From `logfont`, or from the font selected in `dc` when it is nullptr.
  bool CreateFromLogfont(HDC dc, const LOGFONTA* logfont);
  // `copy` receives the clone (0 on failure); what it held is not deleted.
  bool Clone(Font& copy);
  int GetUnit();
  // Line spacing on `graphics` (empty: the screen) or at `dpi`; 0 on failure.
  float GetHeight(const Graphics& graphics);
  float GetHeightGivenDpi(float dpi);
  // Writes the font's LOGFONTA into `logfont`, which must hold at least
  // sizeof(LOGFONTA) bytes (else InvalidParameter without a call).
  bool GetLogFont(const Graphics& graphics, ByteSet& logfont);

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpFont*
};

}  // namespace draw
