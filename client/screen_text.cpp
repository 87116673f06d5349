/*
 * Puts text on the screen through the game's text natives, for the frame being drawn. Chat text
 * and overlay text share DrawScreenText and differ in scale; the tags, the banner and the debug
 * lines first build their string with FormatScreenText. The natives work as a sequence: style,
 * then the start of the text, then its content, and DisplayTextAt closes it with the position. The
 * script pass calls the drawers again on every pass to keep the text visible.
 */
#include "screen_text.h"

#include <cstdarg>
#include <cstdio>

#include "local_player.h"
#include "natives.h"
#include "protocol.h"

namespace {

constexpr float kChatTextScale = 0.30f;
constexpr float kOverlayTextScale = 0.35f;
constexpr float kOverlayX = 0.75f;
constexpr int32_t kTaskCount = 500;
constexpr float kNameTagHeight = 2.0f;

// The style calls must come before the text is begun, and the text must be added before
// DisplayTextAt ends it. The caller's string goes in as the content of a "STRING" entry, not as
// the entry's name.
void DrawScreenText(float x, float y, const char* text, uint32_t colour, float scale) {
    CallNative(0x66E0276CC5F6B9DA, 0);
    CallNative(0x07C837F9A01C34C9, scale, scale);
    // Splits the colour into four channels from the lowest byte up: 0x80FF4020 gives red 32, green
    // 64, blue 255 and alpha 128. The alpha needs no mask, because shifting an unsigned 32-bit
    // value right by 24 leaves just eight bits.
    CallNative(0xBE6B23FFA53FB442, static_cast<int32_t>(colour & 0xFF), static_cast<int32_t>(colour >> 8 & 0xFF),
               static_cast<int32_t>(colour >> 16 & 0xFF), static_cast<int32_t>(colour >> 24));
    CallNative(0xC02F4DBFB51D988B, 0);
    CallNative(0x465C84BC39F1C351, 2, 0, 0, 0, 255);
    CallNative(0x441603240D202FA6, 0, 0, 0, 0, 255);
    CallNative(0x2513DFB0FB8400FE);
    CallNative(0x25FBB336DF1804CB, "STRING");
    CallNative(0x5F68520888E69014, text);
    DisplayTextAt(x, y);
}

// The debug lines share one column and the white colour; the caller picks the row. The rows in use
// run from 0.85 to 0.975 in steps of 0.025, so a new line needs a free row.
void DrawOverlayLine(float y, const std::string& text) { DrawOverlayText(kOverlayX, y, text.c_str(), 0xFFFFFFFFu); }

}  // namespace

std::string FormatScreenText(const char* format, ...) {
    char buffer[kScreenTextBufferSize];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the full text would have had, so a result of 200 still means a
    // terminated buffer holding the first 127 bytes. Only a negative result is a failure, and it
    // gives an empty string.
    return written < 0 ? std::string() : std::string(buffer);
}

void DisplayTextAt(float x, float y) { CallNative(0xCD015E5BB0D96A57, x, y); }

void DrawChatText(float x, float y, const char* text, uint32_t colour) { DrawScreenText(x, y, text, colour, kChatTextScale); }

void DrawOverlayText(float x, float y, const char* text, uint32_t colour) {
    DrawScreenText(x, y, text, colour, kOverlayTextScale);
}

void ShowNotification(const char* text) {
    CallNative(0x202709F4C58A0424, "STRING");
    CallNative(0x5F68520888E69014, text);
    CallNative(0x2ED7843F8F801023, 0, 0);
    // fputs does not interpret the text, so a percent sign in it is harmless, and colour codes
    // such as ~r~ show up literally on the console. The flush makes the line appear at once even
    // when the output is buffered.
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void DrawVersionBanner() {
    // __DATE__ and __TIME__ are fixed when this source file is compiled, so the banner tells when
    // this file was last built, not the whole program.
    const std::string banner = FormatScreenText("Dro~r~vak~w~ %s | %s - %s", kProtocolVersion, __DATE__, __TIME__);
    DrawOverlayText(0.402f, 0.002f, banner.c_str(), 0xFFFFFFFFu);
}

void DrawNameTags(const TableBounds& bounds, const LocalPlayer& player) {
    const int32_t end = BoundEnd(bounds.playerBound, kMaxClientPlayers);
    for (int32_t index = 0; index < end; ++index) {
        ClientPlayer& record = ClientPlayers[index];
        if (!record.active) continue;
        const int32_t ped = record.pedHandle;
        if (!CallNativeBool(0x7239B21A38F536BA, ped) || CallNativeBool(0xE31C2C72B8692B64, ped)) continue;

        GameVector synced;
        synced.x = record.position[0];
        synced.y = record.position[1];
        synced.z = record.position[2];
        // The range is measured to the last relayed position, while the tag itself is placed at
        // the ped as it stands in the game; during a blend the two can differ.
        const float distance = LocalPlayer::Distance(player.GetPosition(), synced);
        const GameVector point = GetEntityOffsetPosition(ped, 0.0f, 0.0f, -1.0f);
        const std::string tag = FormatScreenText("%s(%d)", record.name.c_str(), record.id);
        // Written as a negation so that a distance equal to the limit, or one that is not a
        // number, also hides the tag.
        if (!(player.nickDrawDistance > distance)) continue;
        // Off screen the native reports failure and leaves the coordinates unsettled.
        if (!CallNativeBool(0x34E82F05DF2974F5, point.x, point.y, point.z + kNameTagHeight, &record.screenX,
                            &record.screenY)) {
            continue;
        }
        DrawChatText(record.screenX, record.screenY, tag.c_str(), 0xFFFFFFFFu);
    }
}

// Shows the lowest task number the native reports as active and stops there, so a ped with several
// tasks shows one. With none active below kTaskCount the line is left out.
void DrawTaskOverlay(const LocalPlayer& player) {
    for (int32_t task = 0; task < kTaskCount; ++task) {
        if (CallNativeBool(0xB0760331C7AA4155, player.pedHandle, task)) {
            DrawOverlayLine(0.85f, FormatScreenText("Task: %d", task));
            return;
        }
    }
}

void DrawSeatOverlay(const LocalPlayer& player) { DrawOverlayLine(0.875f, FormatScreenText("Seat: %d", player.GetSeat())); }

void DrawSpeedOverlay(const LocalPlayer& player) {
    const float pedSpeed = CallNativeFloat(0xD5037BA82E12416F, player.pedHandle);
    const int32_t vehicle = CallNativeInt(0x9A9112A0FE9A4713, player.pedHandle, 0);
    const float vehicleSpeed = CallNativeFloat(0xD5037BA82E12416F, vehicle);
    DrawOverlayLine(0.925f, FormatScreenText("Ped Speed %f | Veh. Speed %f", pedSpeed, vehicleSpeed));
}

void DrawVelocityOverlay(const LocalPlayer& player) {
    const GameVector velocity = CallNativeVector(0x4805D2B1D8CF94A9, player.pedHandle);
    DrawOverlayLine(0.95f, FormatScreenText("VX = %f | VY = %f | VZ = %f", velocity.x, velocity.y, velocity.z));
}

void DrawPositionOverlay(const LocalPlayer& player) {
    // The same offset of -1 is used for the position SendPlayerSync sends, so the line matches
    // what the server is told.
    const GameVector position = GetEntityOffsetPosition(player.pedHandle, 0.0f, 0.0f, -1.0f);
    DrawOverlayLine(0.975f, FormatScreenText("X = %f | Y = %f | Z = %f", position.x, position.y, position.z));
}

void DrawPoolSizeOverlay(const TableBounds& bounds) {
    DrawOverlayLine(0.9f, FormatScreenText("Poolsize | player %d - vehicle %d - object %d", bounds.playerBound,
                                           bounds.vehicleMark, bounds.objectMark));
}
