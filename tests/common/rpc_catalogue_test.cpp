/*
 * Checks the table of remote calls against a hand-written list, and the encoding of their
 * arguments and frames. Each call type visits its fields through a static Fields function; Fill
 * uses it to set them and Collect to copy them out, so no test code is needed per type. RoundTrip
 * combines both with WriteRpcPayload and ReadRpcPayload, and kExpected holds one instantiation of
 * it per call. The later tests fix exact bits of chosen payloads and the frame around them, in
 * which the call's name travels as text.
 */
#include "rpc_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace {

using FieldValue = std::variant<int32_t, float, bool, std::string>;

// Visitor that copies the fields into a list in the order Fields visits them. The variant compares
// type as well as value, so an int32 of 1 and a float of 1.0 count as different.
struct Collect {
    std::vector<FieldValue> values;
    template <class T>
    void operator()(const T& value) { values.emplace_back(value); }
};

template <class Call>
std::vector<FieldValue> Values(const Call& call) {
    Collect collect;
    // Fields has to take the visitor by reference; with a copy, collect.values would stay empty.
    // It must also accept a const call here and a mutable one in Filled.
    Call::Fields(call, collect);
    return collect.values;
}

// Distinct, non-default values; strings of varying length move the padding around.
struct Fill {
    int seed;
    // Counts fields across all types, so a value depends on its position: with seed 1, an int32 in
    // first place becomes -1007 and one in second place -1014.
    int n = 0;
    void operator()(int32_t& value) { value = -1000 * seed - 7 * ++n; }
    void operator()(float& value) { value = 0.5f * seed + 1.25f * ++n; }
    void operator()(bool& value) { value = (seed + ++n) % 2 == 0; }
    void operator()(std::string& value) {
        // The counter advances once per field and is kept in k, as length and letter both use it.
        // Seed 1 in first place gives k = 1, hence "bb": 1 + 1 characters of 'a' + 1.
        int k = ++n;
        value = std::string(static_cast<size_t>(seed + k), static_cast<char>('a' + k % 26));
    }
};

template <class Call>
Call Filled(int seed) {
    Call call;
    Fill fill{seed};
    Call::Fields(call, fill);
    return call;
}

template <class Call>
BitStream Payload(const Call& call) {
    BitStream out;
    WriteRpcPayload(out, call);
    return out;
}

// Writes a filled call, reads it into a fresh one, then checks a payload one byte short.
template <class Call>
testing::AssertionResult RoundTrip() {
    const Call sent = Filled<Call>(1);
    BitStream out = Payload(sent);
    Call read;
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
    if (!ReadRpcPayload(in, read)) return testing::AssertionFailure() << "full payload reported short";
    if (Values(read) != Values(sent)) return testing::AssertionFailure() << "fields differ after the round trip";
    // Up to seven bits may remain, since the payload is handed over as whole bytes and the last
    // one may be padded. Eight or more mean that the reader took less than the writer put in.
    if (in.GetNumberOfUnreadBits() >= 8) return testing::AssertionFailure() << "reader left whole bytes unread";

    // A call without fields, such as StopScreenEffects, has no byte to cut, and back() on its
    // empty value list would be undefined.
    if (out.GetNumberOfBytesUsed() == 0) return testing::AssertionSuccess();
    // Another seed tells stored numbers and strings from sent ones: an int32 in first place is
    // -5007 here and -1007 in the packet.
    Call stored = Filled<Call>(5);
    // The last byte holds the end of the last field, so dropping it leaves at least that field
    // incomplete.
    BitStream cut(out.GetData(), out.GetNumberOfBytesUsed() - 1);
    if (ReadRpcPayload(cut, stored)) return testing::AssertionFailure() << "short payload reported complete";
    // The comparison is limited to the last field because complete fields before it are rightly
    // replaced by the sent values.
    if (Values(stored).back() != Values(Filled<Call>(5)).back())
        return testing::AssertionFailure() << "the missing last field was overwritten";
    return testing::AssertionSuccess();
}

// The function pointer hides the call's type, so a plain loop can run the round trip for every row
// of the table.
struct CatalogueEntry {
    const char* name;
    net::PacketReliability reliability;
    testing::AssertionResult (*roundTrip)();
};

constexpr auto RO = net::RELIABLE_ORDERED;
constexpr auto RS = net::RELIABLE_SEQUENCED;

// The catalogue as the peers know it, in its order.
const CatalogueEntry kExpected[] = {
    {"SetPosition", RO, RoundTrip<rpc::SetPosition>},
    {"SetRotation", RO, RoundTrip<rpc::SetRotation>},
    {"SetHealth", RO, RoundTrip<rpc::SetHealth>},
    {"SetLodDistance", RO, RoundTrip<rpc::SetLodDistance>},
    {"AttachToEntity", RO, RoundTrip<rpc::AttachToEntity>},
    {"SetPlayerName", RO, RoundTrip<rpc::SetPlayerName>},
    {"SetPlayerMoney", RS, RoundTrip<rpc::SetPlayerMoney>},
    {"SetPlayerFacingAngle", RS, RoundTrip<rpc::SetPlayerFacingAngle>},
    {"SetPlayerHealth", RS, RoundTrip<rpc::SetPlayerHealth>},
    {"SetPlayerArmour", RS, RoundTrip<rpc::SetPlayerArmour>},
    {"SetPlayerInvincible", RS, RoundTrip<rpc::SetPlayerInvincible>},
    {"SetPlayerModelName", RS, RoundTrip<rpc::SetPlayerModelName>},
    {"SetPlayerModelID", RS, RoundTrip<rpc::SetPlayerModelID>},
    {"SetPlayerControlable", RS, RoundTrip<rpc::SetPlayerControlable>},
    {"PutPlayerInVehicle", RS, RoundTrip<rpc::PutPlayerInVehicle>},
    {"GivePlayerWeapon", RS, RoundTrip<rpc::GivePlayerWeapon>},
    {"RemovePlayerWeapon", RS, RoundTrip<rpc::RemovePlayerWeapon>},
    {"GivePlayerAmmo", RS, RoundTrip<rpc::GivePlayerAmmo>},
    {"RemovePlayerAmmo", RS, RoundTrip<rpc::RemovePlayerAmmo>},
    {"RemovePlayerWeapons", RS, RoundTrip<rpc::RemovePlayerWeapons>},
    {"SetPlayerWetness", RS, RoundTrip<rpc::SetPlayerWetness>},
    {"ClearPlayerWetness", RS, RoundTrip<rpc::ClearPlayerWetness>},
    {"SetPlayerVisible", RS, RoundTrip<rpc::SetPlayerVisible>},
    {"SetPlayerWaypointPos", RS, RoundTrip<rpc::SetPlayerWaypointPos>},
    {"RevivePlayer", RS, RoundTrip<rpc::RevivePlayer>},
    {"SetPlayerTeam", RS, RoundTrip<rpc::SetPlayerTeam>},
    {"SetPlayerMaxNickDrawDistance", RS, RoundTrip<rpc::SetPlayerMaxNickDrawDistance>},
    {"ClearTasks", RO, RoundTrip<rpc::ClearTasks>},
    {"TaskStandStill", RO, RoundTrip<rpc::TaskStandStill>},
    {"RemoveDefaultBlipForPlayer", RO, RoundTrip<rpc::RemoveDefaultBlipForPlayer>},
    {"SetPedComponentVariation", RS, RoundTrip<rpc::SetPedComponentVariation>},
    {"SetPedHeadBlend", RS, RoundTrip<rpc::SetPedHeadBlend>},
    {"SetPedEyeColor", RS, RoundTrip<rpc::SetPedEyeColor>},
    {"SetPedHeadOverlay", RS, RoundTrip<rpc::SetPedHeadOverlay>},
    {"SetPedHeadOverlayColor", RS, RoundTrip<rpc::SetPedHeadOverlayColor>},
    {"SetPedHairColor", RS, RoundTrip<rpc::SetPedHairColor>},
    {"SetPedFaceFeature", RS, RoundTrip<rpc::SetPedFaceFeature>},
    {"SetPedProp", RS, RoundTrip<rpc::SetPedProp>},
    {"CreateVehicle", RO, RoundTrip<rpc::CreateVehicle>},
    {"RemoveVehicle", RO, RoundTrip<rpc::RemoveVehicle>},
    {"SetVehicleColor", RO, RoundTrip<rpc::SetVehicleColor>},
    {"SetVehicleCustomColor", RO, RoundTrip<rpc::SetVehicleCustomColor>},
    {"SetVehicleNumberPlate", RO, RoundTrip<rpc::SetVehicleNumberPlate>},
    {"SetVehiclePlate", RO, RoundTrip<rpc::SetVehiclePlate>},
    {"SetVehicleMod", RO, RoundTrip<rpc::SetVehicleMod>},
    {"SetVehicleExtra", RO, RoundTrip<rpc::SetVehicleExtra>},
    {"SetVehicleLivery", RO, RoundTrip<rpc::SetVehicleLivery>},
    {"SetVehcicleEngineHealth", RO, RoundTrip<rpc::SetVehcicleEngineHealth>},
    {"SetVehicleFuelTankHealth", RO, RoundTrip<rpc::SetVehicleFuelTankHealth>},
    {"SetVehicleEngineState", RO, RoundTrip<rpc::SetVehicleEngineState>},
    {"SetVehicleDoorsLockedForPlayer", RO, RoundTrip<rpc::SetVehicleDoorsLockedForPlayer>},
    {"CreateObject", RO, RoundTrip<rpc::CreateObject>},
    {"RemoveObject", RO, RoundTrip<rpc::RemoveObject>},
    {"SetObjectQuaternion", RO, RoundTrip<rpc::SetObjectQuaternion>},
    {"ShowPickupForPlayer", RS, RoundTrip<rpc::ShowPickupForPlayer>},
    {"HidePickupForPlayer", RS, RoundTrip<rpc::HidePickupForPlayer>},
    {"ShowCheckpointForPlayer", RO, RoundTrip<rpc::ShowCheckpointForPlayer>},
    {"HideCheckpointForPlayer", RO, RoundTrip<rpc::HideCheckpointForPlayer>},
    {"SetCheckpointHeight", RO, RoundTrip<rpc::SetCheckpointHeight>},
    {"ShowBlipForPlayer", RO, RoundTrip<rpc::ShowBlipForPlayer>},
    {"HideBlipForPlayer", RO, RoundTrip<rpc::HideBlipForPlayer>},
    {"SetTime", RO, RoundTrip<rpc::SetTime>},
    {"SetDate", RO, RoundTrip<rpc::SetDate>},
    {"SetWeather", RO, RoundTrip<rpc::SetWeather>},
    {"SetBlackout", RO, RoundTrip<rpc::SetBlackout>},
    {"SendMessageToPlayer", RO, RoundTrip<rpc::SendMessageToPlayer>},
    {"ShowMessageToPlayer", RO, RoundTrip<rpc::ShowMessageToPlayer>},
    {"DoScreenFadeOut", RS, RoundTrip<rpc::DoScreenFadeOut>},
    {"DoScreenFadeIn", RS, RoundTrip<rpc::DoScreenFadeIn>},
    {"StartScreenEffect", RS, RoundTrip<rpc::StartScreenEffect>},
    {"StopScreenEffect", RS, RoundTrip<rpc::StopScreenEffect>},
    {"StopScreenEffects", RS, RoundTrip<rpc::StopScreenEffects>},
    {"PlayerConnect", RO, RoundTrip<rpc::PlayerConnect>},
    {"OnPlayerPickUpPickup", RO, RoundTrip<rpc::OnPlayerPickUpPickup>},
    {"OnPlayerEnterCheckpoint", RO, RoundTrip<rpc::OnPlayerEnterCheckpoint>},
    {"OnPlayerExitCheckpoint", RO, RoundTrip<rpc::OnPlayerExitCheckpoint>},
    {"OnPlayerEnteringVehicle", RO, RoundTrip<rpc::OnPlayerEnteringVehicle>},
    {"OnPlayerExitingVehicle", RO, RoundTrip<rpc::OnPlayerExitingVehicle>},
};

// Entries are matched by index, so a new call belongs at the same place in kExpected and in
// kRpcCatalogue, with both counts raised. The exact spelling matters too, because a frame
// identifies its call by this name.
TEST(RpcCatalogueTest, HoldsEveryCallOnceWithItsExactNameAndDelivery) {
    // These checks are fatal because the loop indexes kExpected by the size of kRpcCatalogue and
    // would run past its end if that were larger.
    ASSERT_EQ(std::size(kExpected), 78u);
    ASSERT_EQ(kRpcCatalogue.size(), 78u);
    std::set<std::string_view> names;
    int toServer = 0;
    for (size_t i = 0; i < kRpcCatalogue.size(); ++i) {
        const RpcInfo& info = kRpcCatalogue[i];
        const CatalogueEntry& expected = kExpected[i];
        EXPECT_EQ(info.name, expected.name);
        EXPECT_TRUE(names.insert(info.name).second) << "duplicate " << info.name;
        EXPECT_EQ(info.reliability, expected.reliability) << info.name;
        // Only the world clock goes at low priority by default.
        EXPECT_EQ(info.priority, info.name == "SetTime" ? net::LOW_PRIORITY : net::HIGH_PRIORITY) << info.name;
        // Calls to the client fill indices 0 to 71 and the six to the server 72 to 77, starting
        // with PlayerConnect. Adding a call for the client moves this limit.
        bool fromClient = i >= 72;
        EXPECT_EQ(info.direction, fromClient ? RpcDirection::kToServer : RpcDirection::kToClient) << info.name;
        toServer += fromClient;
    }
    EXPECT_EQ(toServer, 6);
}

TEST(RpcCatalogueTest, EveryCallSurvivesItsWriterAndReader) {
    // A failed entry does not end the loop, and the message shows the reason from RoundTrip
    // together with the name.
    for (const CatalogueEntry& entry : kExpected) EXPECT_TRUE(entry.roundTrip()) << entry.name;
}

TEST(RpcPayloadTest, AttachToEntityIs387BitsWithIntParam2TwoBitsIntoAByte) {
    rpc::AttachToEntity call;
    call.intParam2 = -1;
    call.flag1 = call.flag2 = call.flag3 = true;
    BitStream out = Payload(call);
    // Bits 0 to 351 fill bytes 0 to 43. Then flag1 and flag2 take 352 and 353, intParam2 takes 354
    // to 385 and flag3 takes 386, which makes 387.
    ASSERT_EQ(out.GetNumberOfBitsUsed(), 387u);
    const uint8_t* b = out.GetData();
    EXPECT_EQ(b[44], 0xFF) << "flag1, flag2, then the top of intParam2";
    EXPECT_EQ(b[47], 0xFF);
    // Byte 48 begins at bit 384: two ones of intParam2, the one of flag3 and five zero padding
    // bits give 1110 0000.
    EXPECT_EQ(b[48], 0xE0) << "last two bits of intParam2, then flag3";
}

TEST(RpcPayloadTest, ShowCheckpointForPlayerIs64Bytes) {
    BitStream out = Payload(Filled<rpc::ShowCheckpointForPlayer>(2));
    // Counted in bits because a byte count is rounded up and would still say 64 with up to seven
    // bits missing.
    EXPECT_EQ(out.GetNumberOfBitsUsed(), 512u);
}

TEST(RpcPayloadTest, HiddenWaypointIsAZeroBitThenTwoFloats) {
    rpc::SetPlayerWaypointPos call;
    // The coordinates are written even when set is false, so a reader can expect the same three
    // fields in both states: 1 + 32 + 32 = 65 bits.
    call.set = false;
    call.x = 1.0f;   // 3F800000
    call.y = -2.0f;  // C0000000
    BitStream out = Payload(call);
    ASSERT_EQ(out.GetNumberOfBitsUsed(), 65u);
    // The leading zero bit pushes both floats one place to the right, so 3F 80 becomes 1F C0. Byte
    // 4 starts with the last bit of x, a 0, followed by the top seven bits of C0, giving 0110
    // 0000. The ninth byte holds the last bit of y and seven padding bits.
    const std::vector<uint8_t> expected = {0x1F, 0xC0, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + 9), expected);
}

TEST(RpcPayloadTest, ShortPayloadKeepsTheMissingFields) {
    rpc::SetPosition call{1, 9, 1.0f, 2.0f, 3.0f};
    BitStream out = Payload(call);
    rpc::SetPosition read;
    read.y = -7.0f;
    read.z = -8.0f;
    BitStream in(out.GetData(), 14);  // kind, id, x and half of y
    // The five fields need 20 bytes, and the cut leaves two of the four that belong to y. Neither
    // y nor z may be set from that remainder.
    EXPECT_FALSE(ReadRpcPayload(in, read));
    EXPECT_EQ(read.kind, 1);
    EXPECT_EQ(read.id, 9);
    EXPECT_EQ(read.x, 1.0f);
    EXPECT_EQ(read.y, -7.0f);
    EXPECT_EQ(read.z, -8.0f);
}

TEST(RpcFrameTest, EmptyPayloadEndsTheFrameAfterTheName) {
    BitStream frame;
    WriteRpcFrame(frame, rpc::StopScreenEffects::info.name, Payload(rpc::StopScreenEffects{}));
    // Identifier 74, a 2, the name's length 17 in two big-endian bytes, then the name. No payload
    // length or filler follows, so the frame has 4 + 17 = 21 bytes.
    std::vector<uint8_t> expected = {74, 2, 0, 17};
    for (char c : std::string("StopScreenEffects")) expected.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(std::vector<uint8_t>(frame.GetData(), frame.GetData() + frame.GetNumberOfBytesUsed()), expected);

    std::string name;
    size_t offset = 0;
    ASSERT_TRUE(ReadRpcFrame(frame.GetData(), frame.GetNumberOfBytesUsed(), name, offset));
    EXPECT_EQ(name, "StopScreenEffects");
    // An offset equal to the frame length is how an empty payload shows itself to the caller.
    EXPECT_EQ(offset, expected.size());
}

TEST(RpcFrameTest, PayloadStartsOnAByteBoundaryAndKeepsItsPadding) {
    rpc::StartScreenEffect call{"DeathFailOut", 3000, true};
    BitStream payload = Payload(call);
    BitStream frame;
    WriteRpcFrame(frame, call.info.name, payload);

    std::string name;
    size_t offset = 0;
    ASSERT_TRUE(ReadRpcFrame(frame.GetData(), frame.GetNumberOfBytesUsed(), name, offset));
    EXPECT_EQ(name, "StartScreenEffect");
    // The frame stores no payload length: whatever follows the name is the payload, padding bits
    // included. With this 17-letter name it starts at byte 4 + 17 = 21.
    ASSERT_EQ(frame.GetNumberOfBytesUsed() - offset, payload.GetNumberOfBytesUsed());
    EXPECT_TRUE(std::equal(payload.GetData(), payload.GetData() + payload.GetNumberOfBytesUsed(),
                           frame.GetData() + offset));

    // A new stream over the remainder works because the payload begins on a whole byte, so text
    // inside it is aligned as it was when written.
    BitStream in(frame.GetData() + offset, frame.GetNumberOfBytesUsed() - offset);
    rpc::StartScreenEffect read;
    ASSERT_TRUE(ReadRpcPayload(in, read));
    EXPECT_EQ(read.effectName, "DeathFailOut");
    EXPECT_EQ(read.duration, 3000);
    EXPECT_TRUE(read.looped);
}

TEST(RpcFrameTest, RejectsWhatIsNoNamedCall) {
    // The packets fail at successive steps: no data, wrong first byte, wrong second byte, then an
    // end that comes too early. The last one announces five letters and brings two.
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
    };
    const Case cases[] = {
        {"empty", {}},
        {"other identifier", {135, 2, 0, 1, 'x'}},
        {"other plug-in message", {74, 1, 0, 1, 'x'}},
        {"identifier alone", {74}},
        {"cut inside the name length", {74, 2, 0}},
        {"cut inside the name", {74, 2, 0, 5, 'a', 'b'}},
    };
    for (const auto& c : cases) {
        // Markers that a rejected packet must leave alone, even when the failure comes as late as
        // inside the name. Both outputs may change only after the whole name has been found.
        std::string name = "untouched";
        size_t offset = 99;
        EXPECT_FALSE(ReadRpcFrame(c.packet.data(), c.packet.size(), name, offset)) << c.what;
        EXPECT_EQ(name, "untouched") << c.what;
        EXPECT_EQ(offset, 99u) << c.what;
    }
}

}  // namespace
