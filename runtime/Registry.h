// Registry items under HKEY_LOCAL_MACHINE. An item path is a key path and a
// value name joined by a backslash: "SYSTEM\Quenlark\ys" is the value ys of
// the key SYSTEM\Quenlark, and "SYSTEM\Quenlark\" its default value.
// Operations the user may not perform fail quietly (false, nothing shown).
#pragma once

#include <string>

namespace runtime {

// True when the value exists.
bool RegistryValueExists(const std::string& itemPath);

// Reads a string value (REG_SZ or REG_EXPAND_SZ, unexpanded; a DWORD reads
// as its decimal text); false when missing or unreadable.
bool ReadRegistryText(const std::string& itemPath, std::string& text);

// Writes a REG_SZ value, creating the key when missing; false on failure.
bool WriteRegistryText(const std::string& itemPath, const std::string& text);

// Deletes one value; false when it was not there or could not be deleted.
bool DeleteRegistryValue(const std::string& itemPath);

// Deletes an item: the value of that name under the parent key when one
// exists, otherwise the key of that whole path with its values and subkeys.
bool DeleteRegistryItem(const std::string& itemPath);

}  // namespace runtime
