// The program directory: the directory of the program file, without a
// trailing separator.
#pragma once

#include <string>

namespace runtime {

std::string ProgramDirectory();

// Makes ProgramDirectory return `directory` (tests); the empty text restores
// the directory of the program file.
void OverrideProgramDirectory(const std::string& directory);

}  // namespace runtime
