// Linked into every test program that drives a game host: a strict host that ends with native
// calls that broke their signatures fails the running test, once for each kind of call.

#include <gtest/gtest.h>

#include "native_checks.h"

namespace {

void failRunningTest(const std::vector<gamehost::ViolationGroup>& groups) {
    for (const gamehost::ViolationGroup& group : groups)
        ADD_FAILURE() << "the strict game host saw " << gamehost::describeViolations(group);
}

struct InstallReporter {
    InstallReporter() { gamehost::setViolationReporter(failRunningTest); }
} installReporter;

}  // namespace
