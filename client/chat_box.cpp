/*
 * Keeps the chat history and the line being typed in one State, reached through Instance. A key
 * goes from OnKeyboard into pendingKeys; ApplyQueuedKeyboardMessages hands it to Apply, which
 * types its character and then lets ChatKey act on it. Return leads to Enter, which offers a slash
 * text to the command callback and sends what the callback does not claim. AddLine wraps and
 * stores lines, and Render draws a window of them counted back from the newest by scrollOffset.
 * Sending a text adds no line to the history here.
 */
#include "chat_box.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "client_network.h"
#include "keyboard_queue.h"
#include "natives.h"
#include "platform.h"
#include "protocol.h"
#include "screen_text.h"

namespace ChatBox {
namespace {

constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_PRIOR = 0x21;
constexpr uint32_t VK_NEXT = 0x22;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_T = 0x54;
constexpr uint32_t VK_F6 = 0x75;
constexpr uint32_t VK_F7 = 0x76;

// A longer text is cut at its last space up to this position, else here.
constexpr size_t kLastSpaceAt = 91;
constexpr size_t kForcedCut = 92;
constexpr size_t kKeyStateSize = 256;
constexpr int kTranslationBufferSize = 4;

constexpr float kLeft = 0.004f;
constexpr float kTop = 0.004f;
constexpr float kLineStep = 0.02f;
constexpr float kInputRowStep = 0.025f;

// A key message with the keyboard's state at its arrival. keyStateRead stays false when that state
// was not asked for or could not be read, and Apply then types nothing from it.
struct ChatKeyMessage {
    KeyboardMessage message;
    bool keyStateRead = false;
    std::array<uint8_t, kKeyStateSize> keyState{};
};

struct State {
    std::deque<ChatLine> lines;
    bool inputOpen = false;
    int32_t mode = kModeChat;
    int32_t scrollOffset = 0;
    // One code point per character, so that editing never splits one.
    std::u32string inputText;
    // Counts characters of inputText, not bytes, from 0 to its size; typing inserts in front of
    // it. Whatever shortens the text must keep it within that range.
    size_t cursor = 0;
    CommandCallback commandCallback;
    // Not owned. While it is null, SendChat only prints the text.
    ClientNetwork* network = nullptr;
    KeyboardQueue<ChatKeyMessage> pendingKeys;
};

State& Instance() {
    static State state;
    return state;
}

// The bounds check lets the callers look past the end of the text, as they do for a tilde near its
// last bytes.
bool IsTilde(const std::string& text, size_t at) { return at < text.size() && text[at] == '~'; }

// A colour code is a tilde, one byte and a tilde.
bool CodeAt(const std::string& text, size_t at) { return IsTilde(text, at) && IsTilde(text, at + 2); }

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whether cutting before position cut splits a colour code or a character of several bytes.
bool SplitsCode(const std::string& text, size_t cut) { return CodeAt(text, cut - 1) || (cut >= 2 && CodeAt(text, cut - 2)); }
bool SplitsCharacter(const std::string& text, size_t cut) { return IsUtf8Continuation(text[cut]); }

// Never at position 0, which would leave the first line empty.
size_t WrapPoint(const std::string& text) {
    // The text must be longer than kForcedCut, which AddLine ensures by wrapping only above 96
    // bytes. A space can be the middle byte of a colour code, hence the check; it is never part of
    // a longer UTF-8 character, so that needs none.
    for (size_t at = kLastSpaceAt; at > 0; --at) {
        if (text[at] == ' ' && !SplitsCode(text, at)) return at;
    }
    // With "~r~" at position 50, cuts at 51 and 52 would split it, while 50 and 53 leave it whole.
    for (size_t cut = kForcedCut; cut > 0; --cut) {
        if (!SplitsCode(text, cut) && !SplitsCharacter(text, cut)) return cut;
    }
    // Only for a text in which every position splits something, such as a long run of tildes.
    return kForcedCut;
}

// Searches backwards for the nearest two tildes with one byte between them: "~r~Hello ~b~there"
// gives "~b~". Without a code in the first line the second starts in "~w~". Heads shorter than
// three bytes skip the loop.
std::string CarriedCode(const std::string& head) {
    for (size_t at = head.size(); at-- > 2;) {
        if (head[at] == '~' && head[at - 2] == '~') return std::string("~") + head[at - 1] + "~";
    }
    return "~w~";
}

size_t Utf8Length(char32_t point) { return point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4; }

// The first byte holds the length marker and the top bits, each later byte six more bits: U+20AC
// becomes E2 82 AC. The size ranges must match those of Utf8Length, or the input limit would count
// wrongly.
void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

std::string ToUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t point : text) AppendUtf8(out, point);
    return out;
}

size_t Utf8Length(const std::u32string& text) {
    size_t length = 0;
    for (char32_t point : text) length += Utf8Length(point);
    return length;
}

// The characters of UTF-16 units: a surrogate pair is one character, a lone half none.
std::u32string CodePoints(const char16_t* units, int count) {
    std::u32string points;
    for (int n = 0; n < count; ++n) {
        const char16_t unit = units[n];
        if (unit >= 0xD800 && unit <= 0xDBFF && n + 1 < count && units[n + 1] >= 0xDC00 && units[n + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low half is then
            // skipped so that it is not read again as a unit of its own.
            points += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (units[n + 1] - 0xDC00));
            ++n;
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            points += static_cast<char32_t>(unit);
        }
    }
    return points;
}

void Insert(State& chat, const std::u32string& points) {
    size_t length = Utf8Length(chat.inputText);
    for (char32_t point : points) {
        // Stops at the first character that does not fit and drops the rest with it. At 254 bytes
        // an "a" still fits, but an "é" of two bytes does not.
        if (length + Utf8Length(point) > kInputLimitBytes) return;
        length += Utf8Length(point);
        chat.inputText.insert(chat.cursor++, 1, point);
    }
}

void SwitchPlayerControl(bool on) {
    const int32_t player = CallNativeInt(0x4F8644AF03D0E0D6);
    CallNative(0x8D32347D6D4C40A2, player, on, 0);
}

// Text and cursor are reset together, since a cursor beyond the emptied text would make the next
// insertion throw. Escape only calls CloseInput, so a draft is there again when the line is
// reopened.
void FinishInput(State& chat) {
    chat.inputText.clear();
    CloseInput();
    chat.cursor = 0;
}

void SendChat(State& chat) {
    ChatMessage message;
    message.text = ToUtf8(chat.inputText);
    if (chat.network != nullptr) SendToServer(*chat.network, message);
    std::fputs(message.text.c_str(), stdout);
    std::fflush(stdout);
}

void Enter(State& chat) {
    if (chat.inputText.empty()) {
        CloseInput();
        return;
    }
    if (chat.inputText[0] == U'/' && chat.commandCallback) {
        // Any result other than 1 lets the text go on to the server as chat, slash included.
        if (chat.commandCallback(ToUtf8(chat.inputText)) == 1) {
            FinishInput(chat);
            return;
        }
    }
    SendChat(chat);
    FinishInput(chat);
}

// These keys are left to ChatKey alone. Backspace, Return and Escape would otherwise translate to
// control characters and land in the text, and OnKeyboard reads no key state for them.
bool IsEditingKey(uint32_t key) { return key == VK_BACK || key == VK_RETURN || key == VK_ESCAPE || key == VK_DELETE; }

void Type(State& chat, const ChatKeyMessage& queued) {
    char16_t units[kTranslationBufferSize] = {};
    const KeyboardMessage& message = queued.message;
    const int count = platformToUnicodeEx(message.key, message.scanCode, queued.keyState.data(), units,
                                          kTranslationBufferSize, 0, platformGetKeyboardLayout(0));
    // A dead key gives -1 and waits for the next key; only characters are inserted.
    if (count > 0) Insert(chat, CodePoints(units, std::min(count, kTranslationBufferSize)));
}

void ChatKey(State& chat, uint32_t key) {
    const int32_t lineCount = static_cast<int32_t>(chat.lines.size());
    const int32_t step = static_cast<int32_t>(kShownLines);
    if (chat.inputOpen) {
        switch (key) {
            case VK_BACK:
                if (chat.cursor > 0) chat.inputText.erase(--chat.cursor, 1);
                return;
            case VK_RETURN:
                Enter(chat);
                return;
            case VK_ESCAPE:
                CloseInput();
                return;
            case VK_PRIOR:
                // Moves towards older lines by one window of 18, up to the number of lines; Render
                // keeps the window inside the history.
                chat.scrollOffset = std::min(chat.scrollOffset + step, lineCount);
                return;
            case VK_NEXT:
                chat.scrollOffset = std::max(chat.scrollOffset - step, 0);
                return;
            case VK_LEFT:
                if (chat.cursor > 0) --chat.cursor;
                return;
            case VK_RIGHT:
                if (chat.cursor < chat.inputText.size()) ++chat.cursor;
                return;
            case VK_DELETE:
                if (chat.cursor < chat.inputText.size()) chat.inputText.erase(chat.cursor, 1);
                return;
            default:
                // Other keys go on to the checks below, so F6 and F7 also work while the input
                // line is open.
                break;
        }
    } else if (key == VK_T) {
        // Apply has already passed its typing step with the line closed, so the message that opens
        // it puts no "t" into it.
        OpenInput();
        return;
    }
    if (key == VK_F6) ToggleInput();
    if (key == VK_F7) chat.mode = chat.mode < kModeChat ? chat.mode + 1 : kModeHidden;
}

void Apply(State& chat, const ChatKeyMessage& queued) {
    const KeyboardMessage& message = queued.message;
    // A first key-down does nothing; typing and the chat keys act on repeats and releases.
    if (!message.wasDownBefore && !message.isUpNow) return;
    if (chat.inputOpen && !IsEditingKey(message.key)) {
        // Also skips ChatKey, so without a key state an arrow or page key has no effect while
        // typing.
        if (!queued.keyStateRead) return;
        // A key without a character, such as an arrow, inserts nothing here and gets its effect
        // from ChatKey below.
        Type(chat, queued);
    }
    ChatKey(chat, message.key);
}

}  // namespace

void PushLine(ChatLine line) {
    State& chat = Instance();
    // Dropping before adding keeps the history at kMaxLines or fewer.
    if (chat.lines.size() >= kMaxLines) chat.lines.pop_front();
    chat.lines.push_back(std::move(line));
}

void AddLine(std::string text, uint32_t colour) {
    if (text.size() <= kLineLength) {
        PushLine({std::move(text), colour});
        return;
    }
    const size_t cut = WrapPoint(text);
    std::string head = text.substr(0, cut);
    // The space at the cut is dropped. In a text of 100 bytes whose last usable space is at 88,
    // the first line gets 88 bytes and the second the 11 from 89 on, after a three-byte colour
    // code.
    const size_t tailStart = text[cut] == ' ' ? cut + 1 : cut;
    // Built before head is moved into its line, because CarriedCode still reads it.
    std::string second = CarriedCode(head) + text.substr(tailStart);
    PushLine({std::move(head), colour});
    PushLine({std::move(second), colour});
}

void Clear() {
    State& chat = Instance();
    chat.lines.clear();
    chat.scrollOffset = 0;
}

void OpenInput() {
    SwitchPlayerControl(false);
    Instance().inputOpen = true;
}

void CloseInput() {
    SwitchPlayerControl(true);
    Instance().inputOpen = false;
}

void ToggleInput() {
    if (Instance().inputOpen) {
        CloseInput();
    } else {
        OpenInput();
    }
}

bool IsInputOpen() { return Instance().inputOpen; }

int32_t GetMode() { return Instance().mode; }

void SetCommandCallback(CommandCallback callback) { Instance().commandCallback = std::move(callback); }

void SetNetwork(ClientNetwork* network) { Instance().network = network; }

void UpdateControlLock() {
    if (Instance().inputOpen) CallNative(0xDF47FC56C71569CF, 0);
}

void Render() {
    const State& chat = Instance();
    // Hides the input row too, though keys still reach an open input line.
    if (chat.mode == kModeHidden) return;
    const auto count = static_cast<int32_t>(chat.lines.size());
    const auto shown = static_cast<int32_t>(kShownLines);
    const int32_t first = std::max(count - chat.scrollOffset - shown, 0);
    const int32_t end = std::min(first + shown, count);
    float y = kTop;
    for (int32_t index = first; index < end; ++index) {
        const ChatLine& line = chat.lines[static_cast<size_t>(index)];
        DrawChatText(kLeft, y, line.text.c_str(), line.colour);
        y += kLineStep;
    }
    if (!chat.inputOpen) return;

    // Uses a step of its own, so the row stays in place however many lines there are: 18 × 0.025 =
    // 0.45, past the last line of a full window at 0.004 + 17 × 0.02 = 0.344.
    const float inputRow = static_cast<float>(kShownLines) * kInputRowStep;
    CallNative(0x3A618A217E5154F0, kLeft, inputRow + kInputRowStep, 0.8f, 0.03f, 0, 0, 0, 150);
    std::u32string shownInput = chat.inputText;
    // The caret goes into a copy, leaving the typed text untouched: "abc" with the cursor at 2 is
    // drawn as "> ab_c".
    shownInput.insert(chat.cursor, 1, U'_');
    const std::string inputLine = "> " + ToUtf8(shownInput);
    DrawChatText(kLeft, inputRow + kTop + 0.005f, inputLine.c_str(), kDefaultChatColour);
}

void OnKeyboard(uint32_t key, uint16_t repeats, uint8_t scanCode, bool isExtended, bool isWithAlt,
                bool wasDownBefore, bool isUpNow) {
    // Whether the input line is open is not looked at here; that is decided when the message is
    // applied, as earlier messages in the queue may still open or close it.
    ChatKeyMessage queued;
    queued.message = {key, repeats, scanCode, isExtended, isWithAlt, wasDownBefore, isUpNow, platformGetTickCount()};
    // The key state belongs to this message's moment; the pass that types the key comes later.
    if ((wasDownBefore || isUpNow) && !IsEditingKey(key)) {
        queued.keyStateRead = platformGetKeyboardState(queued.keyState.data());
    }
    Instance().pendingKeys.Push(queued);
}

void ApplyQueuedKeyboardMessages() {
    State& chat = Instance();
    // Each message sees the state the previous one left, so a T that opens the line and a
    // following A in the same batch give an open line with an "a" in it.
    for (const ChatKeyMessage& queued : chat.pendingKeys.TakeAll()) Apply(chat, queued);
}

// Refers to the live history, which later calls of AddLine, PushLine or Clear change.
const std::deque<ChatLine>& Lines() { return Instance().lines; }

}  // namespace ChatBox
