/*
 * Compiles the defaulted constructor and destructor here; the bar holds no state.
 */
#include "skin/controls/IconNavBar.h"

namespace skin {

IconNavBar::IconNavBar() = default;
IconNavBar::~IconNavBar() = default;

}  // namespace skin
