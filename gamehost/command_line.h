#pragma once
// The options of the gamehost command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamehost {

enum class InputKind { Press, Down, Up, Type };

struct TimedInput {
    InputKind kind = InputKind::Press;
    uint32_t key = 0;
    std::string text;  // for Type
    uint64_t atMs = 0;
};

struct CommandOptions {
    std::string pluginPath;  // empty: Drovak.so beside the command
    uint64_t runMs = 10000;
    std::vector<TimedInput> inputs;
    bool simulated = false;
    uint32_t stepMs = 16;
    uint32_t framesPerSecond = 60;
    bool trace = false;
    bool passTimes = false;
    bool world = false;  // print what the world holds at the end
    bool help = false;
};

// How long a --press holds its key.
constexpr uint64_t PRESS_HOLD_MS = 50;

struct ParsedCommandLine {
    std::optional<CommandOptions> options;
    std::string error;  // set when options is empty
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
const char* usageText();

}  // namespace gamehost
