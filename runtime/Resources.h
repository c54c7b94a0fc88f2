// Data stored with the program as RCDATA resources.
#pragma once

#include <string>

namespace runtime {

// Copies the RCDATA resource `name` of the program module into `bytes`;
// false (bytes emptied) when there is no such resource.
bool LoadResourceBytes(const char* name, std::string& bytes);

}  // namespace runtime
