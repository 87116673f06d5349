#pragma once
// The gamemode's vocabulary: every script function published as a global of the script state.

// Publishes the script functions, in their fixed order, in the server's script state. Runs after
// the standard libraries are opened (so print replaces the base library's) and before the
// gamemode is loaded (so every function exists while its main chunk runs).
void RegisterScriptFunctions();
