/*
 * Implements the operations of solid, linear gradient, path gradient and texture brushes as thin
 * forwards to the GDI+ flat API. A creator lets the flat call write the native brush into handle_
 * and passes status and handle to Adopt; a new wrapper holds null until a creator or Clone
 * supplies a brush. The per-kind setters and getters pass handle_, while deleting, cloning and
 * asking the type use brushHandle_, the copy Brush keeps for all kinds. Flat calls leave their
 * status in lastGdiplusStatus until the next call overwrites it, so read it at once to learn why a
 * result is false or zero.
 */
#include "draw/Brush.h"

#include "draw/FlatCall.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"
#include "draw/Matrix.h"

namespace draw {
namespace {
// The creators offer no parameter for it; SetWrapMode can change the mode afterwards.
constexpr int kLinearWrapMode = 0;   // tile, always, for linear gradients
constexpr int kTextureWrapMode = 0;  // tile, when none is given
constexpr int kPathWrapMode = 4;     // clamp, when none is given
constexpr int kHorizontal = 0;
// Prepending makes the new transform act on points before the one already in the brush; 1 would
// append it.
constexpr int kPrepend = 0;
using flat::Count;
using flat::Data;

// Both arrays of a blend setter hold at least as many elements as the first.
template <class First>
bool PairBounded(const std::vector<First>& first, const std::vector<float>& second) {
  // Setters take the element count from `first`, so GDI+ would read past the end of a shorter
  // `second`. Three colours with two positions are refused; two colours with three positions pass,
  // and the third position is ignored.
  if (second.size() >= first.size()) return true;
  // No flat call is made on refusal, so the status is stored by hand to match the false result.
  lastGdiplusStatus.store(kStatusInvalidParameter);
  return false;
}

// A blend getter: `countCall` reads the count, `fillCall` fills both arrays.
template <class First, class CountCall, class FillCall>
int GetBlendArrays(std::vector<First>& first, std::vector<float>& second, CountCall countCall, FillCall fillCall) {
  INT count = 0;
  // On this exit both arrays stay as the caller passed them, so a result of 0 does not mean they
  // were emptied.
  if (countCall(&count) != kStatusOk || count < 0) return 0;
  // GDI+ writes through bare pointers, so the elements must exist before fillCall runs. A count of
  // 3 gives three zeros in each array to be overwritten; a count of 0 empties both, and fillCall
  // gets null pointers.
  first.assign(count, First{});
  second.assign(count, 0.0f);
  // The result does not reflect this call's status: if it fails, the count is still returned and
  // only lastGdiplusStatus tells.
  fillCall(Data(first), Data(second), count);
  return count;
}
}  // namespace

// Works on brushHandle_ rather than a derived handle_, so it serves all four kinds and can still
// run from ~Brush, when the derived part is already destroyed.
bool Brush::Delete() { return GDIP_DELETE(GdipDeleteBrush, brushHandle_); }

bool Brush::Clone(Brush& copy) {
  // Starts null so that Hand gets a null handle, not an undefined one, when the flat function is
  // missing and writes nothing.
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipCloneBrush, brushHandle_, &received), copy, received);
}

// 0 is both the solid type and the value Get starts from, so only lastGdiplusStatus tells a solid
// brush from a failed call.
int Brush::GetType() { return GDIP_GET(int, GdipGetBrushType, brushHandle_); }

// The colour is one 32-bit value with alpha in the top byte: 0x80FF0000 is a half-transparent red.
bool SolidBrush::Create(Argb colour) { return Adopt(GDIP_CALL(GdipCreateSolidFill, colour, &handle_), handle_); }

// Tiling makes the gradient start over beyond the two points: with points at x = 0 and x = 100 on
// one horizontal line, x = 150 gets the same colour as x = 50.
bool LinearGradientBrush::Create(const PointF& start, const PointF& end, Argb startColour, Argb endColour) {
  return Adopt(GDIP_CALL(GdipCreateLineBrush, &start, &end, startColour, endColour, kLinearWrapMode, &handle_),
               handle_);
}

// Replaces the simple two-colour run with a list of stops: red, white and blue at 0, 0.5 and 1 put
// white halfway. Only the array lengths are checked here; the position values reach GDI+ as given.
bool LinearGradientBrush::SetPresetBlend(const std::vector<Argb>& colours, const std::vector<float>& positions) {
  if (!PairBounded(colours, positions)) return false;
  return GDIP_OK(GdipSetLinePresetBlend, handle_, colours.data(), positions.data(), static_cast<int>(colours.size()));
}

// With focus 0.5 and scale 1 the colour runs from the start colour to the full end colour at the
// middle and back again; scale 0.5 goes only half of the way towards the end colour.
bool LinearGradientBrush::SetLinearBlend(float focus, float scale) {
  return GDIP_OK(GdipSetLineLinearBlend, handle_, focus, scale);
}

// Unlike CreateFromPoints this passes no wrap mode, so GDI+'s own default holds until SetWrapMode
// is called.
bool PathGradientBrush::CreateFromPath(const GraphicsPath& path) {
  return Adopt(GDIP_CALL(GdipCreatePathGradientFromPath, path.GetNativeHandle(), &handle_), handle_);
}

bool PathGradientBrush::SetCenterColor(Argb colour) { return GDIP_OK(GdipSetPathGradientCenterColor, handle_, colour); }

bool PathGradientBrush::SetSurroundColors(const std::vector<Argb>& colours, int* count) {
  // GDI+ both reads the count and writes it back, so `applied` must point at a writable int.
  // Without a caller's `count` that is the local `all`, and the number written back is dropped.
  int all = static_cast<int>(colours.size());
  int* applied = count ? count : &all;
  // GDI+ reads *applied elements from the array, so the count must lie between 0 and the array
  // size. With 5 colours, no `count` offers all 5, a count of 3 offers the first 3, and 7 is
  // refused with `count` unchanged.
  if (*applied < 0 || *applied > static_cast<int>(colours.size())) {
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return false;
  }
  return GDIP_OK(GdipSetPathGradientSurroundColorsWithCount, handle_, colours.data(), applied);
}

bool PathGradientBrush::SetCenterPoint(const PointF& centre) {
  return GDIP_OK(GdipSetPathGradientCenterPoint, handle_, &centre);
}

// Scales of 0.5 and 0.5 fill a half-size copy of the boundary around the centre point with the
// centre colour, so the gradient runs only between that copy and the real boundary.
bool PathGradientBrush::SetFocusScales(float xScale, float yScale) {
  return GDIP_OK(GdipSetPathGradientFocusScales, handle_, xScale, yScale);
}

bool TextureBrush::Create(const Image& image, std::optional<int> wrapMode) {
  return Adopt(GDIP_CALL(GdipCreateTexture, image.GetNativeHandle(), wrapMode.value_or(kTextureWrapMode), &handle_),
               handle_);
}

// ---- the remaining operations ----

bool SolidBrush::SetColor(Argb colour) { return GDIP_OK(GdipSetSolidFillColor, handle_, colour); }
// A failed call yields 0, which is also a valid fully transparent black; lastGdiplusStatus tells
// them apart.
Argb SolidBrush::GetColor() { return GDIP_GET(Argb, GdipGetSolidFillColor, handle_); }

// Integer records must go to the flat functions ending in I. Convert only reinterprets the record
// pointer and compares sizes, so a PointI given to the float function would compile and have its
// bits misread as floats.
bool LinearGradientBrush::CreateI(const PointI& start, const PointI& end, Argb startColour, Argb endColour) {
  return Adopt(GDIP_CALL(GdipCreateLineBrushI, &start, &end, startColour, endColour, kLinearWrapMode, &handle_),
               handle_);
}
// The rectangle fixes where the gradient begins and ends, `mode` its direction; when omitted, the
// colours run from the left edge to the right edge.
bool LinearGradientBrush::CreateFromRect(const RectF& rect, Argb startColour, Argb endColour,
                                         std::optional<int> mode) {
  return Adopt(GDIP_CALL(GdipCreateLineBrushFromRect, &rect, startColour, endColour, mode.value_or(kHorizontal),
                         kLinearWrapMode, &handle_),
               handle_);
}
bool LinearGradientBrush::CreateFromRectI(const RectI& rect, Argb startColour, Argb endColour,
                                          std::optional<int> mode) {
  return Adopt(GDIP_CALL(GdipCreateLineBrushFromRectI, &rect, startColour, endColour, mode.value_or(kHorizontal),
                         kLinearWrapMode, &handle_),
               handle_);
}
// The angle is in degrees, clockwise from the x-axis. Leaving out `angleScalable` counts as false,
// so the angle is not adapted to the rectangle's proportions.
bool LinearGradientBrush::CreateFromRectWithAngle(const RectF& rect, Argb startColour, Argb endColour, float angle,
                                                  std::optional<bool> angleScalable) {
  return Adopt(GDIP_CALL(GdipCreateLineBrushFromRectWithAngle, &rect, startColour, endColour, angle,
                         angleScalable.value_or(false) ? TRUE : FALSE, kLinearWrapMode, &handle_),
               handle_);
}
bool LinearGradientBrush::CreateFromRectWithAngleI(const RectI& rect, Argb startColour, Argb endColour, float angle,
                                                   std::optional<bool> angleScalable) {
  return Adopt(GDIP_CALL(GdipCreateLineBrushFromRectWithAngleI, &rect, startColour, endColour, angle,
                         angleScalable.value_or(false) ? TRUE : FALSE, kLinearWrapMode, &handle_),
               handle_);
}
bool LinearGradientBrush::GetColors(Argb& startColour, Argb& endColour) {
  // The flat function writes both colours through a single pointer, so it needs two adjacent
  // elements, not two separate outputs.
  Argb colours[2] = {};
  int status = GDIP_CALL(GdipGetLineColors, handle_, &colours[0]);
  // Both outputs are assigned whatever the status, so a call that wrote nothing leaves them at 0
  // instead of their earlier values.
  startColour = colours[0];
  endColour = colours[1];
  return status == kStatusOk;
}
bool LinearGradientBrush::SetColors(Argb startColour, Argb endColour) {
  return GDIP_OK(GdipSetLineColors, handle_, startColour, endColour);
}
RectF LinearGradientBrush::GetRect() { return GDIP_GET(RectF, GdipGetLineRect, handle_); }
RectI LinearGradientBrush::GetRectI() { return GDIP_GET(RectI, GdipGetLineRectI, handle_); }
bool LinearGradientBrush::SetGammaCorrection(bool useGamma) {
  return GDIP_OK(GdipSetLineGammaCorrection, handle_, useGamma ? TRUE : FALSE);
}
// BOOL is an integer type, so comparing with FALSE accepts any nonzero value as true. A failed
// call also reads as false.
bool LinearGradientBrush::GetGammaCorrection() { return GDIP_GET(BOOL, GdipGetLineGammaCorrection, handle_) != FALSE; }
// A factor is the share of the end colour at its position: factors 0, 1, 0 at positions 0, 0.5, 1
// peak in the middle.
bool LinearGradientBrush::SetBlend(const std::vector<float>& factors, const std::vector<float>& positions) {
  if (!PairBounded(factors, positions)) return false;
  return GDIP_OK(GdipSetLineBlend, handle_, Data(factors), Data(positions), Count(factors));
}
int LinearGradientBrush::GetBlend(std::vector<float>& factors, std::vector<float>& positions) {
  // The arrays are sized by the first call and filled by the second, so the brush's blend must not
  // change between the two.
  return GetBlendArrays(
      factors, positions, [&](INT* count) { return GDIP_CALL(GdipGetLineBlendCount, handle_, count); },
      [&](float* f, float* p, INT count) { GDIP_CALL(GdipGetLineBlend, handle_, f, p, count); });
}
int LinearGradientBrush::GetPresetBlend(std::vector<Argb>& colours, std::vector<float>& positions) {
  return GetBlendArrays(
      colours, positions, [&](INT* count) { return GDIP_CALL(GdipGetLinePresetBlendCount, handle_, count); },
      [&](Argb* c, float* p, INT count) { GDIP_CALL(GdipGetLinePresetBlend, handle_, c, p, count); });
}
// Takes the same arguments as SetLinearBlend but shapes the falloff as a bell curve instead of
// straight ramps.
bool LinearGradientBrush::SetSigmaBlend(float focus, float scale) {
  return GDIP_OK(GdipSetLineSigmaBlend, handle_, focus, scale);
}
int LinearGradientBrush::GetWrapMode() { return GDIP_GET(int, GdipGetLineWrapMode, handle_); }
bool LinearGradientBrush::SetWrapMode(int wrapMode) { return GDIP_OK(GdipSetLineWrapMode, handle_, wrapMode); }
// The native handle is passed by value, so GDI+ can only fill an existing matrix: `matrix` must
// already hold one, as none is created here.
bool LinearGradientBrush::GetTransform(Matrix& matrix) {
  return GDIP_OK(GdipGetLineTransform, handle_, matrix.GetNativeHandle());
}
bool LinearGradientBrush::SetTransform(const Matrix& matrix) {
  return GDIP_OK(GdipSetLineTransform, handle_, matrix.GetNativeHandle());
}
bool LinearGradientBrush::ResetTransform() { return GDIP_OK(GdipResetLineTransform, handle_); }
// Combines with the brush's current transform, where SetTransform replaces it.
bool LinearGradientBrush::MultiplyTransform(const Matrix& matrix, std::optional<int> order) {
  return GDIP_OK(GdipMultiplyLineTransform, handle_, matrix.GetNativeHandle(), order.value_or(kPrepend));
}
// The order matters once a transform is set: if the brush already scales by 2, a prepended dx of
// 10 shifts the pattern by 20, an appended one by 10.
bool LinearGradientBrush::TranslateTransform(float dx, float dy, std::optional<int> order) {
  return GDIP_OK(GdipTranslateLineTransform, handle_, dx, dy, order.value_or(kPrepend));
}
bool LinearGradientBrush::ScaleTransform(float sx, float sy, std::optional<int> order) {
  return GDIP_OK(GdipScaleLineTransform, handle_, sx, sy, order.value_or(kPrepend));
}
bool LinearGradientBrush::RotateTransform(float angle, std::optional<int> order) {
  return GDIP_OK(GdipRotateLineTransform, handle_, angle, order.value_or(kPrepend));
}

// An empty list is passed on as a null pointer with count 0, so it is GDI+'s status that decides
// the result.
bool PathGradientBrush::CreateFromPoints(const std::vector<PointF>& points, std::optional<int> wrapMode) {
  return Adopt(GDIP_CALL(GdipCreatePathGradient, Data(points), Count(points), wrapMode.value_or(kPathWrapMode),
                         &handle_),
               handle_);
}
bool PathGradientBrush::CreateFromPointsI(const std::vector<PointI>& points, std::optional<int> wrapMode) {
  return Adopt(GDIP_CALL(GdipCreatePathGradientI, Data(points), Count(points), wrapMode.value_or(kPathWrapMode),
                         &handle_),
               handle_);
}
Argb PathGradientBrush::GetCenterColor() { return GDIP_GET(Argb, GdipGetPathGradientCenterColor, handle_); }
int PathGradientBrush::GetPointCount() { return GDIP_GET(INT, GdipGetPathGradientPointCount, handle_); }
int PathGradientBrush::GetSurroundColorCount() { return GDIP_GET(INT, GdipGetPathGradientSurroundColorCount, handle_); }
// Room must be made before the call: if GetSurroundColorCount gives 4, resize `colours` to 4 and
// pass a `count` of 4.
bool PathGradientBrush::GetSurroundColors(std::vector<Argb>& colours, int& count) {
  if (count < 0 || static_cast<std::size_t>(count) > colours.size()) {
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return false;
  }
  // `count` is overwritten by GDI+ here, so set it again before reusing the variable for another
  // call.
  return GDIP_OK(GdipGetPathGradientSurroundColorsWithCount, handle_, Data(colours), &count);
}
bool PathGradientBrush::GetPath(GraphicsPath& path) {
  return GDIP_OK(GdipGetPathGradientPath, handle_, path.GetNativeHandle());
}
bool PathGradientBrush::GetPath2(GraphicsPath& path) {
  return GDIP_OK(GdipGetPathGradientPath, handle_, path.GetNativeHandle());
}
PointF PathGradientBrush::GetCenterPoint() { return GDIP_GET(PointF, GdipGetPathGradientCenterPoint, handle_); }
PointI PathGradientBrush::GetCenterPointI() { return GDIP_GET(PointI, GdipGetPathGradientCenterPointI, handle_); }
// Makes the same flat call as SetCenterPoint, so a change to one belongs in the other too.
bool PathGradientBrush::SetCenterPoint2(const PointF& centre) {
  return GDIP_OK(GdipSetPathGradientCenterPoint, handle_, &centre);
}
RectF PathGradientBrush::GetRect() { return GDIP_GET(RectF, GdipGetPathGradientRect, handle_); }
RectI PathGradientBrush::GetRectI() { return GDIP_GET(RectI, GdipGetPathGradientRectI, handle_); }
bool PathGradientBrush::SetGammaCorrection(bool useGamma) {
  return GDIP_OK(GdipSetPathGradientGammaCorrection, handle_, useGamma ? TRUE : FALSE);
}
bool PathGradientBrush::GetGammaCorrection() {
  return GDIP_GET(BOOL, GdipGetPathGradientGammaCorrection, handle_) != FALSE;
}
// Positions run from the boundary at 0 to the centre at 1, and a factor is the share of the centre
// colour there.
bool PathGradientBrush::SetBlend(const std::vector<float>& factors, const std::vector<float>& positions) {
  if (!PairBounded(factors, positions)) return false;
  return GDIP_OK(GdipSetPathGradientBlend, handle_, Data(factors), Data(positions), Count(factors));
}
int PathGradientBrush::GetBlend(std::vector<float>& factors, std::vector<float>& positions) {
  return GetBlendArrays(
      factors, positions, [&](INT* count) { return GDIP_CALL(GdipGetPathGradientBlendCount, handle_, count); },
      [&](float* f, float* p, INT count) { GDIP_CALL(GdipGetPathGradientBlend, handle_, f, p, count); });
}
// GDI+ writes straight into the caller's floats; unlike GetColors, nothing is zeroed first, so use
// them only when the result is true.
bool PathGradientBrush::GetFocusScales(float& xScale, float& yScale) {
  return GDIP_OK(GdipGetPathGradientFocusScales, handle_, &xScale, &yScale);
}
// The colour at position 0 lies on the boundary and the one at position 1 at the centre.
bool PathGradientBrush::SetPresetBlend(const std::vector<Argb>& colours, const std::vector<float>& positions) {
  if (!PairBounded(colours, positions)) return false;
  return GDIP_OK(GdipSetPathGradientPresetBlend, handle_, Data(colours), Data(positions), Count(colours));
}
int PathGradientBrush::GetPresetBlend(std::vector<Argb>& colours, std::vector<float>& positions) {
  return GetBlendArrays(
      colours, positions, [&](INT* count) { return GDIP_CALL(GdipGetPathGradientPresetBlendCount, handle_, count); },
      [&](Argb* c, float* p, INT count) { GDIP_CALL(GdipGetPathGradientPresetBlend, handle_, c, p, count); });
}
bool PathGradientBrush::SetSigmaBlend(float focus, float scale) {
  return GDIP_OK(GdipSetPathGradientSigmaBlend, handle_, focus, scale);
}
bool PathGradientBrush::SetLinearBlend(float focus, float scale) {
  return GDIP_OK(GdipSetPathGradientLinearBlend, handle_, focus, scale);
}
// A failed call gives 0, the same value as tile mode.
int PathGradientBrush::GetWrapMode() { return GDIP_GET(int, GdipGetPathGradientWrapMode, handle_); }
bool PathGradientBrush::SetWrapMode(int wrapMode) { return GDIP_OK(GdipSetPathGradientWrapMode, handle_, wrapMode); }
bool PathGradientBrush::GetTransform(Matrix& matrix) {
  return GDIP_OK(GdipGetPathGradientTransform, handle_, matrix.GetNativeHandle());
}
bool PathGradientBrush::SetTransform(const Matrix& matrix) {
  return GDIP_OK(GdipSetPathGradientTransform, handle_, matrix.GetNativeHandle());
}
bool PathGradientBrush::ResetTransform() { return GDIP_OK(GdipResetPathGradientTransform, handle_); }
bool PathGradientBrush::MultiplyTransform(const Matrix& matrix, std::optional<int> order) {
  return GDIP_OK(GdipMultiplyPathGradientTransform, handle_, matrix.GetNativeHandle(), order.value_or(kPrepend));
}
bool PathGradientBrush::TranslateTransform(float dx, float dy, std::optional<int> order) {
  return GDIP_OK(GdipTranslatePathGradientTransform, handle_, dx, dy, order.value_or(kPrepend));
}
bool PathGradientBrush::ScaleTransform(float sx, float sy, std::optional<int> order) {
  return GDIP_OK(GdipScalePathGradientTransform, handle_, sx, sy, order.value_or(kPrepend));
}
bool PathGradientBrush::RotateTransform(float angle, std::optional<int> order) {
  return GDIP_OK(GdipRotatePathGradientTransform, handle_, angle, order.value_or(kPrepend));
}

bool TextureBrush::CreateFromRect(const Image& image, float x, float y, float width, float height,
                                  std::optional<int> wrapMode) {
  // The flat function takes the wrap mode before the rectangle, unlike this method. Convert casts
  // any number to any numeric parameter, so swapped arguments would still compile.
  return Adopt(GDIP_CALL(GdipCreateTexture2, image.GetNativeHandle(), wrapMode.value_or(kTextureWrapMode), x, y,
                         width, height, &handle_),
               handle_);
}
bool TextureBrush::CreateFromRectI(const Image& image, int x, int y, int width, int height,
                                   std::optional<int> wrapMode) {
  return Adopt(GDIP_CALL(GdipCreateTexture2I, image.GetNativeHandle(), wrapMode.value_or(kTextureWrapMode), x, y,
                         width, height, &handle_),
               handle_);
}
// There is no wrap mode parameter here; SetWrapMode can set one afterwards. `attributes` is passed
// as an untyped handle, so the compiler cannot catch a wrapper that holds some other kind of
// native object.
bool TextureBrush::CreateWithAttributes(const Image& image, float x, float y, float width, float height,
                                        const GdiplusObject& attributes) {
  return Adopt(GDIP_CALL(GdipCreateTextureIA, image.GetNativeHandle(), attributes.GetNativeHandle(), x, y, width,
                         height, &handle_),
               handle_);
}
bool TextureBrush::CreateWithAttributesI(const Image& image, int x, int y, int width, int height,
                                         const GdiplusObject& attributes) {
  return Adopt(GDIP_CALL(GdipCreateTextureIAI, image.GetNativeHandle(), attributes.GetNativeHandle(), x, y, width,
                         height, &handle_),
               handle_);
}
bool TextureBrush::GetTransform(Matrix& matrix) {
  return GDIP_OK(GdipGetTextureTransform, handle_, matrix.GetNativeHandle());
}
bool TextureBrush::SetTransform(const Matrix& matrix) {
  return GDIP_OK(GdipSetTextureTransform, handle_, matrix.GetNativeHandle());
}
bool TextureBrush::ResetTransform() { return GDIP_OK(GdipResetTextureTransform, handle_); }
// As with the gradient brushes, an omitted order prepends, so the new matrix acts before the
// transform already set.
bool TextureBrush::MultiplyTransform(const Matrix& matrix, std::optional<int> order) {
  return GDIP_OK(GdipMultiplyTextureTransform, handle_, matrix.GetNativeHandle(), order.value_or(kPrepend));
}
bool TextureBrush::TranslateTransform(float dx, float dy, std::optional<int> order) {
  return GDIP_OK(GdipTranslateTextureTransform, handle_, dx, dy, order.value_or(kPrepend));
}
bool TextureBrush::ScaleTransform(float sx, float sy, std::optional<int> order) {
  return GDIP_OK(GdipScaleTextureTransform, handle_, sx, sy, order.value_or(kPrepend));
}
bool TextureBrush::RotateTransform(float angle, std::optional<int> order) {
  return GDIP_OK(GdipRotateTextureTransform, handle_, angle, order.value_or(kPrepend));
}
int TextureBrush::GetWrapMode() { return GDIP_GET(int, GdipGetTextureWrapMode, handle_); }
bool TextureBrush::SetWrapMode(int wrapMode) { return GDIP_OK(GdipSetTextureWrapMode, handle_, wrapMode); }
bool TextureBrush::GetImage(Image& image) {
  // As in Clone, null is what Hand gets if nothing was written.
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipGetTextureImage, handle_, &received), image, received);
}

}  // namespace draw
