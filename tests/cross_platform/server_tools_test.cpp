// The Windows server, mimbot and pedseek under wine against their Linux counterparts, on
// loopback. Windows programs end their lines with CR LF, so the texts waited for leave the line
// break out and outputs are compared without CR.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "child_process.h"
#include "mimbot_process.h"
#include "server_process.h"
#include "windows_programs.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mimbot_test::MakeMimbotIni;
using mimbot_test::MimbotProcess;
using test_support::ChildProcess;
using test_support::FindFreeUdpPort;
using test_support::MakeServerIni;
using test_support::ServerProcess;
using test_support::StandardInput;
using namespace cross_platform_test;

std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

constexpr char kReportingGamemode[] = R"(
function OnPlayerConnect(playerid)
    print("connected " .. playerid)
end
)";

// Client files a text with CR LF and a binary of several chunks, in nested folders.
struct ClientFiles {
    std::string text = "Drovak client files\r\n";
    std::string binary;

    ClientFiles() : binary(70000, '\0') {
        for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 31 + i / 256) % 256);
    }
    void WriteTo(const ServerProcess& server) const {
        server.WriteFile("clientplugins/readme.txt", text);
        server.WriteFile("clientplugins/scripts/lib/helper.dll", binary);
    }
    void ExpectDownloadedBy(const MimbotProcess& bot) const {
        const fs::path plugins = bot.DownloadFolder() / "clientplugins";
        EXPECT_EQ(ReadWhole(plugins / "readme.txt"), text);
        EXPECT_EQ(ReadWhole(plugins / "scripts/lib/helper.dll"), binary);
    }
};

// mimbot joins the server, is greeted, downloads the client files, and sees the console's chat.
void ExpectServerServesMimbot(ServerProcess& server, MimbotProcess& bot, const std::string& name) {
    const uint16_t port = FindFreeUdpPort();
    const ClientFiles files;
    server.WriteIni(MakeServerIni(port, "report"));
    server.WriteGamemode("report", kReportingGamemode);
    files.WriteTo(server);
    ASSERT_TRUE(server.Start(90s)) << server.Output();
    ASSERT_TRUE(server.WaitForOutput("2 files for upload.", kWineStart)) << server.Output();

    bot.WriteIni(MakeMimbotIni(port, name));
    ASSERT_TRUE(bot.Start(90s));
    EXPECT_TRUE(bot.WaitForOutput("Hi ~b~" + name + "~w~, you have successfully connected to the server!", kWineStart))
        << bot.Output();
    EXPECT_TRUE(server.WaitForOutput("[INFO] connected 0", kWineStart)) << server.Output();
    ASSERT_TRUE(bot.WaitForOutput("Download complete.", kWineStart)) << bot.Output();
    files.ExpectDownloadedBy(bot);

    ASSERT_TRUE(server.SendLine("hello across 100%"));
    EXPECT_TRUE(bot.WaitForOutput("~b~Server:~w~ hello across 100%", 10s)) << bot.Output();
}

TEST(CrossPlatform, TheWindowsServerServesTheLinuxMimbot) {
    WINDOWS_PROGRAM_OR_SKIP(serverExe, "server.exe");
    ServerProcess server(kWineRun, {serverExe->string()});
    MimbotProcess bot(kLinuxBinDir / "mimbot");
    ExpectServerServesMimbot(server, bot, "Linux bot");
}

TEST(CrossPlatform, TheLinuxServerServesTheWindowsMimbot) {
    WINDOWS_PROGRAM_OR_SKIP(mimbotExe, "mimbot.exe");
    ServerProcess server(kLinuxBinDir / "server");
    MimbotProcess bot(kWineRun, {mimbotExe->string()});
    ExpectServerServesMimbot(server, bot, "Windows bot");
}

// pedseek's whole output for one line of input; its exit code must be 0.
std::string RunPedseek(const fs::path& binary, const std::vector<std::string>& arguments, const std::string& input) {
    ChildProcess pedseek(binary, fs::temp_directory_path(), arguments);
    EXPECT_TRUE(pedseek.Start(60s, StandardInput::Pipe));
    EXPECT_TRUE(pedseek.SendText(input));
    pedseek.CloseInput();
    EXPECT_EQ(pedseek.WaitForExit(kWineStart), 0) << pedseek.Output();
    EXPECT_TRUE(pedseek.WaitForOutputEnd(10s));
    return WithoutCarriageReturns(pedseek.Output());
}

TEST(CrossPlatform, TheWindowsPedseekGivesTheNumbersOfTheLinuxOne) {
    WINDOWS_PROGRAM_OR_SKIP(pedseekExe, "pedseek.exe");
    struct Lookup {
        const char* name;
        const char* answer;
    };
    // The table's first and last names, some between, and names it does not hold.
    const Lookup lookups[] = {
        {"player_zero", "skin id is 0\n"},      {"a_c_chop", "skin id is 23\n"},
        {"cs_floyd", "skin id is 299\n"},       {"s_m_m_bouncer_01", "skin id is 549\n"},
        {"u_m_y_prisoner_01", "skin id is 689\n"}, {"A_C_CHOP", "could not find skin"},
        {"no_such_ped", "could not find skin"},  {"player_zero ", "could not find skin"},
        {"", "could not find skin"},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.name);
        const std::string input = std::string(lookup.name) + "\n";
        const std::string fromLinux = RunPedseek(kLinuxBinDir / "pedseek", {}, input);
        EXPECT_EQ(fromLinux, std::string("Please enter a valid skin name\n>") + lookup.answer);
        EXPECT_EQ(RunPedseek(kWineRun, {pedseekExe->string()}, input), fromLinux);
    }
}

}  // namespace
