#pragma once
// The chat box: the last lines the client and the server wrote, the newest of them drawn in
// the top left corner every frame, and the input line that turns keys into a chat text or a
// client command.
//
// Its keyboard handler only queues the messages (with the key state of their moment); the
// script pass applies them, so the chat state, the game and the network are touched from the
// script fiber alone.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class ClientNetwork;

struct ChatLine {
    std::string text;
    uint32_t colour = 0xFFFFFFFFu;  // 0xAABBGGRR; all bits set is opaque white
};

inline constexpr uint32_t kDefaultChatColour = 0xFFFFFFFFu;

namespace ChatBox {

inline constexpr size_t kMaxLines = 100;
inline constexpr size_t kShownLines = 18;
// The longest text kept on one line; a longer one is wrapped once.
inline constexpr size_t kLineLength = 96;
// The typed text is capped so that it never grows past this many bytes of UTF-8.
inline constexpr size_t kInputLimitBytes = 255;

// Display modes: F7 cycles 2 -> 0 -> 1 -> 2.
inline constexpr int32_t kModeHidden = 0;
inline constexpr int32_t kModeDebugOverlay = 1;
inline constexpr int32_t kModeChat = 2;

// Given every typed text that begins with "/"; 1 means it was a client command.
using CommandCallback = std::function<int32_t(std::string text)>;

// Adds a text as one line, or as two when it is longer than 96 bytes: the second carries on
// in the last colour code of the first.
void AddLine(std::string text, uint32_t colour = kDefaultChatColour);
// Appends one line; at 100 lines the oldest goes first.
void PushLine(ChatLine line);
// Removes every line and scrolls back to the newest.
void Clear();

// Opening takes the game controls away from the player; closing gives them back. Neither
// touches the typed text.
void OpenInput();
void CloseInput();
void ToggleInput();
bool IsInputOpen();
int32_t GetMode();
void SetCommandCallback(CommandCallback callback);
// The network whose peer chat texts leave through.
void SetNetwork(ClientNetwork* network);

// Called after Render on every pass: keeps the game's own use of the keys off while typing.
void UpdateControlLock();
void Render();

// The second keyboard handler; called by the script hook outside the script's passes.
void OnKeyboard(uint32_t key, uint16_t repeats, uint8_t scanCode, bool isExtended, bool isWithAlt,
                bool wasDownBefore, bool isUpNow);
// On the script fiber: carries out the keyboard messages that arrived since the last pass.
void ApplyQueuedKeyboardMessages();

const std::deque<ChatLine>& Lines();

}  // namespace ChatBox
