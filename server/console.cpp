/*
 * Turns one typed line into a server action: six exact words run a command, and any other text
 * goes out as chat. HandleConsoleCommand expects a line that TrimConsoleLine has already
 * shortened, because a line break left on "quit" would fail the comparison. The "ban" command then
 * waits for a second line of its own and trims it the same way.
 */
#include "console.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "master_list.h"
#include "platform_console.h"
#include "pools.h"
#include "protocol.h"
#include "server_config.h"
#include "server_network.h"

namespace {

void PrintPlayerZero() {
    const Player& player = playerPool[0];
    std::printf("%d - %s - %s", player.id, player.name.c_str(), player.guid.ToString().c_str());
}

void PrintStatistics(ServerNetwork& network) {
    net::Peer& peer = network.peer;
    const net::SystemAddress address = peer.GetSystemAddressFromIndex(0);
    peer.GetStatistics(address, &network.statistics);
    char text[2048];
    net::StatisticsToString(&network.statistics, text, sizeof text, 1);
    std::printf("%s", text);
    std::printf("Ping %i\n", peer.GetAveragePing(address));
}

void PrintConnectionList(net::Peer& peer) {
    std::vector<net::SystemAddress> addresses(static_cast<size_t>(serverConfig->maxplayers));
    // count enters the call as the room in the vector and afterwards bounds the loop, so only that
    // many addresses are printed, numbered from 1.
    unsigned short count = static_cast<unsigned short>(addresses.size());
    peer.GetConnectionList(addresses.data(), &count);
    for (unsigned short i = 0; i < count; ++i) {
        std::printf("%i. %s\n", i + 1, addresses[i].ToString().c_str());
    }
}

void BanAddress(net::Peer& peer) {
    std::printf("Enter IP to ban.  You can use * as a wildcard\n");
    // The prompt is flushed before the wait, so the operator sees it while the program waits for
    // the address.
    std::fflush(stdout);
    char address[kConsoleLineSize];
    if (!WaitForConsoleLine(address, sizeof address)) return;
    TrimConsoleLine(address);
    peer.AddToBanList(address, 0);
    std::printf("IP %s added to ban list.\n", address);
}

void SendConsoleChat(const char* line) {
    RawTextPacket packet;
    packet.text = std::string("~b~Server:~w~ ") + line;
    BitStream stream;
    packet.Write(stream);
    SendOwnMessage(stream, RawTextPacket::kSend, ToAllClients());
}

}  // namespace

// Edits the caller's buffer in place. "quit\r\n" loses '\n', then '\r', and becomes "quit";
// "quit\n\n\n" keeps one '\n', since the loop removes at most two. The length test keeps it from
// reading before the start of a short line.
void TrimConsoleLine(char* line) {
    if (line[0] == '\n') {
        line[0] = '\0';
        return;
    }
    size_t length = std::strlen(line);
    for (int removed = 0; removed < 2 && length > 0; ++removed) {
        if (line[length - 1] != '\n' && line[length - 1] != '\r') break;
        line[--length] = '\0';
    }
}

ConsoleResult HandleConsoleCommand(const char* line, ServerNetwork& network) {
    net::Peer& peer = network.peer;
    if (std::strcmp(line, "quit") == 0) {
        std::printf("Quitting.\n");
        return ConsoleResult::Quit;
    }
    if (std::strcmp(line, "pingmaster") == 0) {
        AnnounceToMasterList();
    } else if (std::strcmp(line, "playertest") == 0) {
        PrintPlayerZero();
    } else if (std::strcmp(line, "stat") == 0) {
        PrintStatistics(network);
    } else if (std::strcmp(line, "playerlist") == 0) {
        PrintConnectionList(peer);
    } else if (std::strcmp(line, "ban") == 0) {
        BanAddress(peer);
    } else {
        SendConsoleChat(line);
    }
    std::fflush(stdout);
    return ConsoleResult::Continue;
}
