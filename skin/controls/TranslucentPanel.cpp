/*
 * Compiles the defaulted constructor and destructor here; the panel holds no state.
 */
#include "skin/controls/TranslucentPanel.h"

namespace skin {

TranslucentPanel::TranslucentPanel() = default;
TranslucentPanel::~TranslucentPanel() = default;

}  // namespace skin
