/*
 * Counts and lists the font families of a collection, giving each native family to a wrapper.
 */
#include "draw/FontCollection.h"

#include "draw/FlatCall.h"

namespace draw {

int FontCollection::GetFamilyCount() { return GDIP_GET(INT, GdipGetFontCollectionFamilyCount, handle_); }

int FontCollection::GetFamilies(int wanted, std::vector<FontFamily>& families) {
  if (wanted < 1) {
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return 0;
  }
  families.clear();
  families.resize(wanted);
  // Starts as nulls, so with 5 wanted and 3 found the last 2 wrappers stay empty.
  std::vector<void*> handles(wanted, nullptr);
  INT found = 0;
  if (GDIP_CALL(GdipGetFontCollectionFamilyList, handle_, wanted, handles.data(), &found) != kStatusOk) return 0;
  for (int i = 0; i < wanted; ++i) families[i].SetNativeHandle(handles[i]);
  return found;
}

}  // namespace draw
