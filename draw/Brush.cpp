#include "draw/Brush.h"

#include "draw/FlatCall.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"

namespace draw {
namespace {
constexpr int kLinearWrapMode = 0;   // tile, always, for linear gradients
constexpr int kTextureWrapMode = 0;  // tile, when none is given
}  // namespace

bool Brush::Delete() { return GDIP_DELETE(GdipDeleteBrush, brushHandle_); }

bool SolidBrush::Create(Argb colour) { return Adopt(GDIP_CALL(GdipCreateSolidFill, colour, &handle_), handle_); }

bool LinearGradientBrush::Create(const PointF& start, const PointF& end, Argb startColour, Argb endColour) {
  return Adopt(GDIP_CALL(GdipCreateLineBrush, &start, &end, startColour, endColour, kLinearWrapMode, &handle_),
               handle_);
}

bool LinearGradientBrush::SetPresetBlend(const std::vector<Argb>& colours, const std::vector<float>& positions) {
  if (positions.size() < colours.size()) {
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return false;
  }
  return GDIP_OK(GdipSetLinePresetBlend, handle_, colours.data(), positions.data(), static_cast<int>(colours.size()));
}

bool LinearGradientBrush::SetLinearBlend(float focus, float scale) {
  return GDIP_OK(GdipSetLineLinearBlend, handle_, focus, scale);
}

bool PathGradientBrush::CreateFromPath(const GraphicsPath& path) {
  return Adopt(GDIP_CALL(GdipCreatePathGradientFromPath, path.GetNativeHandle(), &handle_), handle_);
}

bool PathGradientBrush::SetCenterColor(Argb colour) { return GDIP_OK(GdipSetPathGradientCenterColor, handle_, colour); }

bool PathGradientBrush::SetSurroundColors(const std::vector<Argb>& colours, int* count) {
  int all = static_cast<int>(colours.size());
  int* applied = count ? count : &all;
  if (*applied < 0 || *applied > static_cast<int>(colours.size())) {
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return false;
  }
  return GDIP_OK(GdipSetPathGradientSurroundColorsWithCount, handle_, colours.data(), applied);
}

bool PathGradientBrush::SetCenterPoint(const PointF& centre) {
  return GDIP_OK(GdipSetPathGradientCenterPoint, handle_, &centre);
}

bool PathGradientBrush::SetFocusScales(float xScale, float yScale) {
  return GDIP_OK(GdipSetPathGradientFocusScales, handle_, xScale, yScale);
}

bool TextureBrush::Create(const Image& image, std::optional<int> wrapMode) {
  return Adopt(GDIP_CALL(GdipCreateTexture, image.GetNativeHandle(), wrapMode.value_or(kTextureWrapMode), &handle_),
               handle_);
}

}  // namespace draw
