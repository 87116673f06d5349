#include "key_wait.h"

#include <conio.h>
#include <windows.h>

#include <cstdio>

// A console gives its next key press; redirected input has no keys, only its next character.
void WaitForKey() {
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
        _getch();
    } else {
        std::getchar();
    }
}
