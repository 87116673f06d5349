/*
 * Pins down the byte and bit layout of the network messages, so that a change to a Write or Read
 * method that alters it shows up. The usual path is to fill a message, write it into a BitStream,
 * check sizes or single positions, then read it into a fresh object through PayloadReader, which
 * skips the identifier. Other tests cut the packet short and check that fields behind the cut keep
 * what the object held before. Bit positions count from the top of byte 0, identifier included,
 * and fields follow each other without gaps except before the text of a string.
 */
#include "protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The byte count rounds up, so a partly used last byte is included with its padding bits: 844 bits
// give 106 bytes.
std::vector<uint8_t> Bytes(const BitStream& s) {
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

// Position 0 is the top bit of the first byte. Position 118 lies in byte 118 / 8 = 14 and is
// shifted down by 7 - 6 = 1.
bool BitAt(const BitStream& s, size_t position) {
    return (s.GetData()[position / 8] >> (7 - position % 8)) & 1;
}

// Reads big-endian from a field that starts on a whole byte; the caller must make sure that four
// bytes follow the offset. The shifts work on uint32_t, as a byte of 128 or more shifted by 24
// would not fit a signed int.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<int32_t>((uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
                                (uint32_t{bytes[offset + 2]} << 8) | uint32_t{bytes[offset + 3]});
}

TEST(PacketIdentifierTest, FirstByteOrTenthBehindATimestamp) {
    // A leading 27 marks a timestamp of eight bytes, so the identifier moves to index 1 + 8 = 9
    // and the payload to 10. Without an identifier the result is 255 and the payload offset equals
    // the packet length (0, 9 or 3 here).
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        uint8_t id;
        size_t payloadOffset;
    };
    const Case cases[] = {
        {"empty packet", {}, 255, 0},
        {"own message", {ID_PLAYER_SYNC, 1, 2}, ID_PLAYER_SYNC, 1},
        {"identifier alone", {ID_CHAT_MESSAGE}, ID_CHAT_MESSAGE, 1},
        {"timestamped", {27, 1, 2, 3, 4, 5, 6, 7, 8, ID_PLAYER_JOIN, 0xAA}, ID_PLAYER_JOIN, 10},
        {"timestamp prefix without identifier", {27, 1, 2, 3, 4, 5, 6, 7, 8}, 255, 9},
        {"cut inside the timestamp", {27, 1, 2}, 255, 3},
        {"text packet", {'~', 'b', 0}, '~', 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPacketIdentifier(c.packet.data(), c.packet.size()), c.id) << c.what;
        EXPECT_EQ(PayloadOffset(c.packet.data(), c.packet.size()), c.payloadOffset) << c.what;
    }
    // The cast chooses the overload for a packet pointer, which answers 255 for null.
    EXPECT_EQ(GetPacketIdentifier(static_cast<const net::Packet*>(nullptr)), 255);

    std::vector<uint8_t> data = {27, 1, 2, 3, 4, 5, 6, 7, 8, ID_PLAYER_LEFT};
    net::Packet packet;
    packet.data = data.data();
    packet.length = static_cast<uint32_t>(data.size());
    EXPECT_EQ(GetPacketIdentifier(&packet), ID_PLAYER_LEFT);
}

TEST(PacketIdentifierTest, PayloadReaderStartsBehindTheIdentifier) {
    const uint8_t plain[] = {ID_PLAYER_LEFT, 0, 0, 0, 7};
    BitStream in = PayloadReader(plain, sizeof plain);
    int32_t value = 0;
    ASSERT_TRUE(in.ReadInt32(value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);

    const uint8_t stamped[] = {27, 9, 9, 9, 9, 9, 9, 9, 9, ID_PLAYER_LEFT, 0, 0, 0, 8};
    BitStream behind = PayloadReader(stamped, sizeof stamped);
    ASSERT_TRUE(behind.ReadInt32(value));
    EXPECT_EQ(value, 8);

    // The payload offset of a cut timestamp is the end of the packet, so the reader is empty
    // instead of starting among the timestamp bytes.
    const uint8_t cut[] = {27, 9, 9};
    EXPECT_EQ(PayloadReader(cut, sizeof cut).GetNumberOfUnreadBits(), 0u);
    EXPECT_EQ(PayloadReader(nullptr, 0).GetNumberOfUnreadBits(), 0u);
}

TEST(JoinTest, RequestWithOneCharacterName) {
    JoinRequest request{"a", kProtocolVersion};
    BitStream out;
    request.Write(out);
    // The identifier, then each string as a two-byte big-endian length and its characters: 1 + 2 +
    // 1 + 2 + 10 = 16 bytes, with no terminating zero.
    std::vector<uint8_t> expected = {135, 0, 1, 'a', 0, 10};
    expected.insert(expected.end(), kProtocolVersion, kProtocolVersion + 10);
    EXPECT_EQ(Bytes(out), expected);

    JoinRequest read;
    BitStream in = PayloadReader(out.GetData(), out.GetNumberOfBytesUsed());
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.name, "a");
    EXPECT_EQ(read.version, "0.1b RC3-1");
}

TEST(JoinTest, ServerKeepsAtMost63BytesOfTheNameAndStillReadsTheVersion) {
    JoinRequest request{std::string(100, 'n'), kProtocolVersion};
    BitStream out;
    request.Write(out);
    JoinRequest read;
    BitStream in = PayloadReader(out.GetData(), out.GetNumberOfBytesUsed());
    // The limit cuts what is kept, not what is consumed. All 100 name bytes must be passed over,
    // or the version's length would be taken from the remaining 37 characters of the name.
    ASSERT_TRUE(read.Read(in, JoinRequest::kServerNameKeep));
    EXPECT_EQ(read.name, std::string(63, 'n'));
    EXPECT_EQ(read.version, kProtocolVersion);
}

TEST(JoinTest, ReplyWithFiveLetterWeatherIs33Bytes) {
    JoinReply reply;
    reply.playerId = 3;
    reply.hour = 12;
    reply.minute = 30;
    reply.clockFrozen = true;
    reply.weather = "CLEAR";
    reply.day = 1;
    reply.month = 6;
    reply.year = 2016;
    BitStream out;
    reply.Write(out);
    // The identifier and three int32 end at bit 104, the flag takes that bit and the text length
    // takes 105 to 120. Seven padding bits bring the text to byte 16. Its five letters end at byte
    // 21, and three more int32 make 33 bytes, or 264 bits.
    ASSERT_EQ(out.GetNumberOfBitsUsed(), 264u);
    std::vector<uint8_t> b = Bytes(out);
    EXPECT_EQ(b[0], 135);
    EXPECT_EQ(Int32At(b, 1), 3);
    EXPECT_EQ(Int32At(b, 5), 12);
    EXPECT_EQ(Int32At(b, 9), 30);
    EXPECT_TRUE(BitAt(out, 104)) << "clockFrozen";
    // The 16-bit length is 5, binary 101: its lowest bit sits at 120 and the bit worth 4 at 118.
    for (size_t bit = 105; bit <= 120; ++bit) EXPECT_EQ(BitAt(out, bit), bit == 118 || bit == 120) << bit;
    for (size_t bit = 121; bit <= 127; ++bit) EXPECT_FALSE(BitAt(out, bit)) << "padding " << bit;
    EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 21), "CLEAR");
    EXPECT_EQ(Int32At(b, 21), 1);
    EXPECT_EQ(Int32At(b, 25), 6);
    EXPECT_EQ(Int32At(b, 29), 2016);

    JoinReply read;
    BitStream in = PayloadReader(b.data(), b.size());
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.playerId, 3);
    EXPECT_EQ(read.hour, 12);
    EXPECT_EQ(read.minute, 30);
    EXPECT_TRUE(read.clockFrozen);
    EXPECT_EQ(read.weather, "CLEAR");
    EXPECT_EQ(read.day, 1);
    EXPECT_EQ(read.month, 6);
    EXPECT_EQ(read.year, 2016);
}

TEST(JoinTest, ShortReplyKeepsTheMissingFields) {
    JoinReply reply;
    reply.playerId = 4;
    reply.weather = "RAIN";
    reply.day = 9;
    reply.month = 10;
    reply.year = 2020;
    BitStream out;
    reply.Write(out);
    JoinReply read;
    read.month = -1;
    read.year = -2;
    // With a four-letter weather the packet has 32 bytes, day in 20 to 23 and month in 24 to 27.
    // Taking five away leaves 27, so month is one byte short and year is missing entirely.
    BitStream in = PayloadReader(out.GetData(), out.GetNumberOfBytesUsed() - 5);
    EXPECT_FALSE(read.Read(in));
    EXPECT_EQ(read.weather, "RAIN");
    EXPECT_EQ(read.day, 9);
    EXPECT_EQ(read.month, -1);
    EXPECT_EQ(read.year, -2);
}

// The negative weapon, parachuteState and seat exercise the sign bit, and sentAt needs more than
// 32 bits, so a field written too narrow would not read back equal.
PlayerSyncData SamplePlayerSync() {
    PlayerSyncData p;
    p.playerId = 7;
    p.pedType = 4;
    p.model = 123;
    p.health = 175;
    p.armour = 50;
    p.weapon = -1569615261;
    p.pedState = true;
    p.parachuteState = -1;
    p.aiming = false;
    p.shooting = true;
    p.jumping = true;
    p.x = 1.5f, p.y = -2.25f, p.z = 30.0f;
    p.heading = 359.5f;
    p.quaternionX = 0.1f, p.quaternionY = 0.2f, p.quaternionZ = 0.3f, p.quaternionW = 0.9f;
    p.speed = 7.75f;
    p.velocityX = -1.0f, p.velocityY = 2.0f, p.velocityZ = -3.0f;
    p.aimX = 100.0f, p.aimY = 200.0f, p.aimZ = 300.0f;
    p.vehicleId = 12;
    p.seat = -1;
    p.sentAt = 1700000000123LL;
    return p;
}

// Comparing the written bytes covers every field that Write emits, with floats matched bit for
// bit.
void ExpectSamePlayerSync(const PlayerSyncData& a, const PlayerSyncData& b) {
    BitStream wa, wb;
    a.Write(wa);
    b.Write(wb);
    EXPECT_EQ(Bytes(wa), Bytes(wb));
    EXPECT_EQ(a.playerId, b.playerId);
    EXPECT_EQ(a.sentAt, b.sentAt);
}

TEST(PlayerSyncTest, Is844BitsAndReadsBack) {
    PlayerSyncData sent = SamplePlayerSync();
    BitStream out;
    sent.Write(out);
    // The identifier and six int32 take 200 bits, pedState 1, parachuteState 32, the three flags
    // 3, fifteen floats 480, vehicleId and seat 64 and sentAt 64, which makes 844. The last byte
    // is half used.
    EXPECT_EQ(out.GetNumberOfBitsUsed(), 844u);
    EXPECT_EQ(out.GetNumberOfBytesUsed(), 106u);
    EXPECT_TRUE(BitAt(out, 200)) << "pedState behind six int32";
    EXPECT_FALSE(BitAt(out, 233)) << "aiming";
    EXPECT_TRUE(BitAt(out, 234)) << "shooting";
    EXPECT_TRUE(BitAt(out, 235)) << "jumping";

    PlayerSyncData read;
    BitStream in = PayloadReader(out.GetData(), out.GetNumberOfBytesUsed());
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(read.weapon, -1569615261);
    EXPECT_EQ(read.aimZ, 300.0f);
    EXPECT_EQ(read.vehicleId, 12);
    ExpectSamePlayerSync(read, sent);
}

TEST(PlayerSyncTest, ShortUpdateKeepsTheStoredValuesOfMissingFields) {
    PlayerSyncData sent = SamplePlayerSync();
    BitStream out;
    sent.Write(out);
    PlayerSyncData stored;
    stored.vehicleId = 5;
    stored.seat = 2;
    stored.sentAt = 99;
    stored.aimZ = -8.0f;
    // aimZ takes bits 684 to 715: 88 bytes hold aimY but not aimZ.
    BitStream in = PayloadReader(out.GetData(), 88);
    // 88 bytes are 704 bits, so 20 bits of aimZ are present, but a partial field must not be
    // stored. vehicleId, seat and sentAt begin behind the cut.
    EXPECT_FALSE(stored.Read(in));
    EXPECT_EQ(stored.aimY, 200.0f);
    EXPECT_EQ(stored.aimZ, -8.0f);
    EXPECT_EQ(stored.vehicleId, 5);
    EXPECT_EQ(stored.seat, 2);
    EXPECT_EQ(stored.sentAt, 99);
}

// The irregular door pattern makes a shift by one place visible, and the negative sentAt must keep
// its sign through all 64 bits.
VehicleSyncData SampleVehicleSync() {
    VehicleSyncData v;
    v.vehicleId = 42;
    v.model = 1234;
    v.engineHealth = 1000;
    v.fuelTankHealth = 650;
    v.x = 10.0f, v.y = 20.0f, v.z = 30.0f;
    v.heading = 90.0f;
    v.quaternionX = 0.5f, v.quaternionY = -0.5f, v.quaternionZ = 0.25f, v.quaternionW = 1.0f;
    v.velocityX = 3.0f, v.velocityY = -4.0f, v.velocityZ = 0.5f;
    v.flagA = true;
    v.flagB = false;
    v.engineOn = true;
    v.stateA = 11;
    v.stateB = 22;
    v.state = 33;
    v.doorsLocked = 2;
    const bool doors[8] = {true, false, true, true, false, false, false, true};
    std::memcpy(v.doors, doors, sizeof doors);
    v.driverId = 7;
    v.sentAt = -5;
    return v;
}

TEST(VehicleSyncTest, ClientFormIs691BitsAndRelayFormAddsDoorsLocked) {
    struct Case {
        VehicleSyncForm form;
        size_t bits;
        size_t bytes;
        size_t firstDoorBit;
    };
    // Identifier, four int32, eleven floats, three flags and three more int32 give 8 + 128 + 352 +
    // 3 + 96 = 587 bits before the doors in the client form. The relay form puts the 32-bit
    // doorsLocked in front of them, which moves them to 619. Doors, driverId and sentAt add 8 + 32
    // + 64 = 104, so the totals are 691 and 723.
    const Case cases[] = {{VehicleSyncForm::kClient, 691, 87, 587}, {VehicleSyncForm::kRelay, 723, 91, 619}};
    const VehicleSyncData sent = SampleVehicleSync();
    for (const auto& c : cases) {
        BitStream out;
        sent.Write(out, c.form);
        EXPECT_EQ(out.GetNumberOfBitsUsed(), c.bits);
        EXPECT_EQ(out.GetNumberOfBytesUsed(), c.bytes);
        for (int d = 0; d < 8; ++d) EXPECT_EQ(BitAt(out, c.firstDoorBit + d), sent.doors[d]) << "door " << d;

        VehicleSyncData read;
        // The client form carries no doorsLocked, so reading it must leave this marker in place.
        // Writer and reader must be given the same form, or every field from the doors on is read
        // 32 bits off.
        read.doorsLocked = -9;
        BitStream in = PayloadReader(out.GetData(), out.GetNumberOfBytesUsed());
        ASSERT_TRUE(read.Read(in, c.form));
        EXPECT_EQ(read.doorsLocked, c.form == VehicleSyncForm::kRelay ? 2 : -9);
        EXPECT_EQ(read.vehicleId, 42);
        EXPECT_EQ(read.fuelTankHealth, 650);
        EXPECT_EQ(read.quaternionW, 1.0f);
        EXPECT_EQ(read.velocityZ, 0.5f);
        EXPECT_TRUE(read.flagA);
        EXPECT_FALSE(read.flagB);
        EXPECT_TRUE(read.engineOn);
        EXPECT_EQ(read.state, 33);
        EXPECT_EQ(0, std::memcmp(read.doors, sent.doors, sizeof sent.doors));
        EXPECT_EQ(read.driverId, 7);
        EXPECT_EQ(read.sentAt, -5);
    }
}

TEST(VehicleSyncTest, RelayFormDiffersOnlyByTheFourDoorsLockedBytes) {
    const VehicleSyncData sent = SampleVehicleSync();
    BitStream client, relay;
    sent.Write(client, VehicleSyncForm::kClient);
    sent.Write(relay, VehicleSyncForm::kRelay);
    // Both agree up to bit 587; behind it the relay carries the client's bits 32 places later.
    std::vector<uint8_t> c = Bytes(client), r = Bytes(relay);
    // 73 bytes cover bits 0 to 583. Byte 73 spans bit 587, where the forms part, so the comparison
    // by whole bytes ends before it.
    EXPECT_TRUE(std::equal(c.begin(), c.begin() + 73, r.begin()));
    for (size_t bit = 587; bit < 691; ++bit) EXPECT_EQ(BitAt(client, bit), BitAt(relay, bit + 32)) << bit;
}

TEST(SmallMessagesTest, PlayerLeftAndChatReadBack) {
    PlayerLeft left{17, "Leaver"};
    BitStream out;
    left.Write(out);
    // Identifier, four-byte id and two-byte length come to seven whole bytes, so the name is
    // already aligned and gets no padding.
    EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{138, 0, 0, 0, 17, 0, 6, 'L', 'e', 'a', 'v', 'e', 'r'}));
    PlayerLeft readLeft;
    BitStream in = PayloadReader(out.GetData(), out.GetNumberOfBytesUsed());
    ASSERT_TRUE(readLeft.Read(in));
    EXPECT_EQ(readLeft.playerId, 17);
    EXPECT_EQ(readLeft.name, "Leaver");

    ChatMessage chat{"/help me"};
    BitStream chatOut;
    chat.Write(chatOut);
    EXPECT_EQ(chatOut.GetData()[0], ID_CHAT_MESSAGE);
    ChatMessage readChat;
    BitStream chatIn = PayloadReader(chatOut.GetData(), chatOut.GetNumberOfBytesUsed());
    ASSERT_TRUE(readChat.Read(chatIn));
    EXPECT_EQ(readChat.text, "/help me");

    // A packet that ends after the identifier must not clear the text: Read returns false and the
    // old value stays.
    ChatMessage empty{"unchanged"};
    const uint8_t identifierOnly[] = {ID_CHAT_MESSAGE};
    BitStream nothing = PayloadReader(identifierOnly, sizeof identifierOnly);
    EXPECT_FALSE(empty.Read(nothing));
    EXPECT_EQ(empty.text, "unchanged");
}

// Raw text has no identifier of its own; its first character stands in that place. Read therefore
// gets the whole packet and not the output of PayloadReader, which would drop that character.
TEST(RawTextTest, IsTheTextAndItsZero) {
    RawTextPacket packet{"~b~Server:~w~ hello"};
    BitStream out;
    packet.Write(out);
    std::vector<uint8_t> b = Bytes(out);
    ASSERT_EQ(b.size(), packet.text.size() + 1);
    EXPECT_EQ(b.front(), '~');
    EXPECT_EQ(b.back(), 0);

    RawTextPacket read;
    read.Read(b.data(), b.size());
    EXPECT_EQ(read.text, packet.text);
}

TEST(RawTextTest, ReadStopsAtZeroAtTheEndOrAtTheMaximum) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        size_t maxKeep;
        std::string text;
    };
    std::vector<uint8_t> longText(300, 'x');
    const Case cases[] = {
        {"stops at the first zero", {'a', 'b', 0, 'c', 0}, 127, "ab"},
        {"no zero: stops at the end", {'a', 'b', 'c'}, 127, "abc"},
        {"cut to the maximum", longText, 127, std::string(127, 'x')},
        {"empty packet", {}, 127, ""},
    };
    for (const auto& c : cases) {
        // The old text must go even when the packet is empty, where ChatMessage would keep it.
        RawTextPacket read{"old"};
        read.Read(c.packet.data(), c.packet.size(), c.maxKeep);
        EXPECT_EQ(read.text, c.text) << c.what;
    }
}

// The strings are built with an explicit length because the padding zeros would otherwise end them
// early. Five letters get five zeros, ten characters fill the field without a terminator, and a
// longer password loses its tail.
TEST(PaddedPassword, IsTheFirstTenBytesZeroPadded) {
    EXPECT_EQ(std::string(PadPassword("short").bytes, kPasswordLength), std::string("short\0\0\0\0\0", 10));
    EXPECT_EQ(std::string(PadPassword("quilby_rof").bytes, kPasswordLength), "quilby_rof");
    EXPECT_EQ(std::string(PadPassword("quilby_rof_and_more").bytes, kPasswordLength), "quilby_rof");
    EXPECT_EQ(std::string(PadPassword("").bytes, kPasswordLength), std::string(10, '\0'));
}

}  // namespace
