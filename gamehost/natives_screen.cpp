// Natives of the screen: drawn texts, notifications, the busy spinner, rectangles, fades and
// screen effects.

#include <array>

#include "native_helpers.h"

namespace gamehost {

namespace {

void endDisplayText(NativeContext& c) {
    // Works on a copy of the pending style, so font, scale and colour must be set before this call
    // to affect this text.
    ScreenText text = c.world.textStyle;
    text.x = c.f32(0);
    text.y = c.f32(1);
    // endText joins the collected parts and also empties the buffer, so it must run exactly once
    // per text.
    text.text = c.world.endText();
    c.world.screenTexts.push_back(std::move(text));
    c.world.textStyle = ScreenText{};  // the game forgets the style after each text
}

// Stamps the text with the current frame number. Notifications are not cleared by beginFrame, so
// they pile up as a record across frames.
void endNotification(NativeContext& c) { c.world.notifications.push_back({c.world.frame(), c.world.endText()}); }

// Lasts one frame, since beginFrame clears the list; a script has to draw it again each frame.
void rectangle(NativeContext& c) {
    c.world.rectangles.push_back({c.f32(0), c.f32(1), c.f32(2), c.f32(3), colourArgs(c, 4)});
}

// Texts, notifications and spinner texts share one buffer of parts in the world, so beginning one
// discards the unfinished parts of another. The scale comes from argument 1, not 0. Both fades
// only flip a flag at once and read no argument.
const std::array natives = {
    NativeEffect{0x25FBB336DF1804CB, [](NativeContext& c) { c.world.beginText(c.text(0)); }},
    NativeEffect{0x5F68520888E69014, [](NativeContext& c) { c.world.addTextComponent(c.text(0)); }},
    NativeEffect{0x6C188BE134E074AA, [](NativeContext& c) { c.world.addTextComponent(c.text(0)); }},
    NativeEffect{0xCD015E5BB0D96A57, endDisplayText},
    NativeEffect{0x66E0276CC5F6B9DA, [](NativeContext& c) { c.world.textStyle.font = c.i32(0); }},
    NativeEffect{0x07C837F9A01C34C9, [](NativeContext& c) { c.world.textStyle.scale = c.f32(1); }},
    NativeEffect{0xBE6B23FFA53FB442, [](NativeContext& c) { c.world.textStyle.colour = colourArgs(c, 0); }},
    NativeEffect{0x202709F4C58A0424, [](NativeContext& c) { c.world.beginText(c.text(0)); }},
    NativeEffect{0x2ED7843F8F801023, endNotification},
    NativeEffect{0xABA17D7CE615ADBF, [](NativeContext& c) { c.world.beginText(c.text(0)); }},
    NativeEffect{0xBD12F8228410D9B4, [](NativeContext& c) { c.world.spinnerTexts.push_back(c.world.endText()); }},
    NativeEffect{0x3A618A217E5154F0, rectangle},
    NativeEffect{0x891B5B39AC6302AF, [](NativeContext& c) { c.world.screenFadedOut = true; }},
    NativeEffect{0xD4E8E24955024033, [](NativeContext& c) { c.world.screenFadedOut = false; }},
    NativeEffect{0x2206BF9A37B7F724, [](NativeContext& c) { c.world.screenEffects.insert(c.text(0)); }},
    NativeEffect{0x068E835A1D0DC0E3, [](NativeContext& c) { c.world.screenEffects.erase(c.text(0)); }},
    NativeEffect{0xB4EDDC19532BFB85, [](NativeContext& c) { c.world.screenEffects.clear(); }},
};

}  // namespace

std::span<const NativeEffect> screenNatives() { return natives; }

}  // namespace gamehost
