#pragma once
// The system's own words for why a call failed, for lines the operator reads.

#include <string>

// The reason the last failed system call of this thread left behind (errno here; on Windows
// its own error code where the C runtime left none), as the system words it: "No such file or
// directory".
std::string LastSystemErrorText();
