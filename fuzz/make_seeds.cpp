// Writes the first inputs of every fuzz target, made by the project's own writers, into
// <folder>/<target>/ so that fuzzing starts from messages and files as the system makes them.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bit_stream.h"
#include "file_hash.h"
#include "file_transfer_wire.h"
#include "fuzz_frames.h"
#include "fuzz_transfer_layout.h"
#include "handshake.h"
#include "message_batch.h"
#include "protocol.h"
#include "rpc_catalogue.h"

namespace {

namespace fs = std::filesystem;

// Set once by main before the first Seed call; the folder of each target is made below it.
fs::path root;
// Counts the calls to Seed, and also names the inputs of safe_path and part of the ban_pattern
// ones. A seed added ahead of those shifts their file names.
int written = 0;

// The other overloads end here, so this is the one place that touches the disk and counts. Opening
// the file truncates it: a second seed with the same target and name replaces the first, yet still
// adds to the count. Binary mode keeps line ends and control bytes as given.
void Seed(const std::string& target, const std::string& name, const void* data, size_t size) {
    const fs::path folder = root / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    ++written;
}
void Seed(const std::string& target, const std::string& name, const BitStream& stream) {
    Seed(target, name, stream.GetData(), stream.GetNumberOfBytesUsed());
}
void Seed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    Seed(target, name, bytes.data(), bytes.size());
}
// The length comes from the string object, so a zero byte inside the text would be written like
// any other.
void Seed(const std::string& target, const std::string& name, const std::string& text) {
    Seed(target, name, text.data(), text.size());
}

// Takes a message whose Write needs only the stream, and leaves two inputs: name and name_stamped.
// A type that needs more to write itself, such as VehicleSyncData with its form, has to be seeded
// by hand.
template <typename Message>
void SeedMessage(const std::string& name, const Message& message) {
    BitStream out;
    message.Write(out);
    Seed("messages", name, out);
    // The same behind a timestamp, as the identifier rule allows.
    BitStream stamped;
    // The order matters: the timestamp identifier, then the time, then the message with its own
    // identifier still in front.
    stamped.WriteUInt8(net::ID_TIMESTAMP);
    stamped.WriteInt64(1464782400000);
    // Copied by bits and not by bytes, so the stamped message ends at the same bit as the plain
    // one, without unused bits of the last byte counted as content.
    stamped.WriteBits(out.GetData(), out.GetNumberOfBitsUsed());
    Seed("messages", name + "_stamped", stamped);
}

// Fields that are not set here keep the defaults of their types. The join request takes
// kProtocolVersion from the protocol header, so its seed follows a change of version once the
// seeds are made again.
void SeedMessages() {
    SeedMessage("join_request", JoinRequest{"Player", kProtocolVersion});
    JoinReply reply;
    reply.playerId = 3;
    reply.hour = 12;
    reply.weather = "EXTRASUNNY";
    reply.day = 1;
    reply.month = 6;
    reply.year = 2016;
    SeedMessage("join_reply", reply);
    PlayerSyncData sync;
    sync.playerId = 1;
    sync.health = 200;
    sync.x = 10.5f;
    sync.vehicleId = 4;
    sync.sentAt = 1464782400;
    SeedMessage("player_sync", sync);
    VehicleSyncData vehicle;
    vehicle.vehicleId = 4;
    vehicle.engineHealth = 1000;
    vehicle.doors[2] = true;
    // One vehicle state in both wire forms. The reader has to be told the form as well, so each
    // gets its own file; neither gets a stamped copy.
    for (const VehicleSyncForm form : {VehicleSyncForm::kClient, VehicleSyncForm::kRelay}) {
        BitStream out;
        vehicle.Write(out, form);
        Seed("messages", form == VehicleSyncForm::kClient ? "vehicle_sync" : "vehicle_relay", out);
    }
    SeedMessage("player_left", PlayerLeft{2, "Leaver"});
    SeedMessage("chat", ChatMessage{"/command with words"});
    BitStream text;
    RawTextPacket{"~b~Server:~w~ hello"}.Write(text);
    Seed("messages", "raw_text", text);
}

// Writes a default-made call as a full frame, name and payload, into rpc_payloads. The file is
// named after the call, so two calls need different names to keep both seeds.
template <class Call>
void SeedCall() {
    BitStream payload;
    WriteRpcPayload(payload, Call{});
    BitStream frame;
    WriteRpcFrame(frame, Call::info.name, payload);
    Seed("rpc_payloads", std::string(Call::info.name), frame);
    // Only calls that go to clients pass this point; the others have no place among the packets a
    // client receives.
    if (Call::info.direction != RpcDirection::kToClient) return;
    // The plug-in's loop: the call alone, and after a pass of the script (flag 1).
    std::vector<uint8_t> input;
    // Both frames go into one input, so the second copy of the call meets whatever state the first
    // one left, with a script pass between them.
    fuzz_frames::AppendFrame(input, 0, frame.GetData(), frame.GetNumberOfBytesUsed());
    fuzz_frames::AppendFrame(input, 1, frame.GetData(), frame.GetNumberOfBytesUsed());
    Seed("client_packets", std::string(Call::info.name), input);
}

// The pointer only carries the list of types and is not followed, which is why main can pass null.
// The fold runs SeedCall once per type, in the order of the list, so a call added to the catalogue
// gets its seeds without a change here.
template <class... Calls>
void SeedCalls(RpcList<Calls...>*) {
    (SeedCall<Calls>(), ...);
}

// The five messages share set 7. The list holds the same entry twice, so index 1 in the chunk and
// in the missing message names its second file.
void SeedFileMessages() {
    using namespace net::file_wire;
    FileEntry entry{"clientplugins/sub/file.lua", 1234, {}};
    entry.hash[0] = 0xAB;
    BitStream request, list, chunk, ack, missing;
    Write(request, DownloadRequest{7, "", {entry}});
    Write(list, FileList{7, 32 * 1024, {entry, entry}});
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    // The chunk is given a pointer and a length, so the bytes have to stay alive until Write is
    // done.
    Write(chunk, FileChunk{7, 1, 0, bytes, sizeof bytes});
    Write(ack, ChunkAck{7, 4096});
    Write(missing, FileMissing{7, 1});
    Seed("file_messages", "request", request);
    Seed("file_messages", "list", list);
    Seed("file_messages", "chunk", chunk);
    Seed("file_messages", "ack", ack);
    Seed("file_messages", "missing", missing);
}

// A whole download of the offered files, then the same with a name that climbs out.
void SeedTransfer() {
    using namespace net::file_wire;
    using namespace fuzz_transfer;
    // The two passes differ only in the file names of the list; sizes, hashes and chunks are the
    // same. Frames follow the order of a download: the request to the offering side, then the list
    // and the chunks to the receiving side.
    for (const bool climbing : {false, true}) {
        std::vector<uint8_t> input;
        BitStream request;
        Write(request, DownloadRequest{kFirstSetId, "", {}});
        fuzz_frames::AppendFrame(input, kToOffer, request.GetData(), request.GetNumberOfBytesUsed());
        // The 4 is the chunk size announced to the receiver and must agree with the step and the
        // length limit of the chunk loop below.
        FileList list{kFirstSetId, 4, {}};
        for (const OfferedFile& file : kOfferedFiles) {
            // A new hasher for each file, so that a hash covers that file's content and nothing of
            // the one before.
            net::FileHasher hasher;
            hasher.Update(file.content.data(), file.content.size());
            const std::string name = climbing ? "clientplugins/../../escape" : std::string(file.name);
            list.files.push_back(FileEntry{name, file.content.size(), hasher.Finish()});
        }
        BitStream listBytes;
        Write(listBytes, list);
        fuzz_frames::AppendFrame(input, kToHostsClient, listBytes.GetData(), listBytes.GetNumberOfBytesUsed());
        for (uint32_t index = 0; index < std::size(kOfferedFiles); ++index) {
            const std::string_view content = kOfferedFiles[index].content;
            // Ten bytes of content would give offsets 0, 4 and 8 with lengths 4, 4 and 2. An empty
            // file gives no chunk at all.
            for (size_t offset = 0; offset < content.size(); offset += 4) {
                const size_t length = std::min<size_t>(4, content.size() - offset);
                BitStream chunk;
                Write(chunk, FileChunk{kFirstSetId, index, offset,
                                       reinterpret_cast<const uint8_t*>(content.data()) + offset,
                                       static_cast<uint32_t>(length)});
                fuzz_frames::AppendFrame(input, kToHostsClient, chunk.GetData(), chunk.GetNumberOfBytesUsed());
            }
        }
        Seed("file_transfer", climbing ? "climbing_name" : "whole_download", input);
    }
}

// What a server sends mimbot from its welcome to a lost connection: the join reply, relays and
// a console line. Flag 1 runs one pass of mimbot's loop first.
void SeedMimbot() {
    // Collects the frames of the whole session; their order here is the order in which the target
    // delivers them.
    std::vector<uint8_t> input;
    auto add = [&input](uint8_t flags, const BitStream& packet) {
        fuzz_frames::AppendFrame(input, flags, packet.GetData(), packet.GetNumberOfBytesUsed());
    };
    BitStream accepted;
    accepted.WriteUInt8(net::ID_CONNECTION_REQUEST_ACCEPTED);
    // In the mimbot target each frame with flag 1 first moves the clock on by 11 seconds. This one
    // and the join reply therefore take it from 1464782400 to 1464782422, and the later frames
    // leave it there.
    add(1, accepted);
    BitStream reply;
    // The reply makes the receiver player 4, while the relay and the leave message below speak of
    // player 3, so they concern somebody else.
    JoinReply{4, 12, 30, false, "EXTRASUNNY", 1, 6, 2016}.Write(reply);
    add(1, reply);
    PlayerSyncData sync;
    sync.playerId = 3;
    sync.health = 150;
    BitStream relay;
    sync.Write(relay);
    add(0, relay);
    BitStream vehicle;
    VehicleSyncData{}.Write(vehicle, VehicleSyncForm::kRelay);
    add(0, vehicle);
    BitStream left;
    PlayerLeft{3, "Leaver"}.Write(left);
    add(0, left);
    BitStream text;
    RawTextPacket{"~b~Server:~w~ hello"}.Write(text);
    add(0, text);
    BitStream lost;
    lost.WriteUInt8(net::ID_CONNECTION_LOST);
    add(0, lost);
    Seed("mimbot_packets", "session", input);
    // The same bytes serve the plug-in's target too, since both split their input into frames and
    // take flag 1 as a pass to run first.
    Seed("client_packets", "session", input);
}

// A server building its world in the plug-in: a vehicle, an object, a pickup, a checkpoint and
// blips, another player beside the local one, an attachment and a model change, then the
// removals.
void SeedClientWorld() {
    std::vector<uint8_t> input;
    // The call is taken by value on purpose: decltype(call) is then the plain type, and ::info can
    // be named on it. With a reference parameter that expression would not compile.
    auto add = [&input](uint8_t flags, auto call) {
        BitStream payload;
        WriteRpcPayload(payload, call);
        BitStream frame;
        WriteRpcFrame(frame, decltype(call)::info.name, payload);
        fuzz_frames::AppendFrame(input, flags, frame.GetData(), frame.GetNumberOfBytesUsed());
    };
    // For messages that carry their own identifier and so must not be wrapped in a named-call
    // frame.
    auto addMessage = [&input](uint8_t flags, const BitStream& message) {
        fuzz_frames::AppendFrame(input, flags, message.GetData(), message.GetNumberOfBytesUsed());
    };
    // The ids given from here on are used again below: the removals name pickup 4, object 3 and
    // vehicle 2, and have to stay behind the calls that create them.
    add(0, rpc::CreateVehicle{2, "adder", 10, 20, 30, 90, 5, 6, true, 10000});
    add(0, rpc::CreateObject{3, "prop_bench_01a", 1, 2, 3, 0, 0, 45, false});
    add(1, rpc::ShowPickupForPlayer{4, "prop_armour_pickup", 5, 6, 7, 0, 0, 0, 1, 1, 1, 5000});
    add(0, rpc::ShowCheckpointForPlayer{5, 1, 8, 9, 10, 8, 9, 10, 3, 255, 0, 0, 200, 0, 2, 2});
    add(0, rpc::ShowBlipForPlayer{6, 0, 1, 2, 3, 0, 5, 1, "Depot"});
    add(0, rpc::ShowBlipForPlayer{7, 1, 0, 0, 0, 2, 3, 1, "Car"});
    PlayerSyncData other;
    other.playerId = 2;
    other.model = 0;
    other.health = 200;
    other.x = 4;
    other.quaternionW = 1;
    other.vehicleId = -1;
    BitStream relay;
    other.Write(relay);
    addMessage(1, relay);
    // The same state a second time, again with flag 1, so that a script pass falls between the two
    // relays.
    addMessage(1, relay);
    add(1, rpc::AttachToEntity{2, 3, 1, 2, 0, 0, 0, 1, 0, 0, 0, false, false, 0, false});
    add(0, rpc::SetPlayerModelName{7, "a_m_y_skater_01"});
    add(1, rpc::HidePickupForPlayer{4});
    add(0, rpc::RemoveObject{3});
    add(1, rpc::RemoveVehicle{2});
    Seed("client_packets", "world", input);
}

// Two players in the example gamemode: a join, states, chat, commands and the client's events,
// a second connection with a wrong version, a repeated join, and the first one lost. Flags:
// bits 0-1 the connection, bit 2 an event of the peer (0 opens, 2 loses the connection).
void SeedServerSession() {
    std::vector<uint8_t> input;
    // Bit 2 is added to the connection number and the kind is the only byte: losing connection 0
    // is flags 4 with byte 2, opening connection 1 is flags 5 with byte 0.
    auto event = [&input](uint8_t connection, uint8_t kind) {
        fuzz_frames::AppendFrame(input, static_cast<uint8_t>(4 | connection), &kind, 1);
    };
    // The connection number alone is the flags, so it has to stay below 4; a larger one would set
    // the event bit and turn the message into an event.
    auto message = [&input](uint8_t connection, const BitStream& bytes) {
        fuzz_frames::AppendFrame(input, connection, bytes.GetData(), bytes.GetNumberOfBytesUsed());
    };
    auto call = [&message](uint8_t connection, auto named) {
        BitStream payload;
        WriteRpcPayload(payload, named);
        BitStream frame;
        WriteRpcFrame(frame, decltype(named)::info.name, payload);
        message(connection, frame);
    };
    event(0, 0);
    BitStream join;
    JoinRequest{"Player", kProtocolVersion}.Write(join);
    message(0, join);
    call(0, rpc::PlayerConnect{0});
    PlayerSyncData sync;
    sync.playerId = 0;
    sync.health = 200;
    sync.vehicleId = 0;
    sync.seat = -1;
    BitStream state;
    sync.Write(state);
    message(0, state);
    VehicleSyncData vehicle;
    vehicle.vehicleId = 0;
    vehicle.driverId = 0;
    vehicle.engineHealth = 0;
    BitStream driven;
    vehicle.Write(driven, VehicleSyncForm::kClient);
    message(0, driven);
    for (const char* text : {"/money", "/hello", "/unknown", "hello all"}) {
        BitStream chat;
        ChatMessage{text}.Write(chat);
        message(0, chat);
    }
    call(0, rpc::OnPlayerPickUpPickup{0, 0});
    call(0, rpc::OnPlayerEnterCheckpoint{0, 0});
    call(0, rpc::OnPlayerEnteringVehicle{0, 1, -1});
    event(1, 0);
    BitStream wrong;
    JoinRequest{"Other", "0.0"}.Write(wrong);
    message(1, wrong);
    // Sends the bytes of the first join again while connection 0 is still open. The target checks
    // after each frame that a connection holds at most one player slot.
    message(0, join);
    // Connection 1 is left open here; the target itself reports the connections still open at the
    // end as lost.
    event(0, 2);
    Seed("server_packets", "session", input);
}

const char kServerIni[] =
    "[Connection]\nport=7777\npassword=quilby_rof\n\n[Scripts]\ngamemode=example\ndebug=false\n\n"
    "[Details]\nservername=Drovak Server\nannounce=False\nmaxplayers=32\nhour=12\nmin=0\ntimescale=2.0\n"
    "freeze=False\nweather=EXTRASUNNY\n";
// Also the file content of the ini_file seeds, which name its Details and Connection sections and
// the keys ip and username. Renaming those here changes what these seeds exercise.
const char kClientIni[] =
    "[Connection]\nip=127.0.0.1\nport=7777\nclientport=0\npassword=quilby_rof\n[Details]\nusername=Player\nsteam=true\n";

}  // namespace

int main(int argc, char** argv) {
    // A wrong number of arguments ends the run before anything is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    root = argv[1];

    SeedMessages();
    SeedCalls(static_cast<RpcCatalogue*>(nullptr));
    SeedFileMessages();
    SeedTransfer();
    SeedMimbot();
    SeedClientWorld();
    SeedServerSession();

    net::Hello hello;
    // The hello and the welcome carry the same guid, as the two halves of one handshake.
    hello.guid.g = 0x0123456789ABCDEF;
    hello.password = "quilby_rof";
    Seed("hello", "hello", net::WriteHello(hello));
    Seed("hello", "welcome", net::WriteWelcome(hello.guid));

    Seed("settings", "server", std::string(kServerIni));
    Seed("settings", "client", std::string(kClientIni));
    // The server settings again behind a UTF-8 byte order mark.
    Seed("settings", "marked", "\xEF\xBB\xBF" + std::string(kServerIni));
    // Section, key, value, another section and key (each ended by a backslash and one more
    // byte), then the file.
    Seed("ini_file", "update", std::string("Details\\;port\\;8000\\;Connection\\;ip\\;") + kClientIni);
    // The client text has no Scores section, so this write asks for a new one, while
    // Details/username is the other key and has to read the same afterwards. The target takes
    // names of at most 16 bytes: a name that long would fill its limit before its backslash is
    // read, and shift the fields behind it.
    Seed("ini_file", "new_section", std::string("Scores\\;Player\\;42\\;Details\\;username\\;") + kClientIni);

    // Only one of these names starts with a dot; a second would land in the same dotdot file and
    // replace it. The others are named by the running count, as the paths themselves hold
    // separators.
    for (const char* name : {"clientplugins/a.lua", "sub\\dir\\file.dat", "../escape", "C:\\windows", "CON.txt", "a//./b"})
        Seed("safe_path", name[0] == '.' ? "dotdot" : std::to_string(written), std::string(name));

    BitStream stream;
    stream.WriteString("abc");
    stream.WriteInt32(-5);
    stream.WriteBool(true);
    stream.WriteFloat(1.5f);
    stream.WriteInt64(1464782400);
    // Each value has to fit a byte. The three written as sums come to 40, 140 and 64: a number
    // from 7 to 9 plus a multiple of 11.
    std::vector<uint8_t> operations = {6, 2, 5, 3, 4, 10, 7 + 11 * 3, 8 + 11 * 12, 9 + 11 * 5, 0, 1};
    // A copy, so that operations keeps its size of 11 for the closing byte. The input is then the
    // 11 operation bytes, the bytes of the stream, and the count.
    std::vector<uint8_t> bitStreamSeed = operations;
    bitStreamSeed.insert(bitStreamSeed.end(), stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    bitStreamSeed.push_back(static_cast<uint8_t>(operations.size()));  // how many operations, read from the end
    Seed("bit_stream", "reads", bitStreamSeed);

    for (const char* pattern : {"10.1.*.*", "127.0.0.1", "*", "10.*", "256.1.1.1"}) {
        // The address to test comes from the end of the input.
        std::string seed = std::string(pattern) + "\x0A\x01\x02\x03";
        // The four bytes added to the pattern are 10, 1, 2 and 3. They are appended as C text, so
        // a zero among them would cut the address short.
        Seed("ban_pattern", std::to_string(written), seed);
    }
    // Batches as a connection sends them: a few small messages, and one message longer than a
    // byte of length can tell.
    std::vector<uint8_t> batch;
    // Messages of 6, 1 and 300 bytes; the last is beyond the 255 that one byte can hold. The first
    // literal relies on h not being a hex digit: a letter from a to f there would be read as part
    // of the escape.
    for (const std::string& message : {std::string("\x87hello"), std::string(1, '\x88'), std::string(300, 'm')})
        net::AppendFramed(batch, reinterpret_cast<const uint8_t*>(message.data()), message.size());
    Seed("message_batch", "three", batch);
    // Lines as the server says them: a player's chat, and a text long enough to be cut.
    Seed("chat_lines", "player", std::string("~b~Alice:~w~ hello everyone"));
    // 119 bytes in all: 13 for the name and its colours, 60, 4 for the next colour, 40, and one
    // last character that takes two bytes in UTF-8.
    Seed("chat_lines", "long", "~b~Alice:~w~ " + std::string(60, 'x') + " ~r~" + std::string(40, 'y') + "\xC3\xA9");
    std::printf("%d seed inputs written to %s\n", written, root.string().c_str());
    return 0;
}
