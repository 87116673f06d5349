#include "mimbot_process.h"

#include <fstream>
#include <sstream>

#include "temporary_folder.h"

namespace mimbot_test {

namespace fs = std::filesystem;

std::string MakeMimbotIni(uint16_t serverPort, const std::string& username, const std::string& extraConnection) {
    std::ostringstream ini;
    ini << "[Connection]\nip=127.0.0.1\nport=" << serverPort << "\nclientport=0\n" << extraConnection;
    // Ends the added settings with a line break, so "password=x" works with or without one.
    if (!extraConnection.empty() && extraConnection.back() != '\n') ini << "\n";
    ini << "\n[Details]\nusername=" << username << "\n";
    return ini.str();
}

MimbotProcess::MimbotProcess(fs::path binary, std::vector<std::string> arguments)
    : root_(test_support::MakeTemporaryFolder("drovak-mimbot-")),
      child_(std::move(binary), WorkFolder(), std::move(arguments)) {
    fs::create_directories(WorkFolder());
}

MimbotProcess::~MimbotProcess() {
    // mimbot goes before the folders it works in.
    child_.Kill();
    test_support::RemoveFolder(root_);
}

void MimbotProcess::WriteIni(const std::string& contents) const {
    std::ofstream(WorkFolder() / "Drovak.ini", std::ios::binary) << contents;
}

}  // namespace mimbot_test
