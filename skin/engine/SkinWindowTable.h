// Globals of the skin module: one record per skinned top-level window, and
// the background picture.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skin {

// One skinned top-level window; its 1-based position in SkinWindowTable is
// the window index.
struct SkinWindowRecord {
  HWND window = nullptr;
};

extern std::vector<std::unique_ptr<SkinWindowRecord>> SkinWindowTable;

// The background picture (JPEG bytes); absent when none is held.
extern std::optional<std::string> BackgroundImage;

}  // namespace skin
