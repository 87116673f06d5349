#include "chat_box.h"

#include "keyboard_queue.h"
#include "platform.h"

namespace ChatBox {
namespace {

struct State {
    std::deque<ChatLine> lines;
    bool inputOpen = false;
    KeyboardQueue pendingKeys;
};

State& Instance() {
    static State state;
    return state;
}

}  // namespace

void AddLine(std::string text, uint32_t colour) {
    State& chat = Instance();
    if (chat.lines.size() == kMaxLines) chat.lines.pop_front();
    chat.lines.push_back({std::move(text), colour});
}

void Clear() { Instance().lines.clear(); }

const std::deque<ChatLine>& Lines() { return Instance().lines; }

bool IsInputOpen() { return Instance().inputOpen; }

void OnKeyboard(uint32_t key, uint16_t repeats, uint8_t scanCode, bool isExtended, bool isWithAlt,
                bool wasDownBefore, bool isUpNow) {
    Instance().pendingKeys.Push(
        {key, repeats, scanCode, isExtended, isWithAlt, wasDownBefore, isUpNow, platformGetTickCount()});
}

}  // namespace ChatBox
