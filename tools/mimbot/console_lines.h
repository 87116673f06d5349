#pragma once
// Every line the test client prints: plain text (never a format), cut to 127 characters, and
// flushed at once so that whoever reads a pipe sees it as it happens.

#include <string_view>

inline constexpr size_t kConsoleLineKeep = 127;

// Writes the text, cut to kConsoleLineKeep characters, and a line end.
void PrintLine(std::string_view text);
