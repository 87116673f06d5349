/*
 * Installs a sender that copies each named call into a vector chosen by the test, and resets the
 * server's global pools. The sender is a plain function without state of its own, so it finds the
 * vector through one file-wide pointer, which allows one recorder at a time.
 */
#include "recorded_calls.h"

#include "pools.h"

namespace {

std::vector<SentCall>* recording = nullptr;

void Record(std::string_view name, const BitStream& payload, net::PacketPriority priority,
            net::PacketReliability reliability, const SendTarget& target) {
    const uint8_t* data = payload.GetData();
    // The payload is copied whole, so the record does not depend on the stream after the call.
    recording->push_back({std::string(name), std::vector<uint8_t>(data, data + payload.GetNumberOfBytesUsed()),
                          priority, reliability, target});
}

template <typename Record, size_t N>
void Clear(std::array<Record, N>& pool) {
    for (Record& record : pool) record = Record{};
}

}  // namespace

CallRecorder::CallRecorder(std::vector<SentCall>& calls) {
    recording = &calls;
    SetRpcSender(Record);
}

CallRecorder::~CallRecorder() {
    // The sender is removed before the pointer is cleared, so no call can reach a null vector.
    SetRpcSender(nullptr);
    recording = nullptr;
}

void ResetServerWorld() {
    Clear(playerPool);
    Clear(vehiclePool);
    Clear(objectPool);
    Clear(pickupPool);
    Clear(blipPool);
    Clear(checkpointPool);
    Clear(timerPool);
    Clear(spawnPointPool);
    Clear(iniFilePool);
}

// Slot 0 gets 1000 and slot 2 gets 1002, so a GUID cannot be mistaken for a slot number.
net::Guid TestGuid(int32_t slot) { return net::Guid{1000u + static_cast<uint64_t>(slot)}; }

Player& AddJoinedPlayer(int32_t slot, const std::string& name) {
    Player& player = playerPool[static_cast<size_t>(slot)];
    player.id = slot;
    player.name = name;
    player.guid = TestGuid(slot);
    player.used = true;
    player.joined = true;
    return player;
}
