// The generated board level read back with the board engine's tools, run from the game's directory as
// the game runs: it loads without a message, and a frame of it is an 8-bit PCX in the game palette.
#include "board_level.h"
#include "palette.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

std::string run(const std::string& command, int* status)
{
    // One file per process: ctest runs the cases side by side.
    const std::string out =
        (std::filesystem::temp_directory_path() / ("b3d_tool_output." + std::to_string(getpid()) + ".txt")).string();
    *status = std::system(("cd '" KXFALROK_RUN_DIR "' && " + command + " >'" + out + "' 2>&1").c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(out);
    return text.str();
}

TEST(BoardLevel, LoadsWithEveryCountTheGameNeeds)
{
    int status;
    const std::string text = run("'" B3D_INFO "' 'level\\falrok.def' 'level\\falrok.map'", &status);
    ASSERT_EQ(status, 0) << text;
    std::map<std::string, int> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        values[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    }
    EXPECT_EQ(values["world_width"], kxdata::BOARD_COLUMNS);
    EXPECT_EQ(values["world_height"], kxdata::BOARD_ROWS);
    EXPECT_EQ(values["cell_size"], kxdata::BOARD_CELL);
    EXPECT_EQ(values["tiles_defined"], 41); // ten level groups of three, the ten digits and the world tile
    EXPECT_GE(values["sprites_defined"], 137);
    EXPECT_EQ(values["objects"], 0);
    EXPECT_GT(values["tile_buffer_bytes"], 0);
    EXPECT_EQ(values.size(), 12u);
}

TEST(BoardLevel, RendersAsAnEightBitPictureInTheGamePalette)
{
    const std::string out =
        (std::filesystem::temp_directory_path() / ("b3d_board_frame." + std::to_string(getpid()) + ".pcx")).string();
    int status;
    const std::string text =
        run("'" B3D_RENDER "' --size 320x200 'level\\falrok.def' 'level\\falrok.map' '" + out + "'", &status);
    ASSERT_EQ(status, 0) << text;
    std::ifstream in(out, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(out);
    ASSERT_GT(bytes.size(), 128u + 769u);
    EXPECT_EQ(bytes[3], 8);  // bits per pixel
    EXPECT_EQ(bytes[65], 1); // one plane
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 319);
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 199);
    const auto palette = kxdata::palette_bytes(kxdata::game_palette());
    EXPECT_EQ(bytes[bytes.size() - 769], 0x0C);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), bytes.end() - 768));
    // A bad level: the game's message and a failure.
    EXPECT_EQ(run("'" B3D_RENDER "' 'level\\none.def' 'level\\falrok.map' '" + out + "'", &status),
              "Error: Error opening the level file : level\\none.def\n");
    EXPECT_NE(status, 0);
}

} // namespace
