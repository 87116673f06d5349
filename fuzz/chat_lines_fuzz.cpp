// Lines the server writes into the chat box, any bytes: a text of up to 96 bytes is kept as
// one line; a longer one becomes two, cut at neither position 0 nor inside a colour code or a
// character of several bytes, the second carrying a colour code before the rest, and no byte
// is lost but the one space at the cut.

#include <string>

#include "chat_box.h"
#include "fuzz_check.h"

namespace {

bool IsCode(const std::string& text, size_t at) { return at + 2 < text.size() && text[at] == '~' && text[at + 2] == '~'; }

// A cut before position cut that splits neither a colour code nor a character.
bool Clean(const std::string& text, size_t cut) {
    return !IsCode(text, cut - 1) && !(cut >= 2 && IsCode(text, cut - 2)) &&
           (static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ChatBox::Clear();
    ChatBox::AddLine(text);
    const auto& lines = ChatBox::Lines();
    if (text.size() <= ChatBox::kLineLength) {
        FUZZ_CHECK(lines.size() == 1 && lines[0].text == text);
        return 0;
    }
    FUZZ_CHECK(lines.size() == 2);
    const std::string& head = lines[0].text;
    const std::string& second = lines[1].text;
    const size_t cut = head.size();
    FUZZ_CHECK(cut > 0 && cut <= 92);
    FUZZ_CHECK(text.compare(0, cut, head) == 0);
    bool anyClean = false;
    for (size_t at = 1; at <= 92; ++at) anyClean = anyClean || Clean(text, at);
    FUZZ_CHECK(Clean(text, cut) || (!anyClean && cut == 92));
    FUZZ_CHECK(second.size() >= 3 && second[0] == '~' && second[2] == '~');
    const size_t tailStart = text[cut] == ' ' ? cut + 1 : cut;
    FUZZ_CHECK(second.compare(3, std::string::npos, text, tailStart, std::string::npos) == 0);
    return 0;
}
