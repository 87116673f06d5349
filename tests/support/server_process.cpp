/*
 * Prepares the working folder a server binary runs in and the text files placed there. The
 * constructor creates the folder before handing it to the child process, and paths given to
 * WriteFile and ReadFile are taken relative to it. The destructor removes the folder with all that
 * the run left behind.
 */
#include "server_process.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "temporary_folder.h"

namespace test_support {

namespace fs = std::filesystem;

namespace {

// Lines added to a section: each ends with a line break.
std::string AsLines(const std::string& extra) {
    // "maxplayers=4" gains a line break, "maxplayers=4\n" stays as it is, and empty text adds no
    // line.
    return extra.empty() || extra.back() == '\n' ? extra : extra + "\n";
}

}  // namespace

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
    // Moves on by one character, so overlapping matches count: "aa" stands twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

ServerProcess::ServerProcess(fs::path binary, std::vector<std::string> arguments)
    : folder_(MakeTemporaryFolder("drovak-server-")), child_(std::move(binary), folder_, std::move(arguments)) {}

ServerProcess::~ServerProcess() {
    // The server goes before the folder it works in.
    child_.Kill();
    RemoveFolder(folder_);
}

void ServerProcess::WriteFile(const fs::path& relativePath, const std::string& contents) const {
    const fs::path path = folder_ / relativePath;
    fs::create_directories(path.parent_path());
    // Binary mode keeps line breaks as given. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << contents;
}

std::string ServerProcess::ReadFile(const fs::path& relativePath) const {
    // A missing file leaves the stream with nothing to copy, hence the empty result.
    std::ifstream file(folder_ / relativePath, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}  // namespace test_support
