// The translucent panel laid over the tab control: one object per program,
// created at start-up and destroyed at the end. Its operations arrive with
// the control skins' own work.
#pragma once

namespace skin {

class TranslucentPanel {
 public:
  TranslucentPanel();
  ~TranslucentPanel();
  TranslucentPanel(const TranslucentPanel&) = delete;
  TranslucentPanel& operator=(const TranslucentPanel&) = delete;
};

}  // namespace skin
