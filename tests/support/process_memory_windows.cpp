#include "process_memory.h"

#include <windows.h>
// after windows.h, which it builds on
#include <psapi.h>

namespace test_support {

size_t ResidentBytes(int pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return 0;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool read = GetProcessMemoryInfo(process, &counters, sizeof counters) != 0;
    CloseHandle(process);
    return read ? counters.WorkingSetSize : 0;
}

}  // namespace test_support
