// The join request's repeat on mimbot's own clock: more than ten whole seconds after the last.

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "test_client_network.h"

namespace {

class JoinRequestRepeat : public ::testing::Test {
protected:
    void SetUp() override {
        network_ = std::make_unique<TestClientNetwork>();
        network_->active = true;
        network_->connected = true;
        testClientNetwork = network_.get();
        lastJoinRequest = 0;
    }
    void TearDown() override {
        testClientNetwork = nullptr;
        lastJoinRequest = 0;
    }

    std::unique_ptr<TestClientNetwork> network_;
};

TEST_F(JoinRequestRepeat, LeavesAtOnceThenOnlyWhenElevenWholeSecondsHavePassed) {
    const std::time_t start = 1'800'000'000;
    RunTestClientPass(start);
    EXPECT_EQ(lastJoinRequest, start) << "the first request goes at once";
    for (std::time_t later = start; later <= start + 10; ++later) {
        RunTestClientPass(later);
        EXPECT_EQ(lastJoinRequest, start) << later - start << " s later";
    }
    RunTestClientPass(start + 11);
    EXPECT_EQ(lastJoinRequest, start + 11);

    // Joined, or with the connection gone, nothing more is sent.
    network_->joined = true;
    RunTestClientPass(start + 30);
    network_->joined = false;
    network_->connected = false;
    RunTestClientPass(start + 40);
    EXPECT_EQ(lastJoinRequest, start + 11);
}

}  // namespace
