/*
 * Runs the client's script inside a headless game host, against a relay server owned by the test,
 * and drives both by hand. SetUp writes a configuration with the server's port, starts the host
 * and runs one frame, in which the script prepares its session and hands the fixture a pointer to
 * it. From then on nothing moves unless a test runs a frame; RunUntil alternates frames with
 * serving the peer, and joining and delivering syncs are built on it. Script function and fixture
 * meet through one global pointer, so only one fixture can run at a time.
 */
#include "client_in_host.h"

#include <fstream>
#include <thread>

#include "chat_box.h"
#include "entity_tables.h"
#include "key_table.h"
#include "reset_client_tables.h"
#include "temporary_folder.h"

namespace client_test {

namespace {
// The script is registered as a plain function without arguments, so it finds its fixture here. It
// must be set before the first frame and stay valid until the host is gone.
ClientInHost* running = nullptr;
}  // namespace

PlayerSyncData StandingPlayer(int32_t playerId, uint32_t model, float x, float y, float z) {
    PlayerSyncData sync;
    sync.playerId = playerId;
    sync.pedType = 4;
    sync.model = static_cast<int32_t>(model);
    sync.health = 200;
    sync.weapon = static_cast<int32_t>(gamehost::UNARMED_WEAPON);
    sync.parachuteState = -1;
    sync.x = x;
    sync.y = y;
    sync.z = z;
    sync.quaternionW = 1.0f;
    sync.vehicleId = -1;
    return sync;
}

// The client's script as the loader would run it, with the test's work slipped in before a pass.
void RunFixtureScript() {
    // Lives on the script's own stack, so the fixture's pointer to it is good only as long as the
    // script runs.
    ClientSession session;
    PrepareSession(session);
    running->session_ = &session;
    for (;;) {
        if (running->scriptWork_) {
            // Taken out and cleared before the call, so the work runs once and may itself leave
            // new work for a later pass.
            std::function<void()> work = std::move(running->scriptWork_);
            running->scriptWork_ = nullptr;
            work();
        }
        RunScriptPass(session);
        scriptWait(0);
    }
}

void ClientInHost::SetUp() {
    ResetClientTables();
    // Comes before the configuration, which needs the port the server got.
    server_ = std::make_unique<RelayServer>(kLocalPlayerId);
    folder_ = test_support::MakeTemporaryFolder("drovak-client-in-host-");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the host starts.
    std::ofstream(folder_ / "Drovak.ini") << "[Connection]\nip=127.0.0.1\nport=" << server_->Port()
                                          << "\nclientport=0\n[Details]\nusername=Local\n";
    gamehost::HostOptions options;
    options.workingDirectory = folder_.string();
    options.frameStepMs = kFrameMs;
    host_ = std::make_unique<gamehost::GameHost>(options);
    running = this;
    scriptRegister(nullptr, RunFixtureScript);
    keyboardHandlerRegister(OnKeyboardMessage);
    keyboardHandlerRegister(ChatBox::OnKeyboard);
    host_->runFrame();
    ASSERT_NE(session_, nullptr);
}

void ClientInHost::TearDown() {
    // The host goes first, because its script still uses the session, the fixture and the
    // connection to the server.
    host_.reset();
    running = nullptr;
    session_ = nullptr;
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    ResetClientTables();
}

// The condition is tested only after a frame and a turn of the server, so at least one frame runs
// even if it held before.
bool ClientInHost::RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!host_->runFrame()) return false;
        server_->Serve();
        if (condition()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

void ClientInHost::Join() {
    PressKey(VK_KEY_F8);
    ASSERT_TRUE(RunUntil([&] { return session_->network.joined; }, 20s));
}

void ClientInHost::RunOnScript(std::function<void()> work) {
    scriptWork_ = std::move(work);
    host_->runFrame();
}

void ClientInHost::PressKey(uint32_t key) {
    host_->pressKey(key);
    host_->runFrame();
}

void ClientInHost::DeliverPlayerSync(const PlayerSyncData& sync) {
    ASSERT_TRUE(IsValidPlayerId(sync.playerId));
    const ClientPlayer& record = ClientPlayers[sync.playerId];
    const int32_t readBefore = record.lastSyncClock;
    const bool activeBefore = record.active;
    server_->SendPlayerSync(sync);
    // The record is a reference into the client's table, so each test of the condition sees what
    // the last pass wrote. Either change shows that the relay was read.
    ASSERT_TRUE(RunUntil([&] { return record.lastSyncClock != readBefore || record.active != activeBefore; }));
}

void ClientInHost::DeliverVehicleSync(const VehicleSyncData& sync) {
    ASSERT_TRUE(IsValidVehicleId(sync.vehicleId));
    const ClientVehicle& record = ClientVehicles[sync.vehicleId];
    const int32_t readBefore = record.lastSyncClock;
    server_->SendVehicleSync(sync);
    ASSERT_TRUE(RunUntil([&] { return record.lastSyncClock != readBefore; }));
}

void RemotePedsInHost::SetUp() {
    ClientInHost::SetUp();
    for (const char* dictionary : {"move_m@generic", "skydive@freefall", "skydive@parachute@first_person"}) {
        world().requestAnimationDictionary(dictionary);
    }
    Join();
}

int32_t ClientInHost::AddTableVehicle(int32_t id, gamehost::Vector3 position) {
    const int32_t handle =
        world().createEntity(gamehost::EntityKind::Vehicle, gamehost::hashText("dilettante"), position);
    ClientVehicle& record = ClientVehicles[id];
    record.id = id;
    record.handle = handle;
    record.created = true;
    bounds().vehicleMark = RaiseBound(bounds().vehicleMark, id, kMaxClientVehicles);
    return handle;
}

}  // namespace client_test
