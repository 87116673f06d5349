#pragma once
// Text on the game screen outside the chat box's rectangle: the two text drawers, the
// notification, the name tags, the version banner and the debug overlay lines.

#include <cstddef>
#include <cstdint>
#include <string>

#include "entity_tables.h"

class LocalPlayer;

// Formatted texts are built in buffers of this size; longer ones are cut to 127 bytes.
inline constexpr size_t kScreenTextBufferSize = 128;

// Ends the text the drawers prepared and places it at (x, y).
void DisplayTextAt(float x, float y);
// One text each; they differ only in size. Colour: red in the lowest byte, -1 opaque white.
void DrawChatText(float x, float y, const char* text, uint32_t colour);
void DrawOverlayText(float x, float y, const char* text, uint32_t colour);

// Shows the text in the game's notification feed and prints it on the console, verbatim.
void ShowNotification(const char* text);

// "Dro~r~vak~w~ 0.1b RC3-1 | <build date> - <build time>" at the top of the screen.
void DrawVersionBanner();
// A tag "name(id)" above each remote ped nearer than the local player's draw distance.
void DrawNameTags(const TableBounds& bounds, const LocalPlayer& player);

// The debug overlay, in the order the script pass draws it.
void DrawTaskOverlay(const LocalPlayer& player);
void DrawSeatOverlay(const LocalPlayer& player);
void DrawSpeedOverlay(const LocalPlayer& player);
void DrawVelocityOverlay(const LocalPlayer& player);
void DrawPositionOverlay(const LocalPlayer& player);
void DrawPoolSizeOverlay(const TableBounds& bounds);

// printf into a 128-byte screen buffer, cut to 127 bytes.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string FormatScreenText(const char* format, ...);
