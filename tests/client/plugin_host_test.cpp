// The plug-in as the game loads it: Drovak.so in the headless host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <atomic>
#include <thread>

#include "game_host.h"
#include "net/peer.h"
#include "net/rpc.h"
#include "plugin_asks_the_system.h"
#include "protocol.h"
#include "rpc_catalogue.h"
#include "server_process.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint32_t kF8 = 0x77;
constexpr uint32_t kF9 = 0x78;
constexpr uint32_t kT = 0x54;
constexpr uint32_t kEnter = 0x0D;
// Identifies the native the plug-in calls when it begins a connection. ConnectAttemptsShown counts
// its recorded calls, so one call stands for one connection begun, not for each network attempt
// within it.
constexpr uint64_t kConnectingText = 0x6C188BE134E074AA;

// Owns a fresh folder for one test and deletes it with its contents on destruction.
class TempFolder {
public:
    TempFolder() {
        path_ = test_support::MakeTemporaryFolder("drovak-plugin-");
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal instead of throwing; an exception
        // leaving a destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }
    // Replaces a file that is already there, which lets a test swap the settings while the plug-in
    // runs.
    void Write(const std::string& name, const std::string& contents) const {
        std::ofstream(path_ / name) << contents;
    }
    // A missing file gives an empty string, so callers see it as text not found.
    std::string Read(const std::string& name) const {
        std::ifstream file(path_ / name);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    fs::path path_;
};

std::string ClientIni(uint16_t serverPort, const std::string& username = "Tester") {
    return "[Connection]\nip=127.0.0.1\nport=" + std::to_string(serverPort) +
           "\nclientport=0\n\n[Details]\nusername=" + username + "\nsteam=false\n";
}

// A host in a fresh working folder.
class PluginInHost : public ::testing::Test {
protected:
    void SetUp() override {
        gamehost::HostOptions options;
        options.workingDirectory = folder_.Path().string();
        // The plug-in is not loaded here: a test first writes its settings file or changes the
        // host, since loading and the first frames already read both.
        host_ = std::make_unique<gamehost::GameHost>(options);
    }
    // The host goes before folder_ is destroyed, so nothing is still working in the folder when it
    // is removed.
    void TearDown() override { host_.reset(); }

    bool Load() { return host_->loadPlugin(DROVAK_PLUGIN_PATH); }

    // Frames with a little real time between them, so the network moves as well.
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
        // The deadline is in real time, because the network needs it; the host's own clock moves
        // with the frames.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            // False means the host has ended, so the condition could no longer come true.
            if (!host_->runFrame()) return false;
            if (condition()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    // A key handler only notes the key, and the following script pass acts on it. Running one
    // frame here means the effect can be checked as soon as this returns.
    void Release(uint32_t key) {
        host_->pressKey(key);
        host_->runFrame();
    }
    size_t ConnectAttemptsShown() const { return host_->callsTo(kConnectingText).size(); }
    std::vector<std::string> Notifications() const {
        std::vector<std::string> texts;
        for (const auto& notification : host_->world().notifications) texts.push_back(notification.text);
        return texts;
    }

    TempFolder folder_;
    std::unique_ptr<gamehost::GameHost> host_;
};

TEST_F(PluginInHost, StartUpRegistersTheScriptAndBothKeyboardHandlersAndPrintsTheSettings) {
    folder_.Write("Drovak.ini", ClientIni(2322, "Alice"));
    // Capturing begins before the load so that nothing printed during start-up or the first frames
    // is missed.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Load()) << host_->loadError();
    EXPECT_TRUE(host_->attachResult());
    EXPECT_TRUE(host_->scriptRegistered());
    EXPECT_EQ(host_->keyboardHandlerCount(), 2u);
    if (!kPluginAsksTheSystem) {
        EXPECT_TRUE(host_->consoleOpen);
        EXPECT_EQ(host_->consoleTitle, "Drovak - Client Console");
    }
    host_->runFrames(2);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("\nIP: 127.0.0.1\nPort: 2322\nClient Port: 0\n\nUsername: Alice\nUsing Steam: 0\n\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("[WARNING]"), std::string::npos) << output;
    EXPECT_EQ(host_->scriptOutcome(), "");
    EXPECT_FALSE(host_->ended());
}

TEST_F(PluginInHost, APasswordLongerThanTheConnectionTakesIsWarnedOfAtStart) {
    folder_.Write("Drovak.ini", "[Connection]\nip=127.0.0.1\nport=2322\npassword=0123456789abcd\n\n"
                                "[Details]\nusername=Alice\nsteam=false\n");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Load()) << host_->loadError();
    host_->runFrame();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Using Steam: 0\n\n[WARNING] [Connection] password has 14 characters: only its first 10 "
                          "are used.\n\n"),
              std::string::npos)
        << output;
    // Searching for the first ten characters catches the password printed whole as well as cut to
    // its used part.
    EXPECT_EQ(output.find("0123456789"), std::string::npos) << output;
}

TEST_F(PluginInHost, WithoutAConfigurationFileTheDefaultsArePrinted) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Load()) << host_->loadError();
    host_->runFrame();
    const std::string output = testing::internal::GetCapturedStdout();
    // Text settings that are absent print as nothing, while the Steam switch is on unless the file
    // turns it off.
    EXPECT_NE(output.find("\nIP: \nPort: \nClient Port: \n\nUsername: \nUsing Steam: 1\n\n"), std::string::npos)
        << output;
}

TEST_F(PluginInHost, APluginPathThatCannotGiveTheLogPathEndsTheProcess) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("its own path and the process exit");
    // Three ways to fail: a path with no folder part, a path of 311 characters, and no path at
    // all. The first two end in the same message.
    const struct {
        std::optional<std::string> modulePath;
        const char* text;
    } cases[] = {
        {"Drovak.so", "Unable to parse target module path"},
        {"/" + std::string(300, 'p') + "/Drovak.so", "Unable to parse target module path"},
        {std::nullopt, "GetModuleFileNameA failed"},
    };
    for (const auto& c : cases) {
        gamehost::HostOptions options;
        options.workingDirectory = folder_.Path().string();
        // Destroys the old host first; the assignment below on its own would build the second
        // while the first was still alive.
        host_.reset();
        host_ = std::make_unique<gamehost::GameHost>(options);
        host_->setOwnModulePath(c.modulePath);
        // The result is ignored, as the process ends during the load; the checks below read what
        // the host recorded.
        Load();
        EXPECT_TRUE(host_->ended()) << c.text;
        // A fatal assertion, because the lines after it index the first message box.
        ASSERT_EQ(host_->messageBoxes().size(), 1u) << c.text;
        EXPECT_EQ(host_->messageBoxes()[0].text, c.text);
        EXPECT_EQ(host_->messageBoxes()[0].caption, "ERROR");
        EXPECT_FALSE(host_->scriptRegistered());
        EXPECT_EQ(host_->keyboardHandlerCount(), 0u);
    }
}

TEST_F(PluginInHost, FailingModuleInformationIsAFatalErrorInTheLog) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("the main module and the process exit");
    // The log is written beside the plug-in, so its reported path is placed in the test's folder
    // for Read to find debug.log there.
    host_->setOwnModulePath((folder_.Path() / "Drovak.so").string());
    host_->mainModule().infoFails = true;
    Load();
    EXPECT_TRUE(host_->ended());
    ASSERT_EQ(host_->messageBoxes().size(), 1u);
    EXPECT_EQ(host_->messageBoxes()[0].caption, "FATAL ERROR");
    const std::string log = folder_.Read("debug.log");
    EXPECT_NE(log.find("]{FATAL} Unable to get MODULEINFO from GTA5.exe\n"), std::string::npos) << log;
    EXPECT_EQ(log[0], '[');
    // The box shows the whole log, which also proves that the fatal entry is its only one.
    EXPECT_EQ(host_->messageBoxes()[0].text, log);
    EXPECT_FALSE(host_->scriptRegistered());
}

// A server peer of the test's own on loopback, with the clients' password.
class LoopbackServerPeer {
public:
    explicit LoopbackServerPeer(uint16_t serverPort = test_support::FindFreeUdpPort()) : port(serverPort) {
        net::SocketDescriptor descriptor;
        descriptor.port = port;
        std::strcpy(descriptor.hostAddress, "127.0.0.1");
        // Start-up fails when the port is taken. The result is kept rather than asserted, since a
        // constructor cannot fail a test fatally; users check it before anything else.
        started = peer.Startup(4, &descriptor, 1) == net::RAKNET_STARTED;
        peer.SetMaximumIncomingConnections(4);
        // The length is passed explicitly, so the terminating zero is not part of the password. It
        // has to equal what the client sends, or no connection is accepted.
        peer.SetIncomingPassword("quilby_rof", 10);
    }
    ~LoopbackServerPeer() { peer.Shutdown(0); }

    const uint16_t port;
    net::Peer peer;
    bool started = false;
};

// A server that accepts connections and never answers them.
class SilentServer {
public:
    explicit SilentServer(uint16_t port = test_support::FindFreeUdpPort()) : server_(port) {}
    bool Started() const { return server_.started; }
    uint16_t Port() const { return server_.port; }
    // Handles the packets waiting now and returns. Counts and lists grow over the server's
    // lifetime, so tests wait for totals and must call this on each round to see anything new.
    void Drain() {
        while (net::Packet* packet = server_.peer.Receive()) {
            const uint8_t id = GetPacketIdentifier(packet);
            if (id == net::ID_NEW_INCOMING_CONNECTION) ++connections;
            // An orderly goodbye and a connection that timed out both count as a disconnection.
            if (id == net::ID_DISCONNECTION_NOTIFICATION || id == net::ID_CONNECTION_LOST) ++disconnections;
            if (id == ID_PLAYER_JOIN) {
                BitStream in = PayloadReader(packet->data, packet->length);
                JoinRequest request;
                request.Read(in);
                joinRequests.push_back(request);
            }
            if (id == ID_CHAT_MESSAGE) {
                BitStream in = PayloadReader(packet->data, packet->length);
                ChatMessage chat;
                chat.Read(in);
                chats.push_back(chat.text);
            }
            // Reached for every packet, whatever its id, since Receive hands over ownership. The
            // request and chat text were copied out before this.
            server_.peer.DeallocatePacket(packet);
        }
    }

    int connections = 0;
    int disconnections = 0;
    std::vector<JoinRequest> joinRequests;
    std::vector<std::string> chats;

private:
    LoopbackServerPeer server_;
};

// A server that answers the join request and then drives the client with named calls.
class AnsweringServer {
public:
    // The call plug-in sends through the peer, so it is attached before any client can connect and
    // Signal can be used.
    AnsweringServer() { server_.peer.AttachPlugin(&rpc_); }
    bool Started() const { return server_.started; }
    uint16_t Port() const { return server_.port; }
    bool Joined() const { return client_.IsAssigned(); }
    void Drain(const JoinReply& reply) {
        while (net::Packet* packet = server_.peer.Receive()) {
            // Only the first join request is answered. Its sender becomes the one client that
            // Signal addresses, and Joined turns true from then on.
            if (GetPacketIdentifier(packet) == ID_PLAYER_JOIN && !Joined()) {
                client_ = packet->guid;
                BitStream out;
                reply.Write(out);
                server_.peer.Send(&out, net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, client_, false);
            }
            server_.peer.DeallocatePacket(packet);
        }
    }
    template <class Call>
    void Signal(const Call& call) {
        // Priority and reliability come from the call type itself. The call goes to client_ alone,
        // so Joined must hold first.
        BitStream payload;
        WriteRpcPayload(payload, call);
        rpc_.Signal(Call::info.name, &payload, Call::info.priority, Call::info.reliability, 0, client_, false);
    }

private:
    LoopbackServerPeer server_;
    net::Rpc rpc_;
    net::Guid client_;
};

TEST_F(PluginInHost, TheServersNamedCallsReachTheGameAndLeavingTakesThemAway) {
    AnsweringServer server;
    ASSERT_TRUE(server.Started());
    folder_.Write("Drovak.ini", ClientIni(server.Port()));
    ASSERT_TRUE(Load());
    // The object's model is made known to the host before the server asks for it; the vehicle's
    // model needs no such step.
    host_->world().addModel(gamehost::hashText("prop_bench_01a"), 2);
    host_->runFrame();
    Release(kF8);
    // The leading 2 is the player id given to the client, and SetPlayerHealth below addresses it
    // again. The year serves as the sign that the reply has been applied to the game.
    const JoinReply reply{2, 9, 30, false, "CLEAR", 15, 8, 2020};
    ASSERT_TRUE(RunUntil([&] {
        server.Drain(reply);
        return server.Joined() && host_->world().year == 2020;
    }));
    EXPECT_EQ(host_->world().day, 15);
    EXPECT_EQ(host_->world().month, 8);

    rpc::CreateVehicle vehicle;
    vehicle.vehicle = 3;
    vehicle.modelName = "dilettante";
    server.Signal(vehicle);
    rpc::CreateObject object;
    object.object = 5;
    object.modelName = "prop_bench_01a";
    server.Signal(object);
    server.Signal(rpc::ShowBlipForPlayer{1, 0, 5.0f, 6.0f, 7.0f, 0, 1, 2, "Here"});
    rpc::ShowCheckpointForPlayer checkpoint{};
    checkpoint.checkpoint = 4;
    server.Signal(checkpoint);
    // The game's health lies 100 above the script's, so 40 here is awaited as 140 on the local
    // ped.
    server.Signal(rpc::SetPlayerHealth{2, 40});
    using gamehost::EntityKind;
    const auto count = [&](EntityKind kind) { return host_->world().entitiesOfKind(kind).size(); };
    // The calls may arrive over several frames, so all their effects are awaited together instead
    // of one after another.
    ASSERT_TRUE(RunUntil([&] {
        server.Drain(reply);
        return count(EntityKind::Vehicle) == 1 && count(EntityKind::Object) == 1 && count(EntityKind::Blip) == 1 &&
               count(EntityKind::Checkpoint) == 1 && host_->world().localPedEntity().health == 140;
    }));

    Release(kF9);
    for (EntityKind kind : {EntityKind::Vehicle, EntityKind::Object, EntityKind::Blip, EntityKind::Checkpoint}) {
        EXPECT_EQ(count(kind), 0u);
    }
}

TEST_F(PluginInHost, TheJoinRequestRepeatsAfterMoreThanTenSecondsWithoutAnAnswer) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("its clock");
    SilentServer server;
    ASSERT_TRUE(server.Started());
    folder_.Write("Drovak.ini", ClientIni(server.Port(), "~y~Joiner?"));
    ASSERT_TRUE(Load());
    host_->runFrame();
    Release(kF8);
    ASSERT_TRUE(RunUntil([&] {
        server.Drain();
        return server.joinRequests.size() == 1;
    }));
    // Both tildes and the question mark have become blanks: ten characters went in and ten come
    // out.
    EXPECT_EQ(server.joinRequests[0].name, " y Joiner ");
    EXPECT_EQ(server.joinRequests[0].version, "0.1b RC3-1");
    // Taken when the server has seen the request, slightly after it was sent. The bounds below
    // leave room for that.
    const uint64_t firstSentMs = host_->clock().milliseconds();

    // 9.5 s later: still one.
    while (host_->clock().milliseconds() < firstSentMs + 9500) host_->runFrame();
    // The frames above run faster than real time, so a second request sent too early gets 50 ms to
    // cross the network before the count.
    std::this_thread::sleep_for(50ms);
    server.Drain();
    EXPECT_EQ(server.joinRequests.size(), 1u);

    ASSERT_TRUE(RunUntil([&] {
        server.Drain();
        return server.joinRequests.size() == 2;
    }));
    const uint64_t secondSentMs = host_->clock().milliseconds();
    EXPECT_GT(secondSentMs - firstSentMs, 10000u);
    // The upper bound allows for the host clock running on while the request travels.
    EXPECT_LT(secondSentMs - firstSentMs, 12500u);
}

TEST_F(PluginInHost, F8AndF9DoNothingWhileConnectedButNotJoined) {
    SilentServer server;
    ASSERT_TRUE(server.Started());
    folder_.Write("Drovak.ini", ClientIni(server.Port()));
    ASSERT_TRUE(Load());
    host_->runFrame();
    Release(kF8);
    EXPECT_EQ(ConnectAttemptsShown(), 1u);
    ASSERT_TRUE(RunUntil([&] {
        server.Drain();
        return !server.joinRequests.empty();
    }));

    // A second F8 would read the file again and start another connection.
    folder_.Write("Drovak.ini", ClientIni(1));
    Release(kF8);
    Release(kF9);
    // Meant to run out: the result is ignored, and only an unwanted disconnection would end the
    // wait before 500 ms.
    RunUntil(
        [&] {
            server.Drain();
            return server.disconnections > 0;
        },
        500ms);
    EXPECT_EQ(ConnectAttemptsShown(), 1u);
    EXPECT_EQ(server.connections, 1);
    EXPECT_EQ(server.disconnections, 0);
}

TEST_F(PluginInHost, KeyboardHandlersLeaveTheGameAndTheNetworkToTheScriptPass) {
    SilentServer server;
    ASSERT_TRUE(server.Started());
    folder_.Write("Drovak.ini", ClientIni(server.Port()));
    ASSERT_TRUE(Load());
    host_->runFrame();
    const std::thread::id hostThread = std::this_thread::get_id();
    std::atomic<int> nativesOnHostThread = 0;
    // The observer is called on the thread that makes the native call. Script passes have a thread
    // of their own, so a call counted here can only come from a keyboard handler.
    host_->natives().observe(0, [&](const gamehost::RecordedCall&) {
        if (std::this_thread::get_id() == hostThread) ++nativesOnHostThread;
    });

    // The handlers are called between frames, on the host's thread.
    host_->pressKey(kF8);
    // The press alone shows nothing; the attempt appears with the next frame.
    EXPECT_EQ(ConnectAttemptsShown(), 0u);
    host_->runFrame();
    EXPECT_EQ(ConnectAttemptsShown(), 1u);
    // No frame runs between these keys, so the handlers take a whole queue of input, F9 included,
    // before the script pass sees any of it.
    for (uint32_t key : {0x54u, 0x75u, 0x76u, 0x0Du, 0x47u, kF9}) host_->pressKey(key);
    host_->typeText("hello");
    RunUntil([&] {
        server.Drain();
        return !server.joinRequests.empty();
    });
    EXPECT_EQ(nativesOnHostThread, 0);
}

TEST_F(PluginInHost, F8WithoutAServerGivesUpAfterItsAttemptsAndThenWorksAgain) {
    // A port that was just found free has no server behind it, so every attempt goes unanswered.
    const uint16_t nobody = test_support::FindFreeUdpPort();
    folder_.Write("Drovak.ini", ClientIni(nobody));
    ASSERT_TRUE(Load());
    host_->runFrame();
    Release(kF8);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(ConnectAttemptsShown(), 1u);

    // F8 on every frame: ignored while the twelve attempts, 500 ms apart, run; once they have
    // failed the next F8 starts a new connection.
    ASSERT_TRUE(RunUntil(
        [&] {
            // Pressed again on each frame, so the first pass that accepts a new connection gets a
            // key that is still fresh.
            host_->pressKey(kF8);
            return ConnectAttemptsShown() == 2;
        },
        15s));
    // Twelve attempts at 500 ms take about 6 s. The bound of 4 s is loose but still rules out a
    // second connection begun while the first was trying.
    EXPECT_GT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_TRUE(Notifications().empty());
}

// A plug-in connected to a silent server: its chat reaches the server, which never joins it.
class PluginChat : public PluginInHost {
protected:
    void SetUp() override {
        // The base creates the host that the rest of this set-up loads the plug-in into.
        PluginInHost::SetUp();
        // A fatal failure in SetUp keeps the test body from running against a server that never
        // opened its port.
        ASSERT_TRUE(server_.Started());
        folder_.Write("Drovak.ini", ClientIni(server_.Port()));
        ASSERT_TRUE(Load());
        host_->runFrame();
    }

    void ConnectWithF8() {
        Release(kF8);
        // The join request arriving proves the connection is up. A fatal failure here leaves only
        // this helper, not the calling test.
        ASSERT_TRUE(RunUntil([&] {
            server_.Drain();
            return !server_.joinRequests.empty();
        }));
    }

    // T, the text typed on the host's keyboard, Enter.
    void Say(const std::string& text) {
        // Opening the input and closing it each need a script pass of their own, which Release
        // provides; text typed before the input is open would not belong to it.
        Release(kT);
        host_->typeText(text);
        Release(kEnter);
    }

    bool ServerHeard(size_t count) {
        return RunUntil([&] {
            server_.Drain();
            // Chats are never cleared, so count is the total since the server started, not the
            // number of new ones.
            return server_.chats.size() >= count;
        });
    }

    SilentServer server_;
};

TEST_F(PluginChat, TypingTakesTheControlsAwayUntilTheInputCloses) {
    Release(kT);
    EXPECT_FALSE(host_->world().playerControl);
    host_->typeText("x");
    host_->runFrame();
    // Still without control after a typed character, so it is the open input that holds the
    // controls and not the T key.
    EXPECT_FALSE(host_->world().playerControl);
    Release(kEnter);
    EXPECT_TRUE(host_->world().playerControl);
}

TEST_F(PluginChat, EnterSendsTheTypedTextAsChatAndTextsThatAreNoClientCommandToo) {
    ConnectWithF8();
    testing::internal::CaptureStdout();
    Say("Hello, world 100%s");
    Say("/x arg");
    // Commands match by exact case: this one is no command and travels as chat, unlike the
    // lower-case form in the next test.
    Say("/Quit");
    Say("/connect 127.0.0.1 1");  // no command of the client's while connected
    ASSERT_TRUE(ServerHeard(4));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(server_.chats, (std::vector<std::string>{"Hello, world 100%s", "/x arg", "/Quit", "/connect 127.0.0.1 1"}));
    // The echoes follow one another without line breaks, and the percent sign is printed as typed,
    // not read as a format.
    EXPECT_NE(output.find("Hello, world 100%s/x arg/Quit"), std::string::npos) << output;
    EXPECT_EQ(ConnectAttemptsShown(), 1u);

    // An empty input only closes; a text typed with a first key-down alone is nothing.
    Release(kT);
    Release(kEnter);
    Release(kT);
    host_->keyDown('Z');
    host_->runFrame();
    Release(kEnter);
    // Expected to time out: for 300 ms no fifth text may reach the server.
    EXPECT_FALSE(RunUntil(
        [&] {
            server_.Drain();
            return server_.chats.size() > 4;
        },
        300ms));
}

TEST_F(PluginChat, QuitEndsTheProcessWithoutSendingTheText) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("the process exit");
    ConnectWithF8();
    Say("/quit");
    host_->runFrames(3);  // past the short wait before the end
    EXPECT_TRUE(host_->ended());
    EXPECT_EQ(host_->exitCode(), 0u);
    // The goodbye travels in real time, which the ended host no longer provides through its
    // frames.
    std::this_thread::sleep_for(200ms);
    server_.Drain();
    EXPECT_TRUE(server_.chats.empty());
    EXPECT_EQ(server_.disconnections, 1) << "the peer said goodbye";
}

TEST_F(PluginChat, ConnectNeedsAnAddressAndTakesThePortGiven) {
    Say("/connect");
    // Arguments are split at each single blank, so two blanks put an empty argument before the
    // address and the command does nothing.
    Say("/connect  127.0.0.1");  // the first argument is empty
    host_->runFrames(5);
    EXPECT_EQ(ConnectAttemptsShown(), 0u);
    Say("/disconnect");
    // The client handles the command itself and answers with a notification, even with no server
    // to talk to.
    EXPECT_EQ(Notifications(), std::vector<std::string>{"Could not disconnect: ~r~Not connected"});

    Say("/connect 127.0.0.1 " + std::to_string(server_.Port()));
    EXPECT_EQ(ConnectAttemptsShown(), 1u);
    ASSERT_TRUE(RunUntil([&] {
        server_.Drain();
        return !server_.joinRequests.empty();
    }));
    Say("/disconnect");
    // Only a joined client counts as connected for this command, so the open connection is left
    // up, as the server confirms below.
    EXPECT_EQ(Notifications().back(), "Could not disconnect: ~r~Not connected") << "connected but not joined";
    server_.Drain();
    EXPECT_EQ(server_.disconnections, 0);
}

TEST_F(PluginChat, ConnectWithoutAPortUses2322) {
    // The default port is fixed, so unlike elsewhere the test cannot pick a free one and is
    // skipped where the port is in use.
    SilentServer onDefaultPort(2322);
    if (!onDefaultPort.Started()) GTEST_SKIP() << "port 2322 is taken on this machine";
    Say("/connect 127.0.0.1  ");  // the second argument is empty
    ASSERT_TRUE(RunUntil([&] {
        onDefaultPort.Drain();
        return onDefaultPort.connections == 1;
    }));
}

TEST_F(PluginChat, ADeadKeyCombinesWithTheNextLetterIntoOneCharacterOfTheText) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("its keyboard layout");
    ConnectWithF8();
    host_->keyboardLayout = gamehost::KeyboardLayout::UsInternational;
    Release(kT);
    // On this layout the apostrophe key is dead. Followed by E it gives one accented letter, two
    // bytes in UTF-8; followed by Q, for which there is no combined letter, both characters stay,
    // giving the apostrophe and q.
    for (uint32_t key : {0xDEu, uint32_t{'E'}, 0xDEu, uint32_t{'Q'}}) host_->pressKey(key);
    Release(kEnter);
    ASSERT_TRUE(ServerHeard(1));
    EXPECT_EQ(server_.chats[0], "\xC3\xA9'q");
}

TEST_F(PluginChat, AKeyReleaseCountsForTheFirst100MsOfTheTickCount) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("its tick count");
    host_->pressKey(kF8);
    // The limit itself is outside the window: a key 100 ms old is dropped, while the second press,
    // 99 ms old, still counts.
    host_->clock().advance(100);
    host_->runFrame();
    EXPECT_EQ(ConnectAttemptsShown(), 0u) << "100 ms old at the pass";
    host_->pressKey(kF8);
    host_->clock().advance(99);
    host_->runFrame();
    EXPECT_EQ(ConnectAttemptsShown(), 1u);
}

TEST_F(PluginInHost, TheKeyWindowHoldsAcrossTheTickCountersWrap) {
    SKIP_WHERE_THE_PLUGIN_ASKS_THE_SYSTEM_FOR("its tick count");
    gamehost::HostOptions options;
    options.workingDirectory = folder_.Path().string();
    // The tick count starts 40 ms before it passes 32 bits, so the 60 ms step below carries it
    // over. For example, a press at 2^32 - 20 seen at 40 is 60 ms old by unsigned subtraction;
    // comparing the two values directly would get this wrong.
    options.tickStartMs = (uint64_t{1} << 32) - 40;
    host_.reset();
    host_ = std::make_unique<gamehost::GameHost>(options);
    ASSERT_TRUE(Load());
    host_->runFrame();
    host_->pressKey(kF8);
    host_->clock().advance(60);
    host_->runFrame();
    EXPECT_EQ(ConnectAttemptsShown(), 1u);
}

}  // namespace
