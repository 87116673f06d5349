#include "platform_console.h"

#include "console_line_split.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// Bytes read from standard input that do not yet form a line handed out.
std::string pendingInput;
bool inputEnded = false;

// Reads what is waiting (or, when wait is set, blocks until something is); marks the end of
// input once it is reached so that it is never polled again.
void FillPendingInput(bool wait) {
    if (inputEnded) return;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, wait ? -1 : 0);
    if (ready < 0) {
        if (errno != EINTR) inputEnded = true;
        return;
    }
    if (ready == 0) return;
    if (input.revents & POLLNVAL) {
        inputEnded = true;
        return;
    }
    char chunk[4096];
    const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
    if (count > 0) {
        pendingInput.append(chunk, static_cast<size_t>(count));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputEnded = true;
    }
}

bool TakePendingLine(char* buffer, size_t bufferSize) {
    return TakeConsoleLine(pendingInput, inputEnded, buffer, bufferSize);
}

}  // namespace

bool TryReadConsoleLine(char* buffer, size_t bufferSize) {
    if (TakePendingLine(buffer, bufferSize)) return true;
    FillPendingInput(false);
    return TakePendingLine(buffer, bufferSize);
}

bool WaitForConsoleLine(char* buffer, size_t bufferSize) {
    while (!TakePendingLine(buffer, bufferSize)) {
        if (inputEnded) return false;
        FillPendingInput(true);
    }
    return true;
}

void SetConsoleWindowTitle(const char* title) {
    // A terminal takes the title as an escape sequence; a pipe or file must not get it.
    if (isatty(STDOUT_FILENO)) {
        std::printf("\033]0;%s\007", title);
        std::fflush(stdout);
    }
}

void ShowConsoleOutputAtOnce() { std::setvbuf(stdout, nullptr, _IOLBF, 0); }

void SleepMilliseconds(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
