// Golden runs of the headless runner: fixed seeds and key scripts, the printed state kept here.
#include "sim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Expected output of the golden runs.
const char* const GOLDEN_CLASSIC =
    "kx_sim set 7 level 1 seed 1\n"
    "steps 1748 game over\n"
    "score 429\n"
    "lines left 10\n"
    "level 1 world 0\n"
    "random draws 18\n"
    "|....@@@...|\n"
    "|....@##...|\n"
    "|....##....|\n"
    "|....###...|\n"
    "|....#.....|\n"
    "|....##....|\n"
    "|.....##...|\n"
    "|....###...|\n"
    "|......#...|\n"
    "|.....##...|\n"
    "|....##....|\n"
    "|.....#....|\n"
    "|....###...|\n"
    "|.##.##.##.|\n"
    "||||||||||||\n";

const char* const GOLDEN_EXTENDED =
    "kx_sim set 17 level 1 seed 1\n"
    "steps 2528 game over\n"
    "score 1290\n"
    "lines left 10\n"
    "level 1 world 0\n"
    "random draws 31\n"
    "|.....@....|\n"
    "|....###...|\n"
    "|....#.....|\n"
    "|....###...|\n"
    "|....###...|\n"
    "|....###...|\n"
    "|....##....|\n"
    "|...#.##...|\n"
    "|....###...|\n"
    "|....##....|\n"
    "|...####...|\n"
    "|....###...|\n"
    "|....##....|\n"
    "|.##.##.##.|\n"
    "||||||||||||\n";

const char* const GOLDEN_PLAYER =
    "kx_sim set 17 level 1 seed 7\n"
    "steps 1397 game over\n"
    "score 3148\n"
    "lines left 10\n"
    "level 1 world 0\n"
    "random draws 45\n"
    "|....@@....|\n"
    "|....@@....|\n"
    "|.....##...|\n"
    "|....##....|\n"
    "|.##.##....|\n"
    "|....##....|\n"
    "|...###....|\n"
    "|..####....|\n"
    "|...#.#....|\n"
    "|...####...|\n"
    "|......##..|\n"
    "|......##..|\n"
    "|..##...#..|\n"
    "|.##.##.###|\n"
    "||||||||||||\n";

const char* const GOLDEN_LEVEL13 =
    "kx_sim set 7 level 13 seed 99\n"
    "steps 150\n"
    "score 0\n"
    "lines left 15\n"
    "level 13 world 0\n"
    "random draws 6\n"
    "|..........|\n"
    "|..........|\n"
    "|..........|\n"
    "|..........|\n"
    "|..........|\n"
    "|..........|\n"
    "|..........|\n"
    "|..........|\n"
    "|..........|\n"
    "|..........|\n"
    "|#........#|\n"
    "|##......##|\n"
    "|###....###|\n"
    "|####..####|\n"
    "||||||||||||\n";

// A restless player: holds left or right for a while, turns now and then, and drops each piece.
std::vector<std::uint8_t> player_script(std::size_t steps, std::uint32_t seed)
{
    std::vector<std::uint8_t> keys(steps, 0);
    std::uint32_t s = seed;
    auto next = [&s](int n) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<std::uint32_t>(n));
    };
    for (std::size_t i = 0; i < steps;) {
        const std::uint8_t direction = next(2) ? 4 : 8;
        const int hold = next(60);
        const std::size_t turn = i + static_cast<std::size_t>(next(20));
        for (int k = 0; k < hold && i < steps; ++k, ++i)
            keys[i] = static_cast<std::uint8_t>(direction | (i == turn ? 16 : 0));
        for (int k = 0; k < 90 && i < steps; ++k, ++i)
            keys[i] = 2;
    }
    return keys;
}

std::string run_binary(const std::string& arguments, int& status)
{
    const std::string command = std::string(KX_SIM_PATH) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    status = WEXITSTATUS(pclose(pipe));
    return out;
}

TEST(KxSim, ClassicGameWithoutInputEndsInAGameOver)
{
    Sim_Options options;
    options.steps = 20000;
    EXPECT_EQ(Sim_Run(options, {}), GOLDEN_CLASSIC);
}

TEST(KxSim, ExtendedGameWithoutInputEndsInAGameOver)
{
    Sim_Options options;
    options.set = 17;
    EXPECT_EQ(Sim_Run(options, {}), GOLDEN_EXTENDED);
}

TEST(KxSim, ScriptedPlayerMovesTurnsAndDropsPieces)
{
    Sim_Options options;
    options.set = 17;
    options.seed = 7;
    options.steps = 6000;
    const std::vector<std::uint8_t> keys = player_script(6000, 3);
    const std::string first = Sim_Run(options, keys);
    EXPECT_EQ(first, GOLDEN_PLAYER);
    EXPECT_EQ(Sim_Run(options, keys), first); // the same script gives the same bytes
}

TEST(KxSim, LaterLevelStartsFromItsPresetRows)
{
    Sim_Options options;
    options.level = 13;
    options.seed = 99;
    options.steps = 150; // the level-start phase only: no piece yet
    EXPECT_EQ(Sim_Run(options, {}), GOLDEN_LEVEL13);
}

TEST(KxSim, CommandLineRunsTheSameGameAndRefusesBadArguments)
{
    char path[] = "/tmp/kx_sim_keysXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::vector<std::uint8_t> keys = player_script(3000, 5);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(keys.data()), static_cast<std::streamsize>(keys.size()));
    }
    Sim_Options options;
    options.set = 17;
    options.level = 2;
    options.seed = 4;
    options.steps = 3000;
    int status = -1;
    EXPECT_EQ(run_binary("--set 17 --level 2 --seed 4 --steps 3000 --keys " + std::string(path), status),
              Sim_Run(options, keys));
    EXPECT_EQ(status, 0);
    std::remove(path);

    for (const char* bad : {"--set 8", "--level 0", "--level 50", "--seed -1", "--steps x", "--keys", "--fast"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run_binary(bad, status), "");
        EXPECT_EQ(status, 2);
    }
    run_binary("--keys /nonexistent/keys", status);
    EXPECT_EQ(status, 1);
}

TEST(KxSim, CellClasses)
{
    const std::pair<int, char> cases[] = {{0, '.'},   {1, '#'},   {17, '#'},  {20, 'F'},  {21, 'S'},
                                          {22, 'R'},  {48, 'A'},  {49, 'B'},  {51, '@'},  {99, '@'},
                                          {101, '~'}, {149, '~'}, {999, '|'}, {18, '?'}, {100, '?'}};
    for (const auto& [code, ch] : cases)
        EXPECT_EQ(Sim_Cell_Char(code), ch) << code;
}

} // namespace
