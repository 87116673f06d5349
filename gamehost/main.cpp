// gamehost: runs the plug-in in a headless game so that a person can watch it join a server.

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "chat_lines.h"
#include "command_line.h"
#include "game_host.h"
#include "host_paths.h"
#include "plugin_library.h"
#include "world_summary.h"

namespace {

using namespace gamehost;

// Flushes after each line, so that someone watching through a pipe sees it at once.
void printLine(const char* label, const std::string& text) {
    std::printf("[%s] %s\n", label, text.c_str());
    std::fflush(stdout);
}

// What the command prints for a native, by hash; other natives print nothing.
struct NativePrinter {
    uint64_t hash;
    void (*print)(GameHost& host, const RecordedCall& call);
};

// Each printer reads the newest entry of a list in the world, so it must run after the native has
// added its text there; back() on an empty list is undefined.
const std::array nativePrinters = {
    NativePrinter{0x2ED7843F8F801023,
                  [](GameHost& host, const RecordedCall&) { printLine("notification", host.world().notifications.back().text); }},
    NativePrinter{0xBD12F8228410D9B4,
                  [](GameHost& host, const RecordedCall&) { printLine("spinner", host.world().spinnerTexts.back()); }},
};

// A float travels in the low 32 bits of a 64-bit slot: 0x3F800000 gives 1.0. The copy through
// memcpy reinterprets the bits without breaking the aliasing rules.
float slotFloat(uint64_t slot) {
    uint32_t bits = static_cast<uint32_t>(slot);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Each argument and the result as its kind in the native's signature says; raw slots for a
// native outside the table.
void traceCall(const RecordedCall& call, const NativeSignature* signature) {
    std::printf("[native] frame %llu 0x%016llX %s(", static_cast<unsigned long long>(call.frame),
                static_cast<unsigned long long>(call.hash), signature ? signature->role : "");
    for (size_t n = 0; n < call.args.size(); ++n) {
        std::printf("%s", n ? ", " : "");
        // Arguments beyond the signature, or without one, take the kind Output and so end in the
        // hexadecimal branch below. A text recorded for the argument goes before its kind.
        ArgumentKind kind = signature && n < signature->argumentCount() ? signature->argument(n) : ArgumentKind::Output;
        auto text = call.texts.find(n);
        if (text != call.texts.end())
            std::printf("\"%s\"", text->second.c_str());
        else if (kind == ArgumentKind::Integer)
            std::printf("%d", call.intArg(n));
        else if (kind == ArgumentKind::Float)
            std::printf("%g", static_cast<double>(call.floatArg(n)));
        else
            std::printf("0x%llX", static_cast<unsigned long long>(call.args[n]));
    }
    std::printf(")");
    // Without a signature the result is left out, as its type is unknown. An integer is read from
    // the low 32 bits, so 0xFFFFFFFF prints as -1; a vector takes three slots, one float in each.
    switch (signature ? signature->result : ResultKind::None) {
        case ResultKind::None: break;
        case ResultKind::Integer: std::printf(" -> %d", static_cast<int32_t>(static_cast<uint32_t>(call.result[0]))); break;
        case ResultKind::Float: std::printf(" -> %g", static_cast<double>(slotFloat(call.result[0]))); break;
        case ResultKind::Vector:
            std::printf(" -> (%g, %g, %g)", static_cast<double>(slotFloat(call.result[0])),
                        static_cast<double>(slotFloat(call.result[1])), static_cast<double>(slotFloat(call.result[2])));
            break;
    }
    std::printf("\n");
}

// Looks beside the program file, not in the working folder, so the command can be started from
// anywhere. If the program's path is unknown, the bare file name is left for the loader to
// resolve.
std::string defaultPluginPath() {
    const std::string program = executablePath();
    if (program.empty()) return PLUGIN_FILE_NAME;
    return (std::filesystem::path(program).parent_path() / PLUGIN_FILE_NAME).string();
}

// Hands the whole list to the host in advance. A press becomes a key down at its time and a key up
// PRESS_HOLD_MS later, while Down leaves the key held until an Up for the same key.
void scheduleInputs(GameHost& host, const std::vector<TimedInput>& inputs) {
    for (const TimedInput& input : inputs) {
        switch (input.kind) {
            case InputKind::Press:
                host.scheduleKeyDown(input.atMs, input.key);
                host.scheduleKeyUp(input.atMs + PRESS_HOLD_MS, input.key);
                break;
            case InputKind::Down:
                host.scheduleKeyDown(input.atMs, input.key);
                break;
            case InputKind::Up:
                host.scheduleKeyUp(input.atMs, input.key);
                break;
            case InputKind::Type:
                host.scheduleText(input.atMs, input.text);
                break;
        }
    }
}

// The early return for an empty list protects the division by the count and the reads of the
// middle and last elements.
void printPassTimes(const std::vector<double>& passes) {
    if (passes.empty()) {
        printLine("pass times", "no passes");
        return;
    }
    std::vector<double> sorted = passes;
    std::sort(sorted.begin(), sorted.end());
    double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    char text[160];
    // For an even count the median is the upper of the two middle values: with 4 passes it is
    // sorted[2], the third smallest.
    std::snprintf(text, sizeof text, "%zu passes, mean %.1f us, median %.1f us, max %.1f us", sorted.size(), mean,
                  sorted[sorted.size() / 2], sorted.back());
    printLine("pass times", text);
}

// Prepares the host, loads the plug-in, runs frames and then reports. Observers and inputs are set
// before loading, so that calls made while the plug-in loads are seen and inputs due at once are
// not missed. The result becomes the program's exit code: 1 when loading fails, the plug-in's own
// code when it ended the process, otherwise 0.
int run(const CommandOptions& options) {
    HostOptions hostOptions;
    hostOptions.realTime = !options.simulated;
    hostOptions.frameStepMs = options.stepMs;
    hostOptions.framesPerSecond = options.framesPerSecond;
    hostOptions.nativeChecks = NativeChecks::Warn;
    GameHost host(hostOptions);
    // A client against a real server meets every model the server names.
    host.world().modelsKnownByDefault = true;
    host.natives().recording = false;
    host.onMessageBox = [](const MessageBoxRecord& box) { printLine("message box", box.caption + ": " + box.text); };
    // The observers keep references to the printers, which is sound because nativePrinters lives
    // as long as the program.
    for (const NativePrinter& printer : nativePrinters)
        host.natives().observe(printer.hash, [&host, &printer](const RecordedCall& call) { printer.print(host, call); });
    if (options.trace)
        host.natives().observe(0, [&host](const RecordedCall& call) { traceCall(call, host.natives().signature(call.hash)); });
    scheduleInputs(host, options.inputs);

    std::string plugin = options.pluginPath.empty() ? defaultPluginPath() : options.pluginPath;
    if (!host.loadPlugin(plugin)) {
        std::fprintf(stderr, "gamehost: %s\n", host.loadError().c_str());
        return 1;
    }

    ChatLineWatcher chat;
    // The limit is measured on the host's clock and checked only between frames, so a frame begun
    // just before runMs still runs to its end.
    while (!host.ended() && host.clock().milliseconds() < options.runMs) {
        host.runFrame();
        for (const std::string& line : chat.newLines(ChatLineWatcher::chatLinesOf(host.world().screenTexts)))
            printLine("chat", line);
        std::fflush(stdout);
    }
    if (options.passTimes) printPassTimes(host.passMicroseconds());
    host.detachPlugin();  // its calls belong to the run, before the world is shown
    if (options.world)
        for (const std::string& line : worldSummary(host.world())) printLine("world", line);
    if (size_t repeated = host.natives().repeatedWarnings(); repeated > 0)
        std::fprintf(stderr, "gamehost: warning: %zu more calls broke their natives as above\n", repeated);
    // Asked again after detaching, because the plug-in may also end the process then. The exit
    // code is read only once the host has ended.
    if (host.ended()) {
        printLine("exit", "the plug-in ended the process with code " + std::to_string(*host.exitCode()));
        return static_cast<int>(*host.exitCode());
    }
    std::string outcome = host.scriptOutcome();
    // The script's outcome is only printed; it does not change the exit code.
    if (!outcome.empty()) printLine("script", outcome);
    return 0;
}

}  // namespace

// A command line that cannot be parsed prints its error and the usage to stderr and gives 2, apart
// from the 1 of a failed load. Requested help goes to stdout and counts as success.
int main(int argc, char** argv) {
    ParsedCommandLine parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "gamehost: %s\n\n%s", parsed.error.c_str(), usageText());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    return run(*parsed.options);
}
