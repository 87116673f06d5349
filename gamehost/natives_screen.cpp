// Natives that put text on the screen: drawn texts, notifications, the busy spinner and rectangles.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

uint8_t channel(const NativeContext& c, size_t n) { return static_cast<uint8_t>(c.i32(n)); }

uint32_t colourArgs(const NativeContext& c, size_t first) {
    return channel(c, first) | channel(c, first + 1) << 8 | channel(c, first + 2) << 16 |
           static_cast<uint32_t>(channel(c, first + 3)) << 24;
}

void endDisplayText(NativeContext& c) {
    ScreenText text = c.world.textStyle;
    text.x = c.f32(0);
    text.y = c.f32(1);
    text.text = c.world.endText();
    c.world.screenTexts.push_back(std::move(text));
    c.world.textStyle = ScreenText{};  // the game forgets the style after each text
}

void endNotification(NativeContext& c) {
    c.world.notifications.push_back({c.world.frame(), c.world.endText()});
    c.returnInt(static_cast<int32_t>(c.world.notifications.size()));
}

void rectangle(NativeContext& c) {
    c.world.rectangles.push_back({c.f32(0), c.f32(1), c.f32(2), c.f32(3), colourArgs(c, 4)});
}

const std::array natives = {
    NativeEntry{0x25FBB336DF1804CB, "display_text_begin", textArg(0), [](NativeContext& c) { c.world.beginText(c.text(0)); }},
    NativeEntry{0x5F68520888E69014, "text_add_component", textArg(0),
                [](NativeContext& c) { c.world.addTextComponent(c.text(0)); }},
    NativeEntry{0x6C188BE134E074AA, "text_add_string", textArg(0), [](NativeContext& c) { c.world.addTextComponent(c.text(0)); }},
    NativeEntry{0xCD015E5BB0D96A57, "display_text_end", 0, endDisplayText},
    NativeEntry{0x66E0276CC5F6B9DA, "text_font", 0, [](NativeContext& c) { c.world.textStyle.font = c.i32(0); }},
    NativeEntry{0x07C837F9A01C34C9, "text_scale", 0, [](NativeContext& c) { c.world.textStyle.scale = c.f32(1); }},
    NativeEntry{0xBE6B23FFA53FB442, "text_colour", 0, [](NativeContext& c) { c.world.textStyle.colour = colourArgs(c, 0); }},
    NativeEntry{0x202709F4C58A0424, "notification_begin", textArg(0), [](NativeContext& c) { c.world.beginText(c.text(0)); }},
    NativeEntry{0x2ED7843F8F801023, "notification_end", 0, endNotification},
    NativeEntry{0xABA17D7CE615ADBF, "spinner_begin", textArg(0), [](NativeContext& c) { c.world.beginText(c.text(0)); }},
    NativeEntry{0xBD12F8228410D9B4, "spinner_end", 0,
                [](NativeContext& c) { c.world.spinnerTexts.push_back(c.world.endText()); }},
    NativeEntry{0x3A618A217E5154F0, "draw_rectangle", 0, rectangle},
};

}  // namespace

std::span<const NativeEntry> screenNatives() { return natives; }

}  // namespace gamehost
