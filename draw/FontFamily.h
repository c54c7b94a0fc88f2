// GDI+ font family wrapper. Destroying the wrapper leaves the native family
// alive: a caller that created one deletes it with Delete first.
#pragma once

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class FontCollection;

class FontFamily : public GdiplusObject {
 public:
  FontFamily() = default;
  DRAW_MOVABLE(FontFamily)
  void Destroy() override {}

  // GdipDeleteFontFamily; false at once when empty.
  bool Delete();
  // The family `name` in `collection` (empty: the installed fonts).
  bool CreateFromName(const GbkText& name, const FontCollection& collection);
  // The family's name; the empty text when the call fails.
  GbkText GetName();

  // ---- the remaining operations ----
  // The generic families; each must be deleted like any other.
  bool CreateGenericSansSerif();
  bool CreateGenericSerif();
  bool CreateGenericMonospace();
  // `copy` receives the clone (0 on failure); what it held is not deleted.
  bool Clone(FontFamily& copy);
  bool IsStyleAvailable(int style);
  // Metrics in design units for `style`; 0 on failure.
  int GetEmHeight(int style);
  int GetCellAscent(int style);
  int GetCellDescent(int style);
  int GetLineSpacing(int style);

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpFontFamily*
};

}  // namespace draw
