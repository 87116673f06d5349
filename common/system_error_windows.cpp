#include "system_error.h"

#include <windows.h>

#include <cerrno>
#include <system_error>

std::string LastSystemErrorText() {
    // The callers fail in the C runtime (its files and streams), which leaves errno and its own
    // text; Windows' code is the reason only where the runtime gave none.
    const int error = errno;
    if (error != 0) return std::generic_category().message(error);
    const DWORD code = GetLastError();
    if (code == 0) return "the system gave no reason";
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length == 0 ? "Windows error " + std::to_string(code) : std::string(text, length);
    LocalFree(text);
    // Windows ends its sentences with a full stop and a line break; the lines that show it do not.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}
