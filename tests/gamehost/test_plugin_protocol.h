#pragma once
// What the test plug-in and the tests agree on: natives with hashes no game has, which the
// plug-in calls to ask what to do and to mark what it did. The host records them like any other.

#include <cstdint>

namespace test_plugin {

constexpr uint64_t SCENARIO = 0x7E57000000000000;       // () -> the scenario below
constexpr uint64_t PASS = 0x7E57000000000001;           // (pass number) at the start of each pass
constexpr uint64_t KEY = 0x7E57000000000002;            // (handler 1 or 2, key, wasDownBefore, isUpNow)
constexpr uint64_t RETURNED_FROM_WAIT = 0x7E57000000000003;  // (depth) on the way back up
constexpr uint64_t PACKING = 0x7E57000000000004;        // (-1, 1.0f, text)
constexpr uint64_t MODEL = 0x7E57000000000005;          // () -> the model to load
constexpr uint64_t MODEL_LOADED = 0x7E57000000000006;   // (model)
constexpr uint64_t MODEL_GIVEN_UP = 0x7E57000000000007; // (model)
constexpr uint64_t DETACHED = 0x7E57000000000008;       // () in the detach entry

enum Scenario : uint32_t {
    PASSES = 0,        // marks each pass only; handler 2 waits on W before marking
    DEEP_WAIT = 1,     // waits five calls deep, marks each level on the way back
    LOAD_MODEL = 2,    // loads the MODEL answer as the client does, once
    EXIT_IN_SCRIPT = 3,  // on pass 3: message box "bye" / "ERROR", then exit code 7
    TIMED_WAIT = 4,    // waits 100 ms of game time after each pass
    PACKING_PASS = 5,  // calls PACKING once per pass
    EXIT_ON_KEY_Q = 6, // handler 1 ends the process on Q; handler 2 marks as usual
    EXIT_IN_ATTACH = 7,  // the entry shows "early" / "ERROR" and exits with code 3
    THROW_IN_SCRIPT = 8, // on pass 2 the script throws std::runtime_error("boom")
    HANG_IN_SCRIPT = 9,  // the first pass never gives the frame back
    WRONG_NATIVES = 10,  // on pass 2: an unknown hash, a native with one argument too many
                         // and a text native given a small number, each once
};

constexpr uint64_t UNKNOWN_NATIVE = 0x0123456789ABCDEF;  // no game has it

constexpr const char* PACKING_TEXT = "copied at call time";

}  // namespace test_plugin
