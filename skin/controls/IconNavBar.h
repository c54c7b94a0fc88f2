// The icon navigation bar on the banner picture box: one object per program,
// created at start-up and destroyed at the end. Its operations arrive with
// the control skins' own work.
#pragma once

namespace skin {

class IconNavBar {
 public:
  IconNavBar();
  ~IconNavBar();
  IconNavBar(const IconNavBar&) = delete;
  IconNavBar& operator=(const IconNavBar&) = delete;
};

}  // namespace skin
