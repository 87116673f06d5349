#pragma once
// Finds the chat lines that are new in this frame's drawing of the chat box, which draws its
// newest lines anew every frame: what scrolled in at the bottom since the last frame.

#include <string>
#include <vector>

#include "world.h"

namespace gamehost {

class ChatLineWatcher {
public:
    // The lines of the chat box among the texts drawn in one frame.
    static std::vector<std::string> chatLinesOf(const std::vector<ScreenText>& drawn);
    // The lines of this frame that were not there in the last frame.
    std::vector<std::string> newLines(const std::vector<std::string>& lines);

private:
    std::vector<std::string> previous_;
};

}  // namespace gamehost
