#include "chat_lines.h"

#include <algorithm>

namespace gamehost {

namespace {
// The chat box writes its lines at the left edge from the top down; its input line lies
// below them, under the last of its 18 rows.
constexpr float CHAT_LEFT_EDGE = 0.01f;
constexpr float CHAT_INPUT_ROW = 0.45f;
}  // namespace

std::vector<std::string> ChatLineWatcher::chatLinesOf(const std::vector<ScreenText>& drawn) {
    std::vector<std::string> lines;
    for (const ScreenText& text : drawn)
        if (text.x < CHAT_LEFT_EDGE && text.y < CHAT_INPUT_ROW) lines.push_back(text.text);
    return lines;
}

std::vector<std::string> ChatLineWatcher::newLines(const std::vector<std::string>& lines) {
    // The longest end of the last frame's lines that this frame starts with is old; the rest is new.
    size_t kept = 0;
    for (size_t start = 0; start <= previous_.size(); ++start) {
        size_t length = previous_.size() - start;
        if (length <= lines.size() && std::equal(previous_.begin() + static_cast<std::ptrdiff_t>(start), previous_.end(),
                                                 lines.begin())) {
            kept = length;
            break;
        }
    }
    std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(kept), lines.end());
    previous_ = lines;
    return fresh;
}

}  // namespace gamehost
