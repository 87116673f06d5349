#include "command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "keyboard.h"

namespace gamehost {

namespace {

// Takes what strtod takes, so "1.5" and "1e3" are both numbers, as long as the value lies from 0
// to 1e9.
std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // The end test refuses trailing text as in "5s", and isfinite refuses "inf" and "nan", which
    // strtod reads happily. The upper limit keeps later conversions in range: 1e9 seconds are 1e12
    // ms, and a count of 1e9 still fits a uint32_t.
    if (*end != '\0' || errno != 0 || !std::isfinite(value) || value < 0 || value > 1e9) return std::nullopt;
    return value;
}

// Accepts whole numbers from 1 up: "16" and "16.0" give 16, while "0" and "2.5" give nullopt. A
// step of 0 would keep frames from moving the simulated clock.
std::optional<uint32_t> parseCount(const std::string& text) {
    auto value = parseNumber(text);
    if (!value || *value < 1 || *value != std::floor(*value)) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// "WHAT@SECONDS", split at the last "@" so that a typed text may hold one.
std::optional<TimedInput> parseTimedInput(InputKind kind, const std::string& value, std::string& error) {
    size_t at = value.rfind('@');
    if (at == std::string::npos) {
        error = "expected WHAT@SECONDS, got \"" + value + "\"";
        return std::nullopt;
    }
    auto seconds = parseNumber(value.substr(at + 1));
    if (!seconds) {
        error = "bad time in \"" + value + "\"";
        return std::nullopt;
    }
    TimedInput input;
    input.kind = kind;
    // Rounds instead of cutting, because a decimal fraction times 1000 may come out just under the
    // whole millisecond; "5.5" gives 5500.
    input.atMs = static_cast<uint64_t>(std::llround(*seconds * 1000.0));
    std::string what = value.substr(0, at);
    // A text is kept as given, even when empty, and must not reach the key lookup below, which
    // would refuse it as an unknown name.
    if (kind == InputKind::Type) {
        input.text = what;
        return input;
    }
    auto key = keyFromName(what);
    if (!key) {
        error = "unknown key \"" + what + "\"";
        return std::nullopt;
    }
    input.key = *key;
    return input;
}

}  // namespace

const char* usageText() {
    return "Usage: gamehost [options]\n"
           "Runs the Drovak plug-in in a headless game in the current folder (where its Drovak.ini is)\n"
           "and prints what it shows: its console lines, notifications, chat lines and message boxes.\n"
           "A native call that the plug-in has no business making (an unknown hash, another number of\n"
           "arguments than the native takes, a number where an address belongs) is printed as a warning\n"
           "on standard error, once for each kind, and the run goes on.\n"
           "Each line of the chat box is printed once, as \"[chat] \" and the line as the plug-in drew\n"
           "it, with the game's colour codes (~r~, ~w~, ~c~ ...) kept; lines shown again when the\n"
           "player pages back are not printed again.\n"
           "\n"
           "  --plugin PATH   the plug-in to load (default: Drovak.so, on Windows Drovak.asi, beside gamehost)\n"
           "  --seconds S     how long to run, in seconds (default 10)\n"
           "  --press KEY@S   press KEY at S seconds: down, then up 50 ms later\n"
           "  --down KEY@S    KEY down at S seconds\n"
           "  --up KEY@S      KEY up at S seconds\n"
           "  --type TEXT@S   type TEXT from S seconds on, a character every 20 ms on a US keyboard;\n"
           "                  the chat opens with T and sends with ENTER\n"
           "  --simulated     run on a simulated clock, as fast as possible\n"
           "  --step MS       milliseconds a simulated frame takes (default 16)\n"
           "  --fps N         frames a second in real time (default 60)\n"
           "  --trace         print every native call\n"
           "  --pass-times    print the plug-in's time per pass at the end\n"
           "  --world         print what the world holds at the end, a line per entity\n"
           "  --help          show this text\n"
           "\n"
           "Keys: A-Z, 0-9, F1-F12, ENTER, ESCAPE, SPACE, BACKSPACE, DELETE, TAB, SHIFT, LEFT, RIGHT,\n"
           "UP, DOWN, PAGEUP, PAGEDOWN, HOME, END, or a virtual-key code such as 0x77.\n"
           "Example: gamehost --seconds 20 --press F8@1 --press T@5 --type hello@5.5 --press ENTER@7 --press F9@15\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandOptions options;
    ParsedCommandLine parsed;
    for (size_t n = 0; n < args.size(); ++n) {
        // Bound before value() moves n, so arg still names the option in the error messages below.
        const std::string& arg = args[n];
        // Moves n onto the value so that the loop does not read it as an option next. The value is
        // not looked at: "--plugin --trace" makes "--trace" the path.
        auto value = [&]() -> std::optional<std::string> {
            if (n + 1 >= args.size()) return std::nullopt;
            return args[++n];
        };
        // The returned copy has no options, because parsed.options is filled only after the loop
        // has gone through all arguments.
        auto fail = [&](std::string error) {
            parsed.error = std::move(error);
            return parsed;
        };

        // Help does not end the parse, so a bad argument after it still gives an error.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--simulated") {
            options.simulated = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--pass-times") {
            options.passTimes = true;
        } else if (arg == "--world") {
            options.world = true;
        } else if (arg == "--plugin" || arg == "--seconds" || arg == "--press" || arg == "--down" || arg == "--up" ||
                   arg == "--type" || arg == "--step" || arg == "--fps") {
            // A new option with a value belongs in the condition above and in the chain below.
            // Named only above, it would fall to the last branch and be read as text to type.
            auto given = value();
            if (!given) return fail(arg + " needs a value");
            if (arg == "--plugin") {
                options.pluginPath = *given;
            } else if (arg == "--seconds") {
                auto seconds = parseNumber(*given);
                if (!seconds) return fail("bad number of seconds \"" + *given + "\"");
                options.runMs = static_cast<uint64_t>(std::llround(*seconds * 1000.0));
            } else if (arg == "--step" || arg == "--fps") {
                auto count = parseCount(*given);
                if (!count) return fail("bad value for " + arg + ": \"" + *given + "\"");
                (arg == "--step" ? options.stepMs : options.framesPerSecond) = *count;
            } else {
                InputKind kind = arg == "--press" ? InputKind::Press
                                 : arg == "--down" ? InputKind::Down
                                 : arg == "--up"   ? InputKind::Up
                                                   : InputKind::Type;
                std::string error;
                auto input = parseTimedInput(kind, *given, error);
                if (!input) return fail(error);
                // Kept in the order of the command line, not sorted by atMs.
                options.inputs.push_back(*input);
            }
        } else {
            return fail("unknown option \"" + arg + "\"");
        }
    }
    parsed.options = options;
    return parsed;
}

}  // namespace gamehost
