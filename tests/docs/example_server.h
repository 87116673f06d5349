#pragma once
// An example gamemode of docs/examples/ in the real server, and the joined scripted clients that
// play it: what the examples' end-to-end tests share.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "rpc_catalogue.h"
#include "scripted_client.h"
#include "server_process.h"

namespace docs_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ScriptedClient;
using test_support::ServerProcess;

inline const fs::path kServerBinary = fs::path(DROVAK_BIN_DIR) / "server";
inline const fs::path kExamplesFolder = fs::path(DROVAK_DOCS_DIR) / "examples";

inline std::string ReadExample(const std::string& name) {
    std::ifstream file(kExamplesFolder / (name + ".lua"), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The first "SendMessageToPlayer" at or after `from` whose text holds `part`; its text, or
// empty when none comes in time.
inline std::string WaitForChatLine(ScriptedClient& client, const std::string& part, size_t from = 0,
                                   std::chrono::milliseconds timeout = 5s) {
    std::string found;
    client.WaitUntil(
        [&] {
            for (size_t i = from; i < client.Calls().size(); ++i) {
                rpc::SendMessageToPlayer line;
                if (client.Calls()[i].name == "SendMessageToPlayer" && client.Calls()[i].As(line) &&
                    line.text.find(part) != std::string::npos) {
                    found = line.text;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

// The named call of that name at or after `from`, read; false when none comes in time.
template <class Call>
bool WaitForCallAs(ScriptedClient& client, Call& call, size_t from = 0, std::chrono::milliseconds timeout = 5s) {
    const int index = client.WaitForCall(Call::info.name, timeout, from);
    return index >= 0 && client.Calls()[static_cast<size_t>(index)].As(call);
}

class ExampleServer : public ::testing::Test {
protected:
    // Lays the example out as the server's gamemode; `extraIni` is appended to Drovak.ini.
    void Prepare(const std::string& example, const std::string& extraIni = "") {
        port_ = test_support::FindFreeUdpPort();
        server_.WriteIni(test_support::MakeServerIni(port_, example, "maxplayers=8\n") + "\n" + extraIni);
        const std::string source = ReadExample(example);
        ASSERT_FALSE(source.empty()) << "no example " << example;
        server_.WriteGamemode(example, source);
    }

    void StartServer() {
        ASSERT_TRUE(server_.Start(120s));
        ASSERT_TRUE(server_.WaitUntilListening()) << server_.Output();
    }

    // Connected and joined; the id the server gave, or -1.
    std::unique_ptr<ScriptedClient> Join(const std::string& name, int32_t* id = nullptr) {
        auto client = std::make_unique<ScriptedClient>();
        EXPECT_TRUE(client->Connect(port_)) << server_.Output();
        const int32_t playerId = client->JoinAndConnect(name);
        EXPECT_GE(playerId, 0) << server_.Output();
        if (id != nullptr) *id = playerId;
        return client;
    }

    uint16_t port_ = 0;
    ServerProcess server_{kServerBinary};
};

}  // namespace docs_test
