#pragma once
// Finds the chat lines that are new in this frame's drawing of the chat box, which draws its
// newest lines anew every frame: what scrolled in at the bottom since the lines printed so far.
// A window of older lines (the player paging back) and the same lines shown again after the
// box was hidden are not new; lines drawn again after the box was cleared are.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "world.h"

namespace gamehost {

class ChatLineWatcher {
public:
    // The rows the chat box shows at once.
    static constexpr size_t CHAT_ROWS = 18;

    // The lines of the chat box among the texts drawn in one frame.
    static std::vector<std::string> chatLinesOf(const std::vector<ScreenText>& drawn);
    // The lines of this frame that were not there before.
    std::vector<std::string> newLines(const std::vector<std::string>& lines);

private:
    std::deque<std::string> printed_;  // the latest lines found new, oldest first
};

}  // namespace gamehost
