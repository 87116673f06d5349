#pragma once
// Cuts console input, as it arrives in pieces, into the lines that fgets would give.

#include <cstddef>
#include <string>

// Moves the next line out of pending into buffer: up to and including the line break, at most
// bufferSize - 1 characters; the unterminated rest once the input has ended. False, with
// nothing moved, while no such line is there.
bool TakeConsoleLine(std::string& pending, bool inputEnded, char* buffer, size_t bufferSize);
