#include "platform_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// Like fgets: up to and including the line break, at most bufferSize - 1 characters; the last
// unterminated rest once the input has ended.
bool TakePendingLine(char* buffer, size_t bufferSize) {
    if (bufferSize < 2) return false;
    const size_t limit = bufferSize - 1;
    const size_t lineBreak = pendingInput.find('\n');
    size_t length;
    if (lineBreak != std::string::npos && lineBreak < limit) {
        length = lineBreak + 1;
    } else if (pendingInput.size() >= limit) {
        length = limit;
    } else if (inputEnded && !pendingInput.empty()) {
        length = pendingInput.size();
    } else {
        return false;
    }
    std::memcpy(buffer, pendingInput.data(), length);
    buffer[length] = '\0';
    pendingInput.erase(0, length);
    return true;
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

void SleepMilliseconds(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
