#include "child_process.h"

#include <windows.h>

namespace test_support {

namespace {

// A killed child's exit code, as a POSIX run reports a SIGKILL.
constexpr UINT kKilledExitCode = 128 + 9;

void CloseIfOpen(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

// Every child goes into one job that dies with the test: Windows has no parent-death signal.
HANDLE TestJob() {
    static const HANDLE job = [] {
        const HANDLE created = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (created != nullptr) {
            SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return created;
    }();
    return job;
}

// One argument as the C runtime's command-line parser reads it back.
std::string Quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

}  // namespace

struct ChildProcess::Native {
    HANDLE process = nullptr;
    HANDLE input = nullptr;
    HANDLE output = nullptr;  // the reader's end
    std::thread watchdog;     // ends the child at the end of its lifetime

    ~Native() { Release(); }
    void Release() {
        if (watchdog.joinable()) watchdog.join();
        CloseIfOpen(process);
    }
};

ChildProcess::Native* ChildProcess::NewNative() { return new Native; }

void ChildProcess::NativeDeleter::operator()(Native* native) const { delete native; }

bool ChildProcess::Start(std::chrono::seconds lifetime, StandardInput input) {
    if (!FinishPreviousRun()) return false;
    native_->Release();

    // Handles made to be inherited reach every child started meanwhile: one start at a time.
    static std::mutex starting;
    std::lock_guard lock(starting);
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE ourInput = nullptr;
    HANDLE ourOutput = nullptr;
    HANDLE childOutput = nullptr;
    if (input == StandardInput::Pipe) {
        if (!CreatePipe(&childInput, &ourInput, &inheritable, 0)) return false;
    } else {
        childInput = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 OPEN_EXISTING, 0, nullptr);
        if (childInput == INVALID_HANDLE_VALUE) return false;
    }
    if (!CreatePipe(&ourOutput, &childOutput, &inheritable, 0)) {
        CloseIfOpen(childInput);
        CloseIfOpen(ourInput);
        return false;
    }
    // Only the child's ends go to the child.
    if (ourInput != nullptr) SetHandleInformation(ourInput, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(ourOutput, HANDLE_FLAG_INHERIT, 0);

    // No application name: Windows finds the program as a command line does, ".exe" added.
    std::string commandLine = Quoted(std::filesystem::path(binary_).make_preferred().string());
    for (const std::string& argument : arguments_) commandLine += " " + Quoted(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = childOutput;
    PROCESS_INFORMATION started{};
    const std::string folder = folder_.string();
    const bool created = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                        nullptr, folder.c_str(), &startup, &started) != 0;
    CloseIfOpen(childInput);
    CloseIfOpen(childOutput);
    if (!created) {
        CloseIfOpen(ourInput);
        CloseIfOpen(ourOutput);
        return false;
    }
    AssignProcessToJobObject(TestJob(), started.hProcess);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);

    native_->process = started.hProcess;
    native_->input = ourInput;
    native_->output = ourOutput;
    const DWORD lifetimeMs = static_cast<DWORD>(std::chrono::milliseconds(lifetime).count());
    native_->watchdog = std::thread([process = started.hProcess, lifetimeMs] {
        if (WaitForSingleObject(process, lifetimeMs) == WAIT_TIMEOUT) TerminateProcess(process, kKilledExitCode);
    });
    reader_ = std::thread([this] { ReadOutput(); });
    return true;
}

// Windows programs end their lines with CR LF, the tests read them as LF alone. A CR at the end
// of a chunk waits for the next one.
void ChildProcess::ReadOutput() {
    char chunk[4096];
    DWORD count = 0;
    std::string text;
    while (ReadFile(native_->output, chunk, sizeof chunk, &count, nullptr) && count > 0) {
        text.append(chunk, count);
        size_t kept = 0;
        for (size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
            text[kept++] = text[at];
        }
        text.resize(kept);
        const bool returnPending = !text.empty() && text.back() == '\r';
        AppendOutput(text.data(), text.size() - (returnPending ? 1 : 0));
        text = returnPending ? "\r" : "";
    }
    AppendOutput(text.data(), text.size());
    CloseIfOpen(native_->output);
    EndOutput();
}

bool ChildProcess::SendText(const std::string& text) {
    if (native_->input == nullptr) return false;
    size_t written = 0;
    while (written < text.size()) {
        DWORD count = 0;
        if (!WriteFile(native_->input, text.data() + written, static_cast<DWORD>(text.size() - written), &count,
                       nullptr) ||
            count == 0) {
            return false;
        }
        written += count;
    }
    return true;
}

void ChildProcess::CloseInput() { CloseIfOpen(native_->input); }

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (exitCode_) return exitCode_;
    if (native_->process == nullptr) return std::nullopt;
    if (WaitForSingleObject(native_->process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(native_->process, &code)) return std::nullopt;
    exitCode_ = static_cast<int>(code);
    return exitCode_;
}

bool ChildProcess::IsRunning() { return native_->process != nullptr && !WaitForExit(0ms); }

void ChildProcess::Kill() {
    if (!IsRunning()) return;
    TerminateProcess(native_->process, kKilledExitCode);
    WaitForExit(10s);
}

}  // namespace test_support
