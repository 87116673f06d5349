/*
 * Gives each test server a folder of its own, along with the ports, ini text and files it needs.
 * The folder exists from construction and the child process works in it, so a test picks a port,
 * writes its files and then calls Start. Destruction ends the process and deletes the folder with
 * everything written there.
 */
#include "server_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "temporary_folder.h"

namespace test_support {

namespace fs = std::filesystem;

namespace {

// Binding to port 0 lets the system choose, and getsockname tells which port it was. Closing the
// socket frees the port for the server but no longer reserves it.
uint16_t FindFreePort(int type) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("no free port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

// Lines added to a section: each ends with a line break.
std::string AsLines(const std::string& extra) {
    // "maxplayers=4" gains a line break; empty text stays empty and adds no line.
    return extra.empty() || extra.back() == '\n' ? extra : extra + "\n";
}

}  // namespace

uint16_t FindFreeUdpPort() { return FindFreePort(SOCK_DGRAM); }

uint16_t FindFreeTcpPort() { return FindFreePort(SOCK_STREAM); }

std::string MakeServerIni(uint16_t port, const std::string& gamemode, const std::string& extraDetails,
                          const std::string& extraScripts) {
    std::ostringstream ini;
    ini << "[Connection]\nport=" << port << "\nbindip=127.0.0.1\n\n[Scripts]\ngamemode=" << gamemode << "\n"
        << AsLines(extraScripts) << "\n"
        << "[Details]\nservername=Test server\nannounce=False\n" << AsLines(extraDetails);
    return ini.str();
}

size_t CountOccurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Moves on by one character, so overlaps count: "aa" stands twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

ServerProcess::ServerProcess(fs::path binary)
    : folder_(MakeTemporaryFolder("drovak-server-")), child_(std::move(binary), folder_) {}

ServerProcess::~ServerProcess() {
    // The server goes before the folder it works in.
    child_.Kill();
    // Passing an error code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

// The path must be relative, since joining an absolute one would discard folder_.
void ServerProcess::WriteFile(const fs::path& relativePath, const std::string& contents) const {
    const fs::path path = folder_ / relativePath;
    fs::create_directories(path.parent_path());
    // The temporary stream closes with this statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << contents;
}

std::string ServerProcess::ReadFile(const fs::path& relativePath) const {
    std::ifstream file(folder_ / relativePath, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}  // namespace test_support
