#include "protocol.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// The library's timestamp prefix: its marker byte and an 8-byte time.
constexpr size_t kTimestampPrefixBytes = 9;

// Every Read below relies on a failed read exhausting the stream: once one field is missing,
// the ones behind it fail as well and keep their values.
bool ReadAll(std::initializer_list<bool> results) {
    // The reads have all run by now, while the caller's list was built; this only folds their
    // results, so stopping early here skips no field.
    bool ok = true;
    for (bool r : results) ok = ok && r;
    return ok;
}

}  // namespace

PaddedPassword PadPassword(std::string_view password) {
    PaddedPassword padded;
    // A password of ten bytes or more fills the array and leaves no terminating zero, so the
    // result must be used with its length, not as a C string.
    std::memcpy(padded.bytes, password.data(), std::min(password.size(), kPasswordLength));
    return padded;
}

std::string PasswordLengthWarning(std::string_view password) {
    if (password.size() <= kPasswordLength) return {};
    return "[Connection] password has " + std::to_string(password.size()) + " characters: only its first " +
           std::to_string(kPasswordLength) + " are used.";
}

uint8_t GetPacketIdentifier(const uint8_t* data, size_t length) {
    if (data == nullptr || length == 0) return kNoPacketIdentifier;
    if (data[0] != net::ID_TIMESTAMP) return data[0];
    // The identifier is at index 9, so a timestamped packet needs at least 10 bytes; with 9 it has
    // none.
    return length > kTimestampPrefixBytes ? data[kTimestampPrefixBytes] : kNoPacketIdentifier;
}

size_t PayloadOffset(const uint8_t* data, size_t length) {
    if (data == nullptr || length == 0) return 0;
    // Skips the identifier too: 10 bytes with a timestamp, 1 without. The cap below turns a
    // timestamped packet of 5 bytes into offset 5, an empty payload.
    size_t offset = data[0] == net::ID_TIMESTAMP ? kTimestampPrefixBytes + 1 : 1;
    return offset < length ? offset : length;
}

BitStream PayloadReader(const uint8_t* data, size_t length) {
    size_t offset = PayloadOffset(data, length);
    // The subtraction cannot wrap, because PayloadOffset never exceeds length.
    return BitStream(data ? data + offset : nullptr, length - offset);
}

void JoinRequest::Write(BitStream& out) const {
    out.WriteUInt8(kId);
    out.WriteString(name);
    out.WriteString(version);
}

bool JoinRequest::Read(BitStream& in, size_t maxNameKeep) {
    // Braced lists evaluate in order, so the fields are read in wire order.
    return ReadAll({in.ReadString(name, maxNameKeep), in.ReadString(version)});
}

// Shares its identifier with JoinRequest, so only the direction of travel tells the two layouts
// apart.
void JoinReply::Write(BitStream& out) const {
    out.WriteUInt8(kId);
    out.WriteInt32(playerId);
    out.WriteInt32(hour);
    out.WriteInt32(minute);
    out.WriteBool(clockFrozen);
    out.WriteString(weather);
    out.WriteInt32(day);
    out.WriteInt32(month);
    out.WriteInt32(year);
}

bool JoinReply::Read(BitStream& in, size_t maxWeatherKeep) {
    return ReadAll({in.ReadInt32(playerId), in.ReadInt32(hour), in.ReadInt32(minute), in.ReadBool(clockFrozen),
                    in.ReadString(weather, maxWeatherKeep), in.ReadInt32(day), in.ReadInt32(month),
                    in.ReadInt32(year)});
}

// Identifier 8 bits, nine integers 288, fifteen floats 480, four one-bit flags and a 64-bit time
// make 844. From the first flag on, fields no longer start on byte boundaries.
void PlayerSyncData::Write(BitStream& out) const {
    out.WriteUInt8(kId);
    out.WriteInt32(playerId);
    out.WriteInt32(pedType);
    out.WriteInt32(model);
    out.WriteInt32(health);
    out.WriteInt32(armour);
    out.WriteInt32(weapon);
    out.WriteBool(pedState);
    out.WriteInt32(parachuteState);
    out.WriteBool(aiming);
    out.WriteBool(shooting);
    out.WriteBool(jumping);
    for (float f : {x, y, z, heading, quaternionX, quaternionY, quaternionZ, quaternionW, speed, velocityX,
                    velocityY, velocityZ, aimX, aimY, aimZ})
        out.WriteFloat(f);
    out.WriteInt32(vehicleId);
    out.WriteInt32(seat);
    out.WriteInt64(sentAt);
}

bool PlayerSyncData::Read(BitStream& in) {
    bool ok = ReadAll({in.ReadInt32(playerId), in.ReadInt32(pedType), in.ReadInt32(model), in.ReadInt32(health),
                       in.ReadInt32(armour), in.ReadInt32(weapon), in.ReadBool(pedState),
                       in.ReadInt32(parachuteState), in.ReadBool(aiming), in.ReadBool(shooting),
                       in.ReadBool(jumping)});
    // The same order as the list in Write; a swap between the two would still read without failure
    // but mix up the values.
    for (float* f : {&x, &y, &z, &heading, &quaternionX, &quaternionY, &quaternionZ, &quaternionW, &speed,
                     &velocityX, &velocityY, &velocityZ, &aimX, &aimY, &aimZ})
        ok = in.ReadFloat(*f) && ok;
    // The leading ok carries the earlier failures into the final result.
    return ReadAll({ok, in.ReadInt32(vehicleId), in.ReadInt32(seat), in.ReadInt64(sentAt)});
}

void VehicleSyncData::Write(BitStream& out, VehicleSyncForm form) const {
    out.WriteUInt8(kId);
    out.WriteInt32(vehicleId);
    out.WriteInt32(model);
    out.WriteInt32(engineHealth);
    out.WriteInt32(fuelTankHealth);
    for (float f : {x, y, z, heading, quaternionX, quaternionY, quaternionZ, quaternionW, velocityX, velocityY,
                    velocityZ})
        out.WriteFloat(f);
    out.WriteBool(flagA);
    out.WriteBool(flagB);
    out.WriteBool(engineOn);
    out.WriteInt32(stateA);
    out.WriteInt32(stateB);
    out.WriteInt32(state);
    // Nothing on the wire says which form was written, so the reader must be given the same one.
    // With the other form, the doors and everything behind them would be read 32 bits out of
    // place.
    if (form == VehicleSyncForm::kRelay) out.WriteInt32(doorsLocked);
    for (bool door : doors) out.WriteBool(door);
    out.WriteInt32(driverId);
    out.WriteInt64(sentAt);
}

bool VehicleSyncData::Read(BitStream& in, VehicleSyncForm form) {
    bool ok = ReadAll({in.ReadInt32(vehicleId), in.ReadInt32(model), in.ReadInt32(engineHealth),
                       in.ReadInt32(fuelTankHealth)});
    for (float* f : {&x, &y, &z, &heading, &quaternionX, &quaternionY, &quaternionZ, &quaternionW, &velocityX,
                     &velocityY, &velocityZ})
        ok = in.ReadFloat(*f) && ok;
    ok = ReadAll({ok, in.ReadBool(flagA), in.ReadBool(flagB), in.ReadBool(engineOn), in.ReadInt32(stateA),
                  in.ReadInt32(stateB), in.ReadInt32(state)});
    if (form == VehicleSyncForm::kRelay) ok = in.ReadInt32(doorsLocked) && ok;
    // The read stands left of the && so that it runs whatever ok already holds.
    for (bool& door : doors) ok = in.ReadBool(door) && ok;
    return ReadAll({ok, in.ReadInt32(driverId), in.ReadInt64(sentAt)});
}

void PlayerLeft::Write(BitStream& out) const {
    out.WriteUInt8(kId);
    out.WriteInt32(playerId);
    out.WriteString(name);
}

bool PlayerLeft::Read(BitStream& in, size_t maxNameKeep) {
    return ReadAll({in.ReadInt32(playerId), in.ReadString(name, maxNameKeep)});
}

void ChatMessage::Write(BitStream& out) const {
    out.WriteUInt8(kId);
    out.WriteString(text);
}

bool ChatMessage::Read(BitStream& in, size_t maxTextKeep) { return in.ReadString(text, maxTextKeep); }

// The first character of the text lies where other packets have their identifier, so
// GetPacketIdentifier returns 72 for "Hello". An empty text is sent as a single zero byte.
void RawTextPacket::Write(BitStream& out) const {
    out.WriteBytes(text.data(), text.size());
    out.WriteUInt8(0);
}

void RawTextPacket::Read(const uint8_t* data, size_t length, size_t maxKeep) {
    // Counts the bytes to keep: "Hi", a zero and one more byte give 2, or 1 when maxKeep is 1. A
    // missing terminator is no error.
    size_t end = 0;
    while (data != nullptr && end < length && end < maxKeep && data[end] != 0) ++end;
    // Also the way out for null data, so assign below never gets a null pointer.
    if (end == 0)
        text.clear();
    else
        text.assign(reinterpret_cast<const char*>(data), end);
}
