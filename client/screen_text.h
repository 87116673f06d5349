#pragma once
// Text on the game screen outside the chat box.

// Shows the text in the game's notification feed and prints it on the console, verbatim.
void ShowNotification(const char* text);
