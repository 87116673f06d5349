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

uint16_t FindFreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) throw std::runtime_error("no UDP socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("no free UDP port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

std::string MakeServerIni(uint16_t port, const std::string& gamemode, const std::string& extraDetails) {
    std::ostringstream ini;
    ini << "[Connection]\nport=" << port << "\nbindip=127.0.0.1\n\n[Scripts]\ngamemode=" << gamemode << "\n\n"
        << "[Details]\nservername=Test server\nannounce=False\n" << extraDetails;
    if (!extraDetails.empty() && extraDetails.back() != '\n') ini << "\n";
    return ini.str();
}

ServerProcess::ServerProcess(fs::path binary)
    : folder_(MakeTemporaryFolder("drovak-server-")), child_(std::move(binary), folder_) {}

ServerProcess::~ServerProcess() {
    // The server goes before the folder it works in.
    child_.Kill();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void ServerProcess::WriteFile(const fs::path& relativePath, const std::string& contents) const {
    const fs::path path = folder_ / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::string ServerProcess::ReadFile(const fs::path& relativePath) const {
    std::ifstream file(folder_ / relativePath, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}  // namespace test_support
