#pragma once

// Waits for one key press before the console window closes; returns at once on closed input.
void WaitForKey();
