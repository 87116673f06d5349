#pragma once
// The server console: one typed line at a time, read between passes of the main loop.

#include <cstddef>

struct ServerNetwork;

inline constexpr size_t kConsoleLineSize = 256;  // 255 characters and a zero

enum class ConsoleResult { Continue, Quit };

// Removes a line break at the start (the line becomes empty) and up to two CR or LF
// characters at the end.
void TrimConsoleLine(char* line);

// Acts on one trimmed line ("quit", "pingmaster", "playertest", "stat", "playerlist", "ban");
// any other line goes to every client as chat. "quit" only prints and answers Quit: the caller
// ends the server.
ConsoleResult HandleConsoleCommand(const char* line, ServerNetwork& network);
