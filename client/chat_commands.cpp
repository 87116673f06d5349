/*
 * Splits a typed text at spaces and runs it when its first piece is one of the client's own
 * commands. HandleChatCommand passes the remaining pieces to Connect; Connect and Disconnect
 * return 1 even when they fail, so a failed command is shown to the player and not sent as chat.
 */
#include "chat_commands.h"

#include <sstream>

#include "chat_box.h"
#include "client_config.h"
#include "client_network.h"
#include "platform.h"
#include "screen_text.h"

namespace {

constexpr uint32_t kQuitShutdownMs = 300;
constexpr uint32_t kQuitWaitMs = 10;

int32_t Connect(ClientNetwork& network, const ClientConfig& config, const std::vector<std::string>& arguments) {
    // Two spaces after the command make the first argument empty, which also ends here without a
    // message.
    if (arguments.empty() || arguments[0].empty()) return 1;
    // The default is turned into a temporary string, which the reference keeps alive until the
    // function returns, so port.c_str() stays valid for the call.
    const std::string& port = arguments.size() > 1 && !arguments[1].empty() ? arguments[1] : kDefaultConnectPort;
    if (!network.Connect(arguments[0].c_str(), port.c_str(), config.clientport.c_str(), config.password)) {
        ShowNotification("An error occured while calling the ~r~connect ~w~function");
    }
    return 1;
}

int32_t Disconnect(ClientNetwork& network, LocalPlayer& player) {
    if (network.active && network.joined) {
        if (network.Disconnect(player)) ChatBox::AddLine("~c~Connection: Disconnected from the server.");
    } else {
        ShowNotification("Could not disconnect: ~r~Not connected");
    }
    return 1;
}

[[noreturn]] void Quit(ClientNetwork& network) {
    // Comes before the exit so that the peer has up to 300 ms to tell the server it is leaving.
    network.peer.Shutdown(kQuitShutdownMs, kOrderingChannel, net::LOW_PRIORITY);
    scriptWait(kQuitWaitMs);
    platformExitProcess(0);
}

}  // namespace

// Appends to the list without clearing it first.
void SplitStringInto(const std::string& text, char separator, std::vector<std::string>& list) {
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, separator)) list.push_back(piece);
}

std::vector<std::string> SplitString(const std::string& text, char separator) {
    std::vector<std::string> list;
    SplitStringInto(text, separator, list);
    return list;
}

int32_t HandleChatCommand(ClientNetwork& network, const ClientConfig& config, LocalPlayer& player, std::string text) {
    std::vector<std::string> pieces = SplitString(text, ' ');
    // An empty text yields no pieces, and pieces[0] below needs one.
    if (pieces.empty()) return 0;
    // A copy, because erasing the first piece would leave a reference showing the next one.
    const std::string command = pieces[0];
    pieces.erase(pieces.begin());
    // While a connection is active "/connect" is no command of the client's: the server hears it.
    if (command == "/connect" && !network.active) return Connect(network, config, pieces);
    if (command == "/disconnect") return Disconnect(network, player);
    if (command == "/quit") Quit(network);
    return 0;
}
