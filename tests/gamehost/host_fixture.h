#pragma once
// A host in a temporary working folder, and a short way to call natives as a plug-in does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "game_host.h"
#include "script_hook.h"
#include "temporary_folder.h"

namespace gamehost_test {

// The step through uint32_t keeps the high half zero: -1 becomes 0x00000000FFFFFFFF. A direct
// widening would extend the sign, which the host reports as a violation.
inline uint64_t intSlot(int32_t value) { return static_cast<uint32_t>(value); }

// Carries the bit pattern, not the converted number: 1.0f becomes 0x3F800000 in the low half.
inline uint64_t floatSlot(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline uint64_t pointerSlot(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// The offset is in bytes because the parts of a vector lie one per slot, at 0, 8 and 16.
inline float floatAt(const uint64_t* result, size_t byteOffset) {
    float value;
    std::memcpy(&value, reinterpret_cast<const char*>(result) + byteOffset, sizeof value);
    return value;
}

// The order is fixed: the hash opens the call, the arguments follow from first to last, and
// nativeCall runs it.
inline uint64_t* invoke(uint64_t hash, std::initializer_list<uint64_t> args) {
    nativeInit(hash);
    for (uint64_t arg : args) nativePush64(arg);
    return nativeCall();
}

inline int32_t invokeInt(uint64_t hash, std::initializer_list<uint64_t> args) {
    return static_cast<int32_t>(static_cast<uint32_t>(invoke(hash, args)[0]));
}

class TempFolder {
public:
    TempFolder() {
        path_ = test_support::MakeTemporaryFolder("gamehost-test-");
    }
    ~TempFolder() { remove(); }
    void remove() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class HostTest : public ::testing::Test {
protected:
    gamehost::HostOptions options() {
        gamehost::HostOptions options;
        options.workingDirectory = folder_.path().string();
        options.wallClockStart = 1464782400;  // 1 June 2016, 12:00 UTC
        return options;
    }
    void makeHost() { makeHost(options()); }
    void makeHost(gamehost::HostOptions options) {
        // make_unique would otherwise build the new host while the old one is still installed, and
        // the constructor refuses that with a logic_error.
        host_.reset();  // one host at a time
        host_ = std::make_unique<gamehost::GameHost>(std::move(options));
    }
    void SetUp() override { makeHost(); }
    void TearDown() override { host_.reset(); }

    gamehost::GameHost& host() { return *host_; }
    gamehost::World& world() { return host_->world(); }

    // A "dilettante" made through the natives, as the plug-in makes its vehicles.
    int32_t makeVehicle(float x, float y, float z, float heading = 90.0f) {
        uint32_t model = gamehost::hashText("dilettante");
        // A model with 0 frames is loaded as soon as it is requested, so the vehicle can be
        // created without running a frame; one that is not loaded would give handle 0.
        world().addModel(model, 0);
        invoke(0x963D27A58DF860AC, {model});
        return invokeInt(0xAF35D0D2583051B0, {model, floatSlot(x), floatSlot(y), floatSlot(z), floatSlot(heading), 0, 1});
    }

    // The statement of a death test. Its child process runs the fixture afresh, in a folder of
    // its own, and ends without the fixture's clean-up: that folder goes before the action.
    template <class Action>
    void dieLeavingNoFolder(Action action) {
        folder_.remove();
        action();
    }

    // Declared before the host and so destroyed after it, which keeps the working folder in place
    // for as long as the host lives.
    TempFolder folder_;
    std::unique_ptr<gamehost::GameHost> host_;
};

}  // namespace gamehost_test
