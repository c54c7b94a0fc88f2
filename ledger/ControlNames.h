// Names of MainWindow's controls that more than one ledger module reaches.
#pragma once

namespace ledger {

inline constexpr const char* kTabControl = "选择夹1";
inline constexpr const char* kNoticeLine = "标签操作提示";
inline constexpr const char* kIncomeList = "超级列表收入";
inline constexpr const char* kExpenseList = "超级列表支出";
inline constexpr const char* kPortraitBox = "图片框2";

}  // namespace ledger
