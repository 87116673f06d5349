#pragma once
// The chat box: the last lines the client and the server wrote, oldest first.

#include <cstdint>
#include <deque>
#include <string>

struct ChatLine {
    std::string text;
    uint32_t colour = 0xFFFFFFFFu;  // 0xAABBGGRR; all bits set is opaque white
};

inline constexpr uint32_t kDefaultChatColour = 0xFFFFFFFFu;

namespace ChatBox {

inline constexpr size_t kMaxLines = 100;

void AddLine(std::string text, uint32_t colour = kDefaultChatColour);
void Clear();
const std::deque<ChatLine>& Lines();
bool IsInputOpen();

// The second keyboard handler; called by the script hook outside the script's passes.
void OnKeyboard(uint32_t key, uint16_t repeats, uint8_t scanCode, bool isExtended, bool isWithAlt,
                bool wasDownBefore, bool isUpNow);

}  // namespace ChatBox
