/*
 * Runs SafeRelativePath over tables of names, one that it must keep and two that it must refuse.
 * Kept names come back with forward slashes and without empty or single-dot parts, so "./a//b/./c"
 * gives "a/b/c"; refused ones give an empty result.
 */
#include "safe_path.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(SafeRelativePath, KeepsNamesInsideTheFolder) {
    const std::pair<const char*, const char*> kept[] = {
        {"a.dll", "a.dll"},         {"sub/b.txt", "sub/b.txt"},       {"sub\\b.txt", "sub/b.txt"},
        {"./a//b/./c", "a/b/c"},    {"..name/x..", "..name/x.."},     {"a/...", "a/..."},
        {"console.txt", "console.txt"}, {"com10", "com10"},           {"lpt0.log", "lpt0.log"},
    };
    for (const auto& [name, expected] : kept) {
        auto path = SafeRelativePath(name);
        ASSERT_TRUE(path) << name;
        EXPECT_EQ(path->generic_string(), expected);
    }
}

TEST(SafeRelativePath, RefusesWindowsDeviceNames) {
    const std::string refused[] = {"CON", "nul.txt", "sub/Aux.dll", "PRN.tar.gz", "com1", "LPT9.txt", "con .txt"};
    for (const auto& name : refused) EXPECT_FALSE(SafeRelativePath(name)) << '"' << name << '"';
}

TEST(SafeRelativePath, RefusesWhatCouldClimbOut) {
    // Held as std::string because the last entry has a zero byte inside: as a plain C string it
    // would end after "a" and be an acceptable name.
    const std::string refused[] = {"",       "..",          "../x",        "a/../../x",    "a/..",
                                   "/etc/x", "\\x",         "a\\..\\..\\x", "C:x",          "C:\\x",
                                   "a:b",    ".",           "./",          "//server/x",   std::string("a\0b", 3)};
    for (const auto& name : refused) EXPECT_FALSE(SafeRelativePath(name)) << '"' << name << '"';
}

}  // namespace
}  // namespace net
