// Runs the real pedseek program with a line on its input.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each run gets a folder with a random name, so tests running side by side do not share files.
std::string RunPedseek(const std::string& input) {
    std::random_device random;
    fs::path folder = fs::temp_directory_path() /
                      ("drovak_pedseek_" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(folder);
    fs::path in = folder / "in.txt";
    fs::path out = folder / "out.txt";
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // program starts. Binary mode keeps "\r\n" as written.
    std::ofstream(in, std::ios::binary) << input;

    std::string command = "\"" DROVAK_BIN_DIR "/pedseek\" < \"" + in.string() + "\" > \"" +
                          out.string() + "\"";
    int status = std::system(command.c_str());

    std::ifstream file(out, std::ios::binary);
    std::ostringstream output;
    output << file.rdbuf();
    file.close();
    fs::remove_all(folder);
    // Checked after the folder is removed, so a failing run leaves nothing behind.
    EXPECT_EQ(status, 0) << command;
    return output.str();
}

const std::string kPrompt = "Please enter a valid skin name\n>";

struct LookupRun {
    const char* input;
    const char* answer;
};

TEST(Pedseek, PrintsTheIdOfOneName) {
    // Just the first line counts, with or without its line end, and a carriage return before it is
    // dropped. Case and leading blanks do matter, and empty input gets the same answer as an
    // unknown name.
    const LookupRun runs[] = {
        {"player_zero\n", "skin id is 0\n"},
        {"u_m_y_prisoner_01\n", "skin id is 689\n"},
        {"a_c_chop\r\n", "skin id is 23\n"},
        {"ig_wade", "skin id is 504\n"},
        {"player_two\nplayer_one\n", "skin id is 2\n"},
        {"Player_Zero\n", "could not find skin"},
        {" player_zero\n", "could not find skin"},
        {"\n", "could not find skin"},
        {"", "could not find skin"},
    };
    for (const LookupRun& run : runs) {
        SCOPED_TRACE(run.input);
        EXPECT_EQ(RunPedseek(run.input), kPrompt + run.answer);
    }
}

}  // namespace
