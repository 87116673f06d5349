#pragma once
// The few console and timing services that differ between operating systems.

#include <cstddef>
#include <cstdint>

// One console line as fgets would give it (at most bufferSize - 1 characters, the line break
// kept) when a whole line is waiting; false at once when none is. Never blocks.
bool TryReadConsoleLine(char* buffer, size_t bufferSize);
// Waits for the next console line; false when the input has ended.
bool WaitForConsoleLine(char* buffer, size_t bufferSize);
void SetConsoleWindowTitle(const char* title);
// Console output shows at once, also when it goes to a pipe.
void ShowConsoleOutputAtOnce();
void SleepMilliseconds(uint32_t milliseconds);
