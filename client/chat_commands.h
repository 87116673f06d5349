#pragma once
// The client's own chat commands: "/connect", "/disconnect" and "/quit". Every other text
// that begins with "/" goes on to the server as chat.

#include <cstdint>
#include <string>
#include <vector>

class ClientNetwork;
class LocalPlayer;
struct ClientConfig;

// The port "/connect" uses when none is given.
inline constexpr char kDefaultConnectPort[] = "2322";

// The pieces between separators, as reading lines with the separator as line end gives them:
// two separators in a row give an empty piece, one at the very end gives none.
void SplitStringInto(const std::string& text, char separator, std::vector<std::string>& list);
std::vector<std::string> SplitString(const std::string& text, char separator);

// 1 when the text was a client command (the chat box then sends nothing), 0 otherwise.
// "/quit" ends the process.
int32_t HandleChatCommand(ClientNetwork& network, const ClientConfig& config, LocalPlayer& player, std::string text);
