// A console client that joins a server as an idle player and downloads the server's client
// files, for trying a server without the game. It runs until the user ends it.

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "console_lines.h"
#include "test_client_network.h"

int main() {
    TestClientNetwork network;
    testClientNetwork = &network;
    network.peer.AttachPlugin(&network.rpc);
    SetUpFileTransfer();
    ReadClientConfig(testClientConfig);
    if (std::string warning = PasswordLengthWarning(testClientConfig.password); !warning.empty())
        PrintLine("[WARNING] " + warning);

    PrintLine("");
    PrintLine(testClientConfig.ip + " joining with port: " + testClientConfig.port);
    if (!ConnectToServer(testClientConfig.ip.c_str(), testClientConfig.port.c_str(),
                         testClientConfig.clientport.c_str())) {
        PrintLine("not able to connect :(");
    }

    for (;;) {
        RunTestClientPass(std::time(nullptr));
        // A millisecond keeps the loop responsive without holding a whole core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
