#include "draw/Pen.h"

#include "draw/Brush.h"
#include "draw/FlatCall.h"

namespace draw {

bool Pen::Delete() { return GDIP_DELETE(GdipDeletePen, handle_); }

bool Pen::Create(Argb colour, float width, std::optional<int> unit) {
  return Adopt(GDIP_CALL(GdipCreatePen1, colour, width, unit.value_or(0), &handle_), handle_);
}

bool Pen::CreateFromBrush(const Brush& brush, float width, std::optional<int> unit) {
  return Adopt(GDIP_CALL(GdipCreatePen2, brush.GetNativeHandle(), width, unit.value_or(0), &handle_), handle_);
}

bool Pen::SetWidth(float width) { return GDIP_OK(GdipSetPenWidth, handle_, width); }

}  // namespace draw
