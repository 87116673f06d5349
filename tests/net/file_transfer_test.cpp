// Folder download between real peers, and a forged sender that tries to write where it may not.
#include "file_transfer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "loopback_peers.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A folder of its own under the system's temporary folder, removed afterwards.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::random_device random;
        // Two random numbers go into the name, so test processes running side by side do not share
        // a folder.
        path = fs::temp_directory_path() / ("drovak-net-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(path);
    }
    ~TempFolder() {
        // The overload that takes an error code does not throw for file system errors, which would
        // end the program if it happened in a destructor.
        std::error_code error;
        fs::remove_all(path, error);
    }
};

// The standard fixes the sequence of mt19937, so the same length and seed give the same bytes in
// every run. The low eight bits of each number become one byte, zero bytes included.
std::string Bytes(size_t length, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file can be read back as soon as the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string. To tell a missing file from an empty one,
// look at the names from FilesBelow as well.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names are relative to the folder, with forward slashes, and sorted because a directory walk has
// no fixed order; tests can compare the list directly. A folder that does not exist gives an empty
// list.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// Copies what the transfer reports so that a test can look at it later. A value in complete is the
// sign the tests pump for; while it is empty, the set has not been reported as finished.
struct RecordingCallback : FileListTransferCBInterface {
    std::vector<OnFileStruct> files;
    unsigned progressCalls = 0;
    std::optional<DownloadCompleteStruct> complete;

    bool OnFile(OnFileStruct* info) override {
        files.push_back(*info);
        return true;
    }
    void OnFileProgress(FileProgressStruct* progress) override {
        ++progressCalls;
        // Progress has to stay below the total: a report with, say, partCount 10 of partTotal 10
        // would fail the test.
        EXPECT_LT(progress->partCount, progress->partTotal);
    }
    bool OnDownloadComplete(DownloadCompleteStruct* info) override {
        complete = *info;
        return false;
    }
};

// Drains both peers (plug-ins work inside Receive) until the condition holds or time runs out.
template <class Condition>
bool PumpUntil(std::initializer_list<Peer*> peers, Condition done, std::chrono::milliseconds within = 10s) {
    auto end = Clock::now() + within;
    while (!done()) {
        // The condition is tested before the clock, so a result that arrives in the last round
        // still counts. The clock is read once a round, not between packets.
        if (Clock::now() > end) return false;
        bool any = false;
        for (Peer* peer : peers)
            while (Packet* packet = peer->Receive()) {
                // Each packet goes back to the peer that handed it out. Its content is dropped, so
                // a test that needs to see a message cannot fetch it through this function.
                peer->DeallocatePacket(packet);
                any = true;
            }
        // The pause comes only after a round in which no peer had a packet, so a running transfer
        // is not slowed down.
        if (!any) std::this_thread::sleep_for(1ms);
    }
    return true;
}

class FolderDownload : public ::testing::Test {
protected:
    // Builds both ends on real peers: the server offers four files and the client has an empty
    // application folder. Each delta plug-in needs its file list plug-in linked before a download
    // can begin.
    void SetUp() override {
        serverApp = temp.path / "server";
        // One level deeper than the server's folder, so that the output "..//pls" ends up in
        // client/pls, still inside the temporary folder and removed with it.
        clientApp = temp.path / "client" / "app";
        fs::create_directories(clientApp);
        // The sizes cover an empty file, one of 5 bytes and two larger ones, 1400005 bytes in all.
        // Different seeds keep the two large files from sharing content.
        offered = {{"clientplugins/a.dll", Bytes(100000, 1)},
                   {"clientplugins/sub/b.txt", "hello"},
                   {"clientplugins/empty.bin", ""},
                   {"clientplugins/big.bin", Bytes(1300000, 2)}};
        for (const auto& [name, bytes] : offered) WriteFile(serverApp / name, bytes);

        server = test::StartServer();
        server->AttachPlugin(&serverFiles);
        server->AttachPlugin(&serverDelta);
        serverDelta.SetFileListTransferPlugin(&serverFiles);
        // The server's folder ends in a double slash and the client's in none; the downloads have
        // to work with both forms.
        serverDelta.SetApplicationDirectory((serverApp.string() + "//"));
        serverDelta.AddUploadsFromSubdirectory("clientplugins");

        client = test::AcceptedClient(*server);
        client->AttachPlugin(&clientFiles);
        client->AttachPlugin(&clientDelta);
        clientDelta.SetFileListTransferPlugin(&clientFiles);
        clientDelta.SetApplicationDirectory(clientApp.string());
        serverAddress = client->GetSystemAddressFromIndex(0);
    }

    // Runs one download to its end, pumping both peers for up to ten seconds. An empty
    // subdirectory asks for everything offered. The checks are EXPECT because ASSERT needs a
    // function returning void, so a caller must test complete itself before relying on it.
    RecordingCallback Download(std::string_view subdirectory = "", std::string_view output = "..//pls") {
        RecordingCallback callback;
        uint16_t setId = clientDelta.DownloadFromSubdirectory(subdirectory, output, true, serverAddress, &callback,
                                                              HIGH_PRIORITY, 0);
        EXPECT_NE(setId, 65535);
        EXPECT_TRUE(PumpUntil({server.get(), client.get()}, [&] { return callback.complete.has_value(); }));
        if (callback.complete) {
            EXPECT_EQ(callback.complete->setID, setId);
        }
        return callback;
    }

    // Members are destroyed in reverse order: the plug-ins go before the peers they were attached
    // to, and the folder goes last, after everything that may have files in it.
    TempFolder temp;
    fs::path serverApp, clientApp;
    std::map<std::string, std::string> offered;
    std::unique_ptr<Peer> server, client;
    FileListTransfer serverFiles, clientFiles;
    DirectoryDeltaTransfer serverDelta, clientDelta;
    SystemAddress serverAddress;
};

TEST_F(FolderDownload, WritesIdenticalFilesThenTransfersOnlyWhatChanged) {
    EXPECT_EQ(serverDelta.GetNumberOfFilesForUpload(), 4u);
    fs::path output = clientApp / ".." / "pls";

    RecordingCallback first = Download();
    ASSERT_TRUE(first.complete);
    EXPECT_EQ(first.complete->numberOfFilesInThisSet, 4u);
    EXPECT_EQ(first.complete->filesWritten, 4u);
    EXPECT_EQ(first.complete->filesRefused, 0u);
    EXPECT_EQ(first.complete->byteLengthOfThisSet, 100000u + 5 + 0 + 1300000);
    EXPECT_EQ(first.files.size(), 4u);
    EXPECT_GT(first.progressCalls, 0u);
    for (const auto& [name, bytes] : offered) EXPECT_EQ(ReadFile(output / name), bytes) << name;
    // The count takes in every regular file whatever its name, so an unfinished file left next to
    // the finished ones would make it five.
    EXPECT_EQ(FilesBelow(output).size(), 4u) << "no temporary file is left";

    // With nothing changed the set still completes, but with no files in it and no call to OnFile.
    RecordingCallback second = Download();
    ASSERT_TRUE(second.complete);
    EXPECT_EQ(second.complete->numberOfFilesInThisSet, 0u);
    EXPECT_TRUE(second.files.empty());

    // One file is altered and one deleted on the client's side. Just these two may be sent again;
    // big.bin and empty.bin still match and must not appear in the set.
    WriteFile(output / "clientplugins/sub/b.txt", "changed here");
    fs::remove(output / "clientplugins/a.dll");
    RecordingCallback third = Download();
    ASSERT_TRUE(third.complete);
    EXPECT_EQ(third.complete->filesWritten, 2u);
    std::vector<std::string> names;
    for (const auto& file : third.files) names.push_back(file.fileName);
    // The files are sorted first, since the test does not demand an order of arrival.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"clientplugins/a.dll", "clientplugins/sub/b.txt"}));
    EXPECT_EQ(ReadFile(output / "clientplugins/sub/b.txt"), "hello");
    EXPECT_EQ(serverFiles.PendingUploads(), 0u);
}

// The requested subdirectory is cut from the names: clientplugins/sub/b.txt becomes
// only-sub/b.txt, and files outside that subdirectory are not fetched.
TEST_F(FolderDownload, SubfolderLandsWithoutItsPrefix) {
    RecordingCallback callback = Download("clientplugins/sub", "only-sub");
    ASSERT_TRUE(callback.complete);
    EXPECT_EQ(FilesBelow(clientApp / "only-sub"), std::vector<std::string>{"b.txt"});
}

TEST_F(FolderDownload, RequestThatCannotBeSentGetsNoSet) {
    RecordingCallback callback;
    // 65535 is the answer when no set was begun. Three causes are tried: an address with no
    // connection, the unassigned address and, further down, a plug-in without a linked file list
    // plug-in.
    EXPECT_EQ(clientDelta.DownloadFromSubdirectory("", "x", true, SystemAddress{0x7F000001u, 1}, &callback,
                                                   HIGH_PRIORITY, 0),
              65535);
    EXPECT_EQ(clientDelta.DownloadFromSubdirectory("", "x", true, UNASSIGNED_SYSTEM_ADDRESS, &callback,
                                                   HIGH_PRIORITY, 0),
              65535);
    DirectoryDeltaTransfer unlinked;
    client->AttachPlugin(&unlinked);
    EXPECT_EQ(unlinked.DownloadFromSubdirectory("", "x", true, serverAddress, &callback, HIGH_PRIORITY, 0), 65535);
    // The plug-in is a local variable while the client belongs to the fixture and lives on, so it
    // has to be detached before it goes out of scope.
    client->DetachPlugin(&unlinked);
}

TEST_F(FolderDownload, LostConnectionLeavesNoPartialFile) {
    RecordingCallback callback;
    ASSERT_NE(clientDelta.DownloadFromSubdirectory("", "..//pls", true, serverAddress, &callback, HIGH_PRIORITY, 0),
              65535);
    fs::path output = clientApp / ".." / "pls";
    // Stop once part of the big file has been written.
    ASSERT_TRUE(PumpUntil({server.get(), client.get()}, [&] { return callback.progressCalls > 3; }));
    // Nothing is pumped after this call, so the half-written file must already be gone when it
    // returns.
    client->CloseConnection(serverAddress, true);
    // Files that were finished before the break may stay, but under an offered name and with their
    // full content. A temporary name fails the first check, a shortened file the second.
    for (const auto& name : FilesBelow(output)) {
        ASSERT_TRUE(offered.count(name)) << "left behind: " << name;
        EXPECT_EQ(ReadFile(output / name), offered[name]);
    }
    EXPECT_FALSE(callback.complete);
    // Set numbers start at 0 in each test's fresh plug-in, so this asks about the one download
    // begun above.
    EXPECT_FALSE(clientFiles.IsHandlerActive(0));
}

// The big file needs more than a window, so the first upload is under way when the second
// request comes: that one is refused, and once the first is done a new one is served.
TEST_F(FolderDownload, ARepeatedRequestIsRefusedWhileTheFirstIsUnderWay) {
    RecordingCallback first, repeated;
    fs::path output = clientApp / ".." / "pls";
    ASSERT_NE(clientDelta.DownloadFromSubdirectory("", "..//pls", true, serverAddress, &first, HIGH_PRIORITY, 0), 65535);
    // The second request gets a set number too: it was sent, and the refusal happens at the
    // server.
    ASSERT_NE(clientDelta.DownloadFromSubdirectory("", "..//pls", true, serverAddress, &repeated, HIGH_PRIORITY, 0),
              65535);
    ASSERT_TRUE(PumpUntil({server.get(), client.get()}, [&] { return first.complete.has_value(); }));
    EXPECT_EQ(first.complete->filesWritten, offered.size());
    // The condition never holds, so this pumps for the full 300 ms and gives a late answer to the
    // second request time to show up. The false it returns is expected.
    PumpUntil({server.get(), client.get()}, [] { return false; }, 300ms);
    EXPECT_FALSE(repeated.complete);
    EXPECT_EQ(serverFiles.PendingUploads(), 0u);
    EXPECT_TRUE(clientFiles.IsHandlerActive(1));  // never answered

    // With just this file gone, the next download has to write exactly one, which also shows that
    // the earlier refusal does not block later requests.
    fs::remove(output / "clientplugins/big.bin");
    RecordingCallback later = Download();
    EXPECT_EQ(later.complete->filesWritten, 1u);
    EXPECT_EQ(ReadFile(output / "clientplugins/big.bin"), offered["clientplugins/big.bin"]);
}

// A recipient that stops taking what arrives acknowledges nothing: its upload is given up after
// the stall time-out, long before the connection would time out, and a new request is served.
TEST_F(FolderDownload, AnUploadWhoseRecipientStopsAcknowledgingIsGivenUp) {
    serverFiles.SetStallTimeout(300ms);
    std::vector<SystemAddress> givenUp;
    serverFiles.SetStalledUploadHandler([&](SystemAddress recipient) { givenUp.push_back(recipient); });
    RecordingCallback stalled;
    ASSERT_NE(clientDelta.DownloadFromSubdirectory("", "..//pls", true, serverAddress, &stalled, HIGH_PRIORITY, 0),
              65535);
    const auto start = Clock::now();
    // The client is left out of the pump, so it takes nothing from its queue, and that is what
    // makes the upload stall.
    ASSERT_TRUE(PumpUntil({server.get()}, [&] { return !givenUp.empty(); }, 5s));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3s);
    ASSERT_EQ(givenUp.size(), 1u);
    EXPECT_EQ(givenUp[0], server->GetSystemAddressFromIndex(0));
    EXPECT_EQ(serverFiles.PendingUploads(), 0u);
    // Giving up the upload must not cost the recipient its connection, since the next request uses
    // it.
    EXPECT_EQ(server->NumberOfConnections(), 1);

    // Now the client is pumped again. All four files are written, and the handler must not be
    // called a second time although the short time-out still applies.
    RecordingCallback again = Download();
    EXPECT_EQ(again.complete->filesWritten, offered.size());
    EXPECT_EQ(givenUp.size(), 1u);
}

// Only so many uploads send at once, each a window in flight; the next one in line starts when a
// place comes free, here when the silent recipients' uploads are given up.
TEST(FolderUploads, OnlySoManySendAtOnceAndTheRestWaitTheirTurn) {
    TempFolder temp;
    // Two windows long, so an upload cannot finish on its first window and keeps its place until
    // the recipient acknowledges something.
    WriteFile(temp.path / "server/clientplugins/big.bin", Bytes(2 * FileListTransfer::kWindowBytes, 3));
    auto server = test::StartServer(32);
    FileListTransfer serverFiles;
    DirectoryDeltaTransfer serverDelta;
    server->AttachPlugin(&serverFiles);
    server->AttachPlugin(&serverDelta);
    serverDelta.SetFileListTransferPlugin(&serverFiles);
    serverDelta.SetApplicationDirectory((temp.path / "server").string());
    serverDelta.AddUploadsFromSubdirectory("clientplugins");
    serverFiles.SetStallTimeout(1h);  // until the waiting one has been seen waiting

    struct Client {
        std::unique_ptr<Peer> peer;
        FileListTransfer files;
        DirectoryDeltaTransfer delta;
        RecordingCallback callback;
    };
    // Each client is held by pointer, so its plug-ins and callback keep their addresses when the
    // vector grows; the peer and the transfer were given those addresses.
    std::vector<std::unique_ptr<Client>> clients;
    // The loop runs to and including the limit, which makes one client more than there are places;
    // the last one has to wait.
    for (size_t i = 0; i <= FileListTransfer::kActiveUploads; ++i) {
        auto& c = clients.emplace_back(std::make_unique<Client>());
        c->peer = test::AcceptedClient(*server);
        c->peer->AttachPlugin(&c->files);
        c->peer->AttachPlugin(&c->delta);
        c->delta.SetFileListTransferPlugin(&c->files);
        c->delta.SetApplicationDirectory((temp.path / ("client" + std::to_string(i))).string());
        ASSERT_NE(c->delta.DownloadFromSubdirectory("", "out", true, c->peer->GetSystemAddressFromIndex(0),
                                                    &c->callback, HIGH_PRIORITY, 0),
                  65535);
    }
    // The silent ones take nothing; the last one keeps taking what comes.
    Client& last = *clients.back();
    // PendingUploads counts waiting uploads as well as sending ones, so it reaches the number of
    // clients, one above the limit.
    ASSERT_TRUE(PumpUntil({server.get(), last.peer.get()}, [&] { return serverFiles.PendingUploads() == clients.size(); }));
    // Pumps for the whole 300 ms: the last client takes whatever comes, so if its upload had
    // started, a file or a completion would show in the checks below.
    PumpUntil({server.get(), last.peer.get()}, [] { return false; }, 300ms);
    EXPECT_TRUE(last.files.IsHandlerActive(0));
    EXPECT_FALSE(last.callback.complete);
    EXPECT_TRUE(FilesBelow(temp.path / ("client" + std::to_string(clients.size() - 1))).empty());

    // The shorter time-out has to apply to uploads already under way; they began under one of an
    // hour.
    serverFiles.SetStallTimeout(200ms);
    ASSERT_TRUE(PumpUntil({server.get(), last.peer.get()}, [&] { return last.callback.complete.has_value(); }));
    EXPECT_EQ(last.callback.complete->filesWritten, 1u);
    EXPECT_TRUE(PumpUntil({server.get()}, [&] { return serverFiles.PendingUploads() == 0; }, 5s));
}

// The client against a sender of the test's own that forges the file list and chunks.
class ForgedSender : public ::testing::Test {
protected:
    // The server has no plug-ins here, so nothing answers the client but what the test sends. The
    // client makes a genuine request first, which opens the set that the forged messages refer to.
    void SetUp() override {
        // Two levels deep, so that "../evil.txt" and "../../evil.txt" would both still land inside
        // the temporary folder, where the tests list every file.
        output = temp.path / "inside" / "out";
        fs::create_directories(output);
        server = test::StartServer();
        test::Received incoming;
        client = test::AcceptedClient(*server, &incoming);
        clientGuid = incoming.guid;
        client->AttachPlugin(&files);
        client->AttachPlugin(&delta);
        delta.SetFileListTransferPlugin(&files);
        setId = delta.DownloadFromSubdirectory("", output.string(), false, client->GetSystemAddressFromIndex(0),
                                               &callback, HIGH_PRIORITY, 0);
        ASSERT_NE(setId, 65535);
        // Waiting for the request shows that it reached the server, and its set number must match
        // the one the client was given.
        auto request = test::WaitFor(*server, file_wire::kDownloadRequestId);
        ASSERT_TRUE(request);
        file_wire::DownloadRequest parsed;
        ASSERT_TRUE(file_wire::Read(request->bytes.data(), request->bytes.size(), parsed));
        EXPECT_EQ(parsed.setId, setId);
    }

    template <class Message>
    void Forge(const Message& message) {
        BitStream out;
        file_wire::Write(out, message);
        // Everything goes reliably and in order on channel 0, so the client sees the list before
        // the chunks and the chunks in the order the test sends them.
        server->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, clientGuid, false);
    }

    // Sends the whole content as one chunk at offset 0. The bytes need not match the list entry,
    // which is how the tests send false or shortened data.
    void SendFile(uint32_t index, const std::string& bytes) {
        Forge(file_wire::FileChunk{setId, index, 0, reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size())});
    }

    // Describes the given bytes truthfully by size and hash; a mismatch comes from sending other
    // bytes afterwards.
    static file_wire::FileEntry Entry(std::string name, const std::string& bytes) {
        FileHasher hasher;
        hasher.Update(bytes.data(), bytes.size());
        return {std::move(name), bytes.size(), hasher.Finish()};
    }

    bool WaitComplete() {
        return PumpUntil({client.get()}, [&] { return callback.complete.has_value(); }, 5s);
    }

    TempFolder temp;
    fs::path output;
    std::unique_ptr<Peer> server, client;
    Guid clientGuid;
    FileListTransfer files;
    DirectoryDeltaTransfer delta;
    RecordingCallback callback;
    uint16_t setId = 0;
};

TEST_F(ForgedSender, NamesThatLeaveTheFolderAreRefused) {
    // The seven bad names cover parent folders, an absolute path, a drive letter, backslashes, a
    // path that goes down before it climbs out, and an embedded zero byte. That last one needs its
    // length of 7 given, or the string would end after "ok". The final name is good and shows that
    // the rest of the list is still served.
    const std::vector<std::string> names = {"../evil.txt",     "../../evil.txt",           "/tmp/evil.txt",
                                            "C:evil.txt",      "a\\..\\..\\evil.txt",      std::string("ok\0.txt", 7),
                                            "sub/../../evil.txt", "good/ok.txt"};
    file_wire::FileList list{setId, 1024, {}};
    for (const auto& name : names) list.files.push_back(Entry(name, "payload"));
    Forge(list);
    // Every file gets content that matches its size and hash, so a refusal can only come from its
    // name.
    for (uint32_t i = 0; i < names.size(); ++i) SendFile(i, "payload");
    ASSERT_TRUE(WaitComplete());
    EXPECT_EQ(callback.complete->filesWritten, 1u);
    EXPECT_EQ(callback.complete->filesRefused, names.size() - 1);
    EXPECT_EQ(FilesBelow(temp.path), std::vector<std::string>{"inside/out/good/ok.txt"});
    // This path lies outside the temporary folder, so the listing above cannot cover it. A file
    // that was there already is tolerated unless it holds the test's payload.
    EXPECT_FALSE(fs::exists("/tmp/evil.txt") && ReadFile("/tmp/evil.txt") == "payload");
}

TEST_F(ForgedSender, DataThatMissesItsHashIsNotKept) {
    file_wire::FileList list{setId, 4, {Entry("wrong.bin", "expected"), Entry("cut.bin", "0123456789"),
                                        Entry("missing.bin", "x"), Entry("fine.bin", "fine")}};
    Forge(list);
    // "tampered" and "expected" are both 8 bytes long, so the size fits and only the hash gives
    // the change away.
    SendFile(0, "tampered");
    SendFile(1, "0123");  // the rest of it never comes: the next file begins
    // A file the sender reports as missing counts as refused, which with the wrong and the cut one
    // makes three.
    Forge(file_wire::FileMissing{setId, 2});
    SendFile(3, "fine");
    ASSERT_TRUE(WaitComplete());
    EXPECT_EQ(callback.complete->filesWritten, 1u);
    EXPECT_EQ(callback.complete->filesRefused, 3u);
    EXPECT_EQ(FilesBelow(temp.path), std::vector<std::string>{"inside/out/fine.bin"});
}

TEST_F(ForgedSender, ChunkOutOfPlaceSpoilsOnlyItsFile) {
    file_wire::FileList list{setId, 4, {Entry("a.bin", "abcdefgh"), Entry("b.bin", "b")}};
    Forge(list);
    const std::string tail = "efgh";
    // The first chunk for a.bin starts at offset 4 although bytes 0 to 3 have not come, which
    // spoils the file.
    Forge(file_wire::FileChunk{setId, 0, 4, reinterpret_cast<const uint8_t*>(tail.data()), 4});
    // A chunk at offset 0 afterwards must not revive it. The set still has to complete, with a.bin
    // refused once and b.bin written.
    Forge(file_wire::FileChunk{setId, 0, 0, reinterpret_cast<const uint8_t*>(tail.data()), 4});
    SendFile(1, "b");
    ASSERT_TRUE(WaitComplete());
    EXPECT_EQ(callback.complete->filesRefused, 1u);
    EXPECT_EQ(FilesBelow(output), std::vector<std::string>{"b.bin"});
}

}  // namespace
}  // namespace net
