// The server's and the clients' settings read from any "Drovak.ini": every value stays within
// what its reader promises.

#include <filesystem>
#include <fstream>
#include <string>

#include "client_config.h"
#include "fuzz_check.h"
#include "pools.h"
#include "scratch_folder.h"
#include "server_config.h"

// Stores the input as a settings file, loads it through the server's and then the client's reader,
// and checks the limits of the resulting values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzz_support::ScratchFolder() / "Drovak.ini").string();
    // The temporary stream closes at the end of this statement, so the data is flushed before a
    // reader opens the file; trunc drops the previous input.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));

    ServerConfig server;
    ReadServerConfigFrom(server, path.c_str());
    FUZZ_CHECK(server.maxplayers >= 0 && server.maxplayers <= kMaxPlayers);
    for (const std::string* text : {&server.port, &server.gamemode, &server.servername, &server.weather,
                                    &server.password, &server.masterip, &server.masterkey, &server.bindip}) {
        FUZZ_CHECK(text->size() < 255);
    }
    char gamemodePath[64];
    // A gamemode may have up to 254 characters, but beside "gamemodes//", ".lua" and the
    // terminator only 48 fit in 64 bytes, so the path is compared only on success.
    if (BuildGamemodePath(server.gamemode, gamemodePath, sizeof gamemodePath)) {
        FUZZ_CHECK(std::string(gamemodePath) == "gamemodes//" + server.gamemode + ".lua");
    }

    ClientConfig client;
    ReadClientConfig(client, path.c_str());
    for (const std::string* text : {&client.ip, &client.port, &client.clientport, &client.username, &client.password}) {
        FUZZ_CHECK(text->size() < kConfigBufferSize);
    }
    return 0;
}
