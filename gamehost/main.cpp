// gamehost: runs the plug-in in a headless game so that a person can watch it join a server.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "chat_lines.h"
#include "command_line.h"
#include "game_host.h"

namespace {

using namespace gamehost;

void printLine(const char* label, const std::string& text) {
    std::printf("[%s] %s\n", label, text.c_str());
    std::fflush(stdout);
}

// What the command prints for a native, by hash; other natives print nothing.
struct NativePrinter {
    uint64_t hash;
    void (*print)(GameHost& host, const RecordedCall& call);
};

const std::array nativePrinters = {
    NativePrinter{0x2ED7843F8F801023,
                  [](GameHost& host, const RecordedCall&) { printLine("notification", host.world().notifications.back().text); }},
    NativePrinter{0xBD12F8228410D9B4,
                  [](GameHost& host, const RecordedCall&) { printLine("spinner", host.world().spinnerTexts.back()); }},
};

void traceCall(const RecordedCall& call) {
    std::printf("[native] frame %llu 0x%016llX (", static_cast<unsigned long long>(call.frame),
                static_cast<unsigned long long>(call.hash));
    for (size_t n = 0; n < call.args.size(); ++n) {
        auto text = call.texts.find(n);
        if (text != call.texts.end())
            std::printf("%s\"%s\"", n ? ", " : "", text->second.c_str());
        else
            std::printf("%s0x%llX", n ? ", " : "", static_cast<unsigned long long>(call.args[n]));
    }
    std::printf(") -> 0x%llX\n", static_cast<unsigned long long>(call.result[0]));
}

std::string defaultPluginPath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "Drovak.so";
    return (std::filesystem::path(std::string(path, static_cast<size_t>(length))).parent_path() / "Drovak.so").string();
}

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

void printPassTimes(const std::vector<double>& passes) {
    if (passes.empty()) {
        printLine("pass times", "no passes");
        return;
    }
    std::vector<double> sorted = passes;
    std::sort(sorted.begin(), sorted.end());
    double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
    char text[160];
    std::snprintf(text, sizeof text, "%zu passes, mean %.1f us, median %.1f us, max %.1f us", sorted.size(), mean,
                  sorted[sorted.size() / 2], sorted.back());
    printLine("pass times", text);
}

int run(const CommandOptions& options) {
    HostOptions hostOptions;
    hostOptions.realTime = !options.simulated;
    hostOptions.frameStepMs = options.stepMs;
    hostOptions.framesPerSecond = options.framesPerSecond;
    GameHost host(hostOptions);
    // A client against a real server meets every model the server names.
    host.world().modelsKnownByDefault = true;
    host.natives().recording = false;
    host.onMessageBox = [](const MessageBoxRecord& box) { printLine("message box", box.caption + ": " + box.text); };
    for (const NativePrinter& printer : nativePrinters)
        host.natives().observe(printer.hash, [&host, &printer](const RecordedCall& call) { printer.print(host, call); });
    if (options.trace) host.natives().observe(0, traceCall);
    scheduleInputs(host, options.inputs);

    std::string plugin = options.pluginPath.empty() ? defaultPluginPath() : options.pluginPath;
    if (!host.loadPlugin(plugin)) {
        std::fprintf(stderr, "gamehost: %s\n", host.loadError().c_str());
        return 1;
    }

    ChatLineWatcher chat;
    while (!host.ended() && host.clock().milliseconds() < options.runMs) {
        host.runFrame();
        for (const std::string& line : chat.newLines(ChatLineWatcher::chatLinesOf(host.world().screenTexts)))
            printLine("chat", line);
        std::fflush(stdout);
    }
    if (options.passTimes) printPassTimes(host.passMicroseconds());
    if (host.ended()) {
        printLine("exit", "the plug-in ended the process with code " + std::to_string(*host.exitCode()));
        return static_cast<int>(*host.exitCode());
    }
    std::string outcome = host.scriptOutcome();
    if (!outcome.empty()) printLine("script", outcome);
    return 0;
}

}  // namespace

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
