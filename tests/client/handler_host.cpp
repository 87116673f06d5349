/*
 * Runs the client's named-call handlers inside the simulated game. A test queues framed calls in
 * pending, and RunQueued then steps the host frame by frame while HandlerScript takes each one out
 * and passes it to the network's OnReceive. Afterwards calls_ holds only the natives of that run,
 * which the query methods search. SetUp and TearDown build and clear the global tables and pending
 * around each test.
 */
#include "handler_host.h"

#include <deque>
#include <stdexcept>

#include "entity_tables.h"
#include "handlers/registration.h"
#include "reset_client_tables.h"
#include "script_hook.h"

namespace {

// What the script's thread hands to the plug-in; the host never runs it beside the test.
struct PendingCalls {
    ClientNetwork* network = nullptr;
    std::deque<std::vector<uint8_t>> frames;
    // A frame leaves the queue before it is handled, so an empty queue alone does not mean the
    // work is done: a handler waiting for a model keeps this true across frames.
    bool handling = false;
};

PendingCalls pending;

void HandlerScript() {
    for (;;) {
        while (!pending.frames.empty()) {
            // The bytes are moved into a local because packet only points at them; they have to
            // stay alive while the handler waits, even if the test queues more.
            std::vector<uint8_t> frame = std::move(pending.frames.front());
            pending.frames.pop_front();
            net::Packet packet;
            packet.length = static_cast<uint32_t>(frame.size());
            packet.data = frame.data();
            pending.handling = true;
            pending.network->rpc.OnReceive(packet);
            pending.handling = false;
        }
        // Gives control back to the host each time the queue is empty; without it the loop would
        // never let runFrame return.
        scriptWait(0);
    }
}

}  // namespace

void HandlerHost::SetUp() {
    // The tables are globals, so whatever an earlier test left there has to go before anything is
    // built on them.
    ResetClientTables();
    host_ = std::make_unique<gamehost::GameHost>();
    network_ = std::make_unique<ClientNetwork>();
    network_->AttachRpcPlugin();
    // The player is built from the network's bounds, so the network has to exist first.
    player_.emplace(network_->bounds);
    RegisterRpcSlots(*network_, *player_);

    // As the join reply leaves the client.
    network_->joined = true;
    // The network and the player each keep their own copy of the local id, and both must agree
    // with the active record below.
    network_->localPlayerId = kLocalId;
    player_->localPlayerId = kLocalId;
    ClientPlayers[kLocalId].active = true;

    pending = PendingCalls{};
    // Has to be set before the script runs, since HandlerScript uses the pointer without checking
    // it.
    pending.network = network_.get();
    scriptRegister(nullptr, HandlerScript);
    host_->runFrame();
}

void HandlerHost::TearDown() {
    // The host goes first because its script still uses pending and the network. The player goes
    // before the network whose bounds it was built from.
    host_.reset();
    pending = PendingCalls{};
    player_.reset();
    network_.reset();
    ResetClientTables();
}

void HandlerHost::QueueFrame(std::string_view name, const BitStream& payload) {
    BitStream frame;
    WriteRpcFrame(frame, name, payload);
    // Copies the bytes, since the BitStream ends with this function and the frame is handled
    // later.
    pending.frames.emplace_back(frame.GetData(), frame.GetData() + frame.GetNumberOfBytesUsed());
}

bool HandlerHost::RunQueued(int maxFrames) {
    // The host's list grows over the whole test, so the position is noted here and only the calls
    // after it are copied to calls_.
    const size_t firstCall = host_->calls().size();
    frames_ = 0;
    bool done = false;
    // At least one frame runs even with nothing queued, given a positive maxFrames. When the limit
    // is reached, a waiting handler stays unfinished and goes on in the next run, and its later
    // natives are counted there.
    while (frames_ < maxFrames && !done) {
        host_->runFrame();
        ++frames_;
        done = pending.frames.empty() && !pending.handling;
    }
    calls_.assign(host_->calls().begin() + static_cast<std::ptrdiff_t>(firstCall), host_->calls().end());
    return done;
}

std::vector<gamehost::RecordedCall> HandlerHost::CallsTo(uint64_t hash) const {
    std::vector<gamehost::RecordedCall> found;
    for (const gamehost::RecordedCall& call : calls_) {
        if (call.hash == hash) found.push_back(call);
    }
    return found;
}

std::vector<uint64_t> HandlerHost::Hashes() const {
    std::vector<uint64_t> hashes;
    for (const gamehost::RecordedCall& call : calls_) hashes.push_back(call.hash);
    return hashes;
}

gamehost::Entity& HandlerHost::Entity(int32_t handle) {
    gamehost::Entity* entity = World().find(handle);
    // A reference cannot stand for a missing entity, so an unknown handle ends the test with an
    // exception.
    if (entity == nullptr) throw std::runtime_error("no entity " + std::to_string(handle));
    return *entity;
}

int32_t HandlerHost::AddRemotePed(int32_t id, gamehost::Vector3 position) {
    const int32_t ped = World().createEntity(gamehost::EntityKind::Ped, gamehost::hashText("a_m_y_hipster_01"), position);
    ClientPlayers[id].id = id;
    ClientPlayers[id].pedHandle = ped;
    ClientPlayers[id].active = true;
    // Without this, loops that stop at the bound would miss the new player: id 7 raises it from 1
    // to 8. The id must lie inside the table, as the lines above use it as an index unchecked.
    Network().bounds.playerBound = RaiseBound(Network().bounds.playerBound, id, kMaxClientPlayers);
    return ped;
}

uint32_t HandlerHost::AddModel(const std::string& name, int32_t framesToLoad) {
    const uint32_t model = gamehost::hashText(name);
    World().addModel(model, framesToLoad);
    return model;
}

rpc::CreateVehicle HandlerHost::VehicleCall(int32_t id, const std::string& model) {
    rpc::CreateVehicle call;
    call.vehicle = id;
    call.modelName = model;
    call.x = -5.0f;
    call.y = 6.0f;
    call.z = 7.0f;
    call.heading = 270.0f;
    call.primaryColor = 12;
    call.secondaryColor = 34;
    call.respawnEnabled = true;
    call.respawnDelay = 10000;
    return call;
}

int32_t HandlerHost::CreateVehicle(int32_t id, const std::string& model) {
    EXPECT_TRUE(Deliver(VehicleCall(id, model)));
    // The range is checked before the table is read, so an id outside it gives 0, as does a call
    // that created nothing. Unlike CreateObject, this does not add the model to the world.
    return IsValidVehicleId(id) && ClientVehicles[id].created ? ClientVehicles[id].handle : 0;
}

rpc::CreateObject HandlerHost::ObjectCall(int32_t id, const std::string& model, bool objectFlag) {
    rpc::CreateObject call;
    call.object = id;
    call.modelName = model;
    call.x = 1.0f;
    call.y = 2.0f;
    call.z = 3.0f;
    call.rotationX = 10.0f;
    call.rotationY = 20.0f;
    call.rotationZ = 30.0f;
    call.objectFlag = objectFlag;
    return call;
}

int32_t HandlerHost::CreateObject(int32_t id, const std::string& model) {
    AddModel(model);
    EXPECT_TRUE(Deliver(ObjectCall(id, model, true)));
    return IsValidObjectId(id) && ClientObjects[id].active ? ClientObjects[id].handle : 0;
}

void HandlerHost::ExpectNoNatives(const std::vector<Untouched>& cases) {
    for (const Untouched& c : cases) {
        SCOPED_TRACE(c.what);
        c.queue(*this);
        // Stops at the first case that does not finish, because its leftover work would be counted
        // against the next one.
        ASSERT_TRUE(RunQueued());
        // The message is evaluated only on failure, so front() is never called on an empty list.
        EXPECT_TRUE(Calls().empty()) << "the first: " << std::hex << Calls().front().hash;
    }
}

std::vector<int32_t> HandlerHost::IntArgs(const gamehost::RecordedCall& call) {
    std::vector<int32_t> values;
    for (size_t n = 0; n < call.args.size(); ++n) values.push_back(call.intArg(n));
    return values;
}
