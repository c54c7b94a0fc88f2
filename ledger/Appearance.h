// Appearance and resets: the skin colour picker, the portrait, resetting the
// interface, wiping all data, and the about box.
#pragma once

#include <windows.h>

#include <optional>

namespace ledger {

// Registry item of the stored background colour (decimal COLORREF text).
inline constexpr const char* kBackgroundColourItem = "SYSTEM\\Quenlark\\ys";

// The stored background colour: the leading decimal number of the stored
// text truncated to a 32-bit integer (0 when the text holds none), or
// nothing when no colour is stored.
std::optional<COLORREF> StoredBackgroundColour();

// Main-menu button and the menu entry "更换皮肤(纯)": show `颜色选择器1`.
void ShowColourPicker();
void OnChangeSkinColourMenu();

// Focus lost by the colour picker: hides it.
void OnColourPickerBlur();

// Colour chosen in the picker: stores it as the background colour.
void OnBackgroundColourPicked();

// Double click on the portrait, and the menu entry "更换头像": the chosen
// file is copied byte for byte to tx.jpg beside the program and shown.
void OnPortraitDoubleClick();
void ChangePortrait();

// Deletes the stored colour and tx.jpg, tells the user and ends the program
// with exit code 0.
[[noreturn]] void ResetInterface();

// After two confirmations deletes both ledger files, the program's registry
// key and tx.jpg, tells the user and ends the program with exit code 0.
// Returns when the user declines either confirmation, and, after a box
// saying so, when a ledger file cannot be deleted (the key and tx.jpg stay).
void WipeAllData();

// The about box; its wording is a setting.
void ShowAbout();

}  // namespace ledger
