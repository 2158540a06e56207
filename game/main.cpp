// The falling-block game's process entry: hands the command line to the program's start-up.
#include "app_main.h"
#include "b3d_error.h"

#include "win_types.h"

#include <string>

int main(int argc, char** argv)
{
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            command_line += ' ';
        command_line += argv[i];
    }
    const int code = WinMain(nullptr, nullptr, command_line.c_str(), PLAT_SW_SHOWNORMAL);
    // A start-up that could not go on, or a fatal error of the game, has said why; the shell learns it
    // from the exit code.
    if (App_Start_Failed())
        return 1;
    return code != 0 ? code : Fatal_Exit_Code();
}
