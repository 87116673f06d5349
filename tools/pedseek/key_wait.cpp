/*
 * Blocks for one keypress on Windows, elsewhere for standard input.
 */
#include "key_wait.h"

#ifdef _WIN32
#include <conio.h>

void WaitForKey() { _getch(); }
#else
#include <cstdio>

void WaitForKey() { std::getchar(); }
#endif
