#include "chat_lines.h"

#include <algorithm>

namespace gamehost {

namespace {
// The chat box writes its lines at the left edge from the top down; its input line lies
// below them, under the last of its rows.
constexpr float CHAT_LEFT_EDGE = 0.01f;
constexpr float CHAT_INPUT_ROW = 0.45f;
// As far back as the chat box keeps lines, and a window more.
constexpr size_t PRINTED_KEPT = 100 + ChatLineWatcher::CHAT_ROWS;
}  // namespace

std::vector<std::string> ChatLineWatcher::chatLinesOf(const std::vector<ScreenText>& drawn) {
    std::vector<std::string> lines;
    for (const ScreenText& text : drawn)
        if (text.x < CHAT_LEFT_EDGE && text.y < CHAT_INPUT_ROW) lines.push_back(text.text);
    return lines;
}

std::vector<std::string> ChatLineWatcher::newLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return {};
    // A full window of lines printed before is the player paging back through them.
    if (lines.size() == CHAT_ROWS &&
        std::search(printed_.begin(), printed_.end(), lines.begin(), lines.end()) != printed_.end())
        return {};
    // The longest end of what was printed that this window starts with is old; the rest is new.
    size_t kept = std::min(printed_.size(), lines.size());
    while (kept > 0 && !std::equal(printed_.end() - static_cast<std::ptrdiff_t>(kept), printed_.end(), lines.begin()))
        --kept;
    std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(kept), lines.end());
    for (const std::string& line : fresh) {
        printed_.push_back(line);
        if (printed_.size() > PRINTED_KEPT) printed_.pop_front();
    }
    return fresh;
}

}  // namespace gamehost
