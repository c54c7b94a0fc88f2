/*
 * Defines the two skin globals, which start empty and absent.
 */
#include "skin/engine/SkinWindowTable.h"

namespace skin {

std::vector<std::unique_ptr<SkinWindowRecord>> SkinWindowTable;
std::optional<std::string> BackgroundImage;

}  // namespace skin
