#pragma once
// What the cross-platform tests share: where the Linux and the Windows programs are, how a
// Windows program is started (through wine), and its output without the CR of its line ends.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace cross_platform_test {

using namespace std::chrono_literals;

inline const std::filesystem::path kLinuxBinDir = DROVAK_BIN_DIR;
inline const std::filesystem::path kWineRun = DROVAK_WINE_RUN;
// A Windows program's start under wine takes longer than a Linux one's.
constexpr auto kWineStart = 30s;

// The Windows program's path, when the Windows build is there.
inline std::optional<std::filesystem::path> WindowsProgram(const std::string& name) {
    const char* folder = std::getenv("DROVAK_WINDOWS_BIN_DIR");
    if (folder == nullptr || !std::filesystem::exists(std::filesystem::path(folder) / name)) return std::nullopt;
    return std::filesystem::path(folder) / name;
}

#define WINDOWS_PROGRAM_OR_SKIP(variable, name)                                                           \
    const std::optional<std::filesystem::path> variable = cross_platform_test::WindowsProgram(name);      \
    if (!variable) GTEST_SKIP() << name << " is not in $DROVAK_WINDOWS_BIN_DIR (make windows, then make " \
                                           "test-windows)"

inline std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

}  // namespace cross_platform_test
