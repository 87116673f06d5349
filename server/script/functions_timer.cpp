/*
 * Turns script arguments into timer records and later back into a function call. CreateTimer reads
 * the values one by one as the format string directs and keeps them in a slot of timerPool,
 * because its own Lua arguments are gone by the time the timer fires. CallTimerFunction converts
 * the stored values and hands them to the gamemode. The slot number serves as the timer id
 * throughout, until RemoveTimer frees the slot.
 */
#include "functions_timer.h"

#include <limits>
#include <string>
#include <vector>

#include <easylogging++.h>

#include "script_host.h"

namespace {

// Besides its arguments, firing a timer puts the message handler, the caller, the function name,
// the timer id and the result on the stack.
constexpr size_t kFiringOverhead = 5;

TimerArgument ReadTimerArgument(lua_State* L, char letter, int position) {
    TimerArgument argument;
    switch (letter) {
        case 't':
            argument.kind = TIMER_ARGUMENT_TEXT;
            argument.stringValue = ReadText(L, position);
            break;
        case 'i':
            argument.kind = TIMER_ARGUMENT_INTEGER;
            argument.intValue = ReadInteger(L, position);
            break;
        case 'n':
            argument.kind = TIMER_ARGUMENT_NUMBER;
            argument.floatValue = ReadNumber(L, position);
            break;
        case 'b':
            argument.kind = TIMER_ARGUMENT_BOOLEAN;
            argument.boolValue = ReadBoolean(L, position);
            break;
        default:
            argument.kind = TIMER_ARGUMENT_TEXT;
            break;
    }
    return argument;
}

ScriptValue ToScriptValue(const TimerArgument& argument) {
    switch (argument.kind) {
        case TIMER_ARGUMENT_INTEGER:
            return argument.intValue;
        case TIMER_ARGUMENT_NUMBER:
            return argument.floatValue;
        case TIMER_ARGUMENT_BOOLEAN:
            return argument.boolValue;
        default:
            // Text goes out as a view of the argument's own string, so the argument has to outlive
            // the use of that view.
            return std::string_view(argument.stringValue);
    }
}

}  // namespace

int CreateTimer(lua_State* L) {
    const int n = BeginScriptCall(L, "CreateTimer");
    std::string functionName = ReadText(L, 1);
    const int32_t interval = ReadInteger(L, 2);
    const std::string format = ReadText(L, 3);
    // Checked before a slot is taken, so a refused format uses none up. The size is compared
    // first, which keeps the sum within int for lua_checkstack; that call gives 0 when the stack
    // cannot grow so far. Format "tin" needs 3 + 5 = 8 places.
    if (format.size() > static_cast<size_t>(std::numeric_limits<int>::max()) - kFiringOverhead ||
        !lua_checkstack(L, static_cast<int>(format.size() + kFiringOverhead))) {
        LOG(TRACE) << "CreateTimer() refused a format of " << format.size() << " letters: too many arguments";
        return ReturnNothing(L, n);
    }
    const int32_t slot = TakeFreeSlot(timerPool);
    if (slot < 0) return ReturnNothing(L, n);
    Timer& timer = timerPool[static_cast<size_t>(slot)];
    timer.functionName = std::move(functionName);
    timer.interval = interval;
    timer.remaining = interval;
    timer.arguments.reserve(format.size());
    for (size_t k = 0; k < format.size(); ++k) {
        // Values start at argument 4, after name, interval and format. In "txi" the t reads
        // argument 4 and the i argument 6: the unknown x still uses up argument 5.
        timer.arguments.push_back(ReadTimerArgument(L, format[k], 4 + static_cast<int>(k)));
    }
    return ReturnInteger(L, n, slot);
}

int RemoveTimer(lua_State* L) {
    const int n = BeginScriptCall(L, "RemoveTimer");
    const int64_t timerId = ReadId(L, 1);
    if (IsInUse(timerPool, timerId)) {
        Timer& timer = timerPool[static_cast<size_t>(timerId)];
        timer.used = false;
        // CreateTimer appends to this list, so old values must not stay behind in the record.
        timer.arguments.clear();
    }
    return ReturnNothing(L, n);
}

void CallTimerFunction(int32_t slot) {
    if (!IsInUse(timerPool, slot)) return;
    const Timer& timer = timerPool[static_cast<size_t>(slot)];
    // The function may remove its timer and a new one may take the slot while it runs.
    const std::string functionName = timer.functionName;
    std::vector<ScriptValue> values;
    values.reserve(timer.arguments.size() + 1);
    // The id goes first: a timer made with format "ti" calls its function with id, text and
    // integer.
    values.emplace_back(slot);
    for (const TimerArgument& argument : timer.arguments) values.push_back(ToScriptValue(argument));
    CallGamemode(functionName.c_str(), values.data(), values.size());
}
