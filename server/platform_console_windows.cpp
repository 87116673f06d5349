#include "platform_console.h"

#include "console_line_split.h"

#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Windows cannot ask a console or a pipe whether a whole line waits without taking it, so one
// thread reads standard input as it comes and the main loop takes finished lines from here.
struct ConsoleInput {
    std::mutex lock;
    std::condition_variable arrived;
    std::string pending;
    bool ended = false;
};

ConsoleInput& Input() {
    static ConsoleInput* input = [] {
        auto* created = new ConsoleInput;  // the reader may still wait in ReadFile at exit
        std::thread([created] {
            const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
            char chunk[4096];
            DWORD count = 0;
            while (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
                   ReadFile(handle, chunk, sizeof chunk, &count, nullptr) && count > 0) {
                std::lock_guard guard(created->lock);
                created->pending.append(chunk, count);
                created->arrived.notify_all();
            }
            std::lock_guard guard(created->lock);
            created->ended = true;
            created->arrived.notify_all();
        }).detach();
        return created;
    }();
    return *input;
}

}  // namespace

bool TryReadConsoleLine(char* buffer, size_t bufferSize) {
    ConsoleInput& input = Input();
    std::lock_guard guard(input.lock);
    return TakeConsoleLine(input.pending, input.ended, buffer, bufferSize);
}

bool WaitForConsoleLine(char* buffer, size_t bufferSize) {
    ConsoleInput& input = Input();
    std::unique_lock guard(input.lock);
    while (!TakeConsoleLine(input.pending, input.ended, buffer, bufferSize)) {
        if (input.ended) return false;
        input.arrived.wait(guard);
    }
    return true;
}

void SetConsoleWindowTitle(const char* title) { SetConsoleTitleA(title); }

// Windows' C runtime has no line buffering (it takes _IOLBF for full buffering): nothing waits.
void ShowConsoleOutputAtOnce() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

void SleepMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }
